#pragma once
// Plain records as compact JSON text, the form kept in the key-value store: {"level":4}.
//
// A record is a default-constructible struct that lists its members once:
//
//     struct Progress {
//         int level = 0;
//         static void Describe(engine::RecordFields<Progress>& f) { f.Field("level", &Progress::level); }
//     };
//
// Members are written in the order they are listed, with no spaces. Reading is lenient about
// what is absent (a missing member keeps its default, an unknown one is ignored) and strict
// about what is present (a member of the wrong type is an error). Member types are those the
// component registry reads: bool, int, float, string, vectors, colours, enums and lists of them.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/reflect.h"

namespace engine {

template <class T>
class RecordFields {
public:
    template <class V>
    RecordFields& Field(std::string name, V T::*member) {
        fields_.push_back(Entry{
            std::move(name),
            [member](const T& self) { return FieldCodec<V>::Write(self.*member, DumpContext()); },
            [member](const Json& j, T& self, LoadContext& ctx) { FieldCodec<V>::Read(j, self.*member, ctx); },
        });
        return *this;
    }

    struct Entry {
        std::string name;
        std::function<Json(const T&)> write;
        std::function<void(const Json&, T&, LoadContext&)> read;
    };
    const std::vector<Entry>& entries() const { return fields_; }

private:
    std::vector<Entry> fields_;
};

namespace json_record_detail {

template <class T>
const RecordFields<T>& FieldsOf() {
    static const RecordFields<T> fields = [] {
        RecordFields<T> f;
        T::Describe(f);
        return f;
    }();
    return fields;
}

// A record is plain data: it links to no object or asset.
class NoLinks final : public LoadContext {
public:
    Object* FindObject(std::string_view) override { throw FieldError("a record can't link to an object"); }
    const Asset* LoadAsset(std::string_view, std::type_index) override {
        throw FieldError("a record can't link to an asset");
    }
};

// "[json.exception.parse_error.101] parse error at ..." reads better without its tag.
inline std::string WithoutTag(const char* what) {
    std::string s = what;
    if (!s.empty() && s[0] == '[') {
        const auto end = s.find("] ");
        if (end != std::string::npos) s.erase(0, end + 2);
    }
    return s;
}

}  // namespace json_record_detail

template <class T>
std::string ToJson(const T& record) {
    std::string out = "{";
    for (const auto& f : json_record_detail::FieldsOf<T>().entries()) {
        if (out.size() > 1) out += ',';
        out += Json(f.name).dump();
        out += ':';
        out += f.write(record).dump();
    }
    out += '}';
    return out;
}

// The record in `text`, or nullopt with `error` (if given) saying what is wrong:
// "level: expected an integer, found a string". Never throws.
template <class T>
std::optional<T> FromJson(std::string_view text, std::string* error = nullptr) {
    auto failed = [&](std::string message) -> std::optional<T> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return failed("empty text, not a JSON record");
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        return failed(json_record_detail::WithoutTag(e.what()));
    }
    if (!j.is_object()) return failed(std::string("expected an object, found ") + JsonKindName(j));

    T record{};
    json_record_detail::NoLinks ctx;
    for (const auto& f : json_record_detail::FieldsOf<T>().entries()) {
        const auto it = j.find(f.name);
        if (it == j.end()) continue;
        try {
            f.read(*it, record, ctx);
        } catch (const FieldError& e) {
            return failed(f.name + e.where + ": " + e.what());
        } catch (const std::exception& e) {
            return failed(f.name + ": " + json_record_detail::WithoutTag(e.what()));
        }
    }
    if (error) error->clear();
    return record;
}

}  // namespace engine
