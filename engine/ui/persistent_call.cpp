#include "engine/ui/persistent_call.h"
#include "engine/core/data_file.h"

namespace engine {

void PersistentCall::Invoke() const {
    Component* c = target.get();
    if (!c || !fn || !c->isActiveAndEnabled()) return;
    (*fn)(*c);
}

void InvokeAll(const std::vector<PersistentCall>& calls) {
    for (const PersistentCall& c : calls) c.Invoke();
}

void FieldCodec<PersistentCall>::Read(const Json& j, PersistentCall& v, LoadContext& ctx) {
    if (!j.is_object()) throw FieldError(std::string("expected {target, component, method}, found ") + JsonKindName(j));
    for (auto& [k, val] : j.items())
        if (k != "target" && k != "component" && k != "method") throw FieldError("unknown field of a call", "." + k);
    for (const char* k : {"target", "component", "method"})
        if (!j.contains(k) || !j[k].is_string()) throw FieldError("missing: expected a string", std::string(".") + k);
    const std::string path = j["target"].get<std::string>();
    const std::string typeName = j["component"].get<std::string>();
    const std::string method = j["method"].get<std::string>();
    Object* o = ctx.FindObject(path);
    if (!o) throw FieldError("link to nothing: no object " + QuoteName(path) + " in this file", ".target");
    const TypeInfo* type = TypeRegistry::Global().Find(typeName);
    if (!type || type->kind != TypeInfo::Kind::Component)
        throw FieldError("unknown component type " + QuoteName(typeName), ".component");
    Component* target = nullptr;
    for (auto& c : o->components())
        if (type->isComponent(c.get())) {
            target = c.get();
            break;
        }
    if (!target) throw FieldError("link to nothing: " + path + " has no " + typeName, ".target");
    const TypeInfo* actual = target->Type();
    const auto* fn = actual ? actual->FindMethod(method) : nullptr;
    if (!fn) throw FieldError(typeName + " has no method " + QuoteName(method) + " that data may call", ".method");
    v.target = target;
    v.method = method;
    v.fn = fn;
}

Json FieldCodec<PersistentCall>::Write(const PersistentCall& v, const DumpContext& ctx) {
    Json j;
    j["target"] = v.target ? ctx.ObjectPath(&v.target->object()) : "";
    j["component"] = v.target && v.target->Type() ? v.target->Type()->name : "";
    j["method"] = v.method;
    return j;
}

}  // namespace engine
