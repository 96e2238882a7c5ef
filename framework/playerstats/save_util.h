#pragma once
// Plain records kept as compact JSON text in the persistent key-value store, {"level":4}.
// A record type lists its members with a static Describe (see engine/platform/json_record.h).
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"

namespace Kobu::PlayerStats {

class SaveUtil {
public:
    SaveUtil() = delete;

    // Stores the JSON text of `value` under `key`.
    template <class T>
    static void SetObjectValue(const std::string& key, const T& value) {
        engine::Prefs::SetString(key, engine::ToJson(value));
    }
    // No value stores the empty string, which reads back as no record.
    template <class T>
    static void SetObjectValue(const std::string& key, const std::optional<T>& value) {
        engine::Prefs::SetString(key, value ? engine::ToJson(*value) : std::string());
    }

    // The record under `key`; none when the entry is absent or empty. An entry that is not a
    // valid record is none as well, with a warning: a damaged save must not stop the game.
    template <class T>
    static std::optional<T> GetObjectValue(const std::string& key) {
        const std::string text = engine::Prefs::GetString(key, "");
        if (text.empty()) return std::nullopt;
        std::string error;
        std::optional<T> record = engine::FromJson<T>(text, &error);
        if (!record) engine::Log::Warning("SaveUtil: \"" + key + "\" holds no valid record (" + error + "); it is ignored");
        return record;
    }
};

}  // namespace Kobu::PlayerStats
