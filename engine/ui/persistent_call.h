#pragma once
// A call bound in data: a registered method of a component of the same file, called when an
// interface event fires. Written as {"target": "/Path", "component": "Type", "method": "Name"}.
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace engine {

struct PersistentCall {
    Handle<Component> target;
    std::string method;
    const std::function<void(Component&)>* fn = nullptr;

    // Calls the method if its target is alive (and active and enabled).
    void Invoke() const;
};

void InvokeAll(const std::vector<PersistentCall>& calls);

template <>
struct FieldCodec<PersistentCall> {
    static std::string TypeName() { return "call"; }
    static void Read(const Json& j, PersistentCall& v, LoadContext& ctx);
    static Json Write(const PersistentCall& v, const DumpContext& ctx);
    static void Remap(PersistentCall& v, const Remapper& r) {
        if (v.target) v.target = r.Map(v.target.get());
    }
};

}  // namespace engine
