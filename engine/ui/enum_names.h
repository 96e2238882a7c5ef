#pragma once
// Enumerations of the interface components read from data by name ("Sliced") or by number (1),
// and written by name. Each enumeration lists its names in value order.
#include <iterator>
#include <string>
#include <string_view>

#include "engine/core/data_file.h"
#include "engine/core/reflect.h"

namespace engine {

template <class E>
struct NamedEnum {
    static void Read(const Json& j, E& v, const std::string_view* names, size_t n) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            for (size_t i = 0; i < n; ++i)
                if (names[i] == s) {
                    v = static_cast<E>(i);
                    return;
                }
            std::string all;
            for (size_t i = 0; i < n; ++i) all += (i ? ", " : "") + std::string(names[i]);
            throw FieldError("unknown value " + QuoteName(s) + " (" + all + ")");
        }
        if (j.is_number_integer()) {
            const auto i = j.get<long long>();
            if (i < 0 || i >= static_cast<long long>(n))
                throw FieldError("value " + std::to_string(i) + " out of range 0.." + std::to_string(n - 1));
            v = static_cast<E>(i);
            return;
        }
        throw FieldError(std::string("expected a name or a number, found ") + JsonKindName(j));
    }
    static Json Schema(const std::string_view* names, size_t n) {
        Json all = Json::array();
        for (size_t i = 0; i < n; ++i) all.push_back(std::string(names[i]));
        return {{"oneOf", Json::array({Json{{"enum", all}},
                                       Json{{"type", "integer"}, {"minimum", 0}, {"maximum", n - 1}}})}};
    }
    static Json Write(const E& v, const std::string_view* names, size_t n) {
        const auto i = static_cast<size_t>(v);
        return i < n ? Json(std::string(names[i])) : Json(static_cast<int>(v));
    }
};

// Declares FieldCodec<E> from its names in value order.
#define ENGINE_NAMED_ENUM_CODEC(E, ...)                                                                \
    template <>                                                                                        \
    struct FieldCodec<E> {                                                                             \
        static constexpr std::string_view kNames[] = {__VA_ARGS__};                                    \
        static std::string TypeName() { return "enum"; }                                               \
        static Json Schema() { return NamedEnum<E>::Schema(kNames, std::size(kNames)); }                \
        static void Read(const Json& j, E& v, LoadContext&) {                                          \
            NamedEnum<E>::Read(j, v, kNames, std::size(kNames));                                       \
        }                                                                                              \
        static Json Write(const E& v, const DumpContext&) {                                            \
            return NamedEnum<E>::Write(v, kNames, std::size(kNames));                                  \
        }                                                                                              \
    }

}  // namespace engine
