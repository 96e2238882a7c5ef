#pragma once
// How the recolouring components' colour lists are read from data: an absent or null list
// stays absent (the component then makes one default entry per submesh).
#include <optional>

#include "engine/core/reflect.h"

namespace engine {

template <class T>
struct FieldCodec<std::optional<T>> {
    static std::string TypeName() { return FieldCodec<T>::TypeName(); }
    static Json Schema() { return {{"anyOf", Json::array({FieldSchema<T>(), Json{{"type", "null"}}})}}; }
    static void Read(const Json& j, std::optional<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        T t{};
        FieldCodec<T>::Read(j, t, ctx);
        v = std::move(t);
    }
    static Json Write(const std::optional<T>& v, const DumpContext& ctx) {
        return v ? FieldCodec<T>::Write(*v, ctx) : Json(nullptr);
    }
};

}  // namespace engine
