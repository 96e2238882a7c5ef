#pragma once
// Helpers for field codecs of small records ({"name": ..., "value": ...}) kept inside lists
// of assets and components. A record's errors carry their JSON path below the field
// (".value", ".keys[2].t"), so a designer reads "file: colors[1].value: what is wrong".
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/data_file.h"
#include "engine/core/reflect.h"

namespace engine {

// Throws unless `j` is a JSON object whose keys are all among `known`: a misspelt key in
// data would otherwise be ignored without a word.
inline void RequireRecord(const Json& j, std::initializer_list<std::string_view> known) {
    if (!j.is_object()) throw FieldError(std::string("expected an object, found ") + JsonKindName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (!ok) throw FieldError("unknown key " + QuoteName(it.key()), "." + it.key());
    }
}

// Reads record member `key` into `v` with its field codec. A missing member is an error
// when `required`, and leaves `v` as it is otherwise. Returns whether the member was there.
template <class T>
bool ReadMember(const Json& j, const char* key, T& v, LoadContext& ctx, bool required = true) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) throw FieldError("required, but missing", std::string(".") + key);
        return false;
    }
    try {
        FieldCodec<T>::Read(*it, v, ctx);
    } catch (const FieldError& e) {
        throw FieldError(e.what(), std::string(".") + key + e.where);
    }
    return true;
}

// Re-throws an error found while checking a read member, with that member's path.
[[noreturn]] inline void MemberError(const char* key, const std::string& what) {
    throw FieldError(what, std::string(".") + key);
}

}  // namespace engine
