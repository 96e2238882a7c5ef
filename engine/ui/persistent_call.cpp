#include "engine/ui/persistent_call.h"
#include "engine/core/data_file.h"

#include <limits>

namespace engine {

void PersistentCall::InvokeWith(void* record, std::type_index recordType) const {
    Component* c = target.get();
    if (!c || !c->isActiveAndEnabled()) return;
    if (fn) {
        (*fn)(*c);
        return;
    }
    if (!withArgument) return;
    if (withArgument->kind == ArgumentMethod::Kind::EventRecord) {
        // The type was checked when the call was read; a caller without the record skips it.
        if (record && recordType == withArgument->record) withArgument->call(*c, record);
        return;
    }
    std::visit(
        [&](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return;
            } else if constexpr (std::is_same_v<V, Handle<Object>>) {
                Object* o = value.get();  // null once the linked object is gone
                withArgument->call(*c, &o);
            } else {
                V copy = value;
                withArgument->call(*c, &copy);
            }
        },
        argument);
}

void InvokeAll(const std::vector<PersistentCall>& calls) {
    for (const PersistentCall& c : calls) c.Invoke();
}

namespace {

// The authored argument of a method of kind `kind`, checked against that kind.
void ReadArgument(const Json& j, PersistentCall& v, LoadContext& ctx, const std::string& name) {
    const ArgumentMethod::Kind kind = v.withArgument->kind;
    auto wrong = [&] {
        return FieldError(name + " takes " + ArgumentKindName(kind) + ", found " + JsonKindName(j), ".argument");
    };
    switch (kind) {
        case ArgumentMethod::Kind::Int: {
            if (!j.is_number_integer()) throw wrong();
            const bool fits = j.is_number_unsigned()
                                  ? j.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max())
                                  : j.get<long long>() >= std::numeric_limits<int>::min() &&
                                        j.get<long long>() <= std::numeric_limits<int>::max();
            if (!fits) throw FieldError(name + " takes an int, and " + j.dump() + " is out of its range", ".argument");
            v.argument = j.get<int>();
            return;
        }
        case ArgumentMethod::Kind::Float:
            if (!j.is_number()) throw wrong();
            v.argument = j.get<float>();
            return;
        case ArgumentMethod::Kind::String:
            if (!j.is_string()) throw wrong();
            v.argument = j.get<std::string>();
            return;
        case ArgumentMethod::Kind::Bool:
            if (!j.is_boolean()) throw wrong();
            v.argument = j.get<bool>();
            return;
        case ArgumentMethod::Kind::Object: {
            if (!j.is_string()) throw wrong();
            Object* o = ctx.FindObject(j.get<std::string>());
            if (!o) throw FieldError("link to nothing: no object " + FileText(j.get<std::string>()) + " in this file", ".argument");
            v.argument = Handle<Object>(o);
            return;
        }
        case ArgumentMethod::Kind::EventRecord:
            throw FieldError(name + " takes the record of the event that calls it, not an argument from data",
                             ".argument");
    }
}

}  // namespace

void ReadPersistentCall(const Json& j, PersistentCall& v, LoadContext& ctx, std::type_index record) {
    if (!j.is_object()) throw FieldError(std::string("expected {target, component, method}, found ") + JsonKindName(j));
    for (auto& [k, val] : j.items())
        if (k != "target" && k != "component" && k != "method" && k != "argument")
            throw FieldError("unknown field of a call", "." + k);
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
    if (!target) throw FieldError("link to nothing: " + FileText(path) + " has no " + typeName, ".target");
    const TypeInfo* actual = target->Type();
    const auto* fn = actual ? actual->FindMethod(method) : nullptr;
    const ArgumentMethod* withArgument = actual ? actual->FindArgumentMethod(method) : nullptr;
    if (!fn && !withArgument) throw FieldError(typeName + " has no method " + QuoteName(method) + " that data may call", ".method");
    const std::string name = typeName + "." + FileText(method);
    PersistentCall call;
    call.target = target;
    call.method = method;
    if (j.contains("argument")) {
        if (!withArgument) throw FieldError(name + " takes no argument", ".argument");
        call.withArgument = withArgument;
        ReadArgument(j["argument"], call, ctx, name);
    } else if (fn) {
        call.fn = fn;
    } else if (withArgument->kind == ArgumentMethod::Kind::EventRecord) {
        if (withArgument->record != record)
            throw FieldError(name + " takes the record of the event that calls it, and this event " +
                                 (record == typeid(void) ? "passes none" : "passes another kind"),
                             ".method");
        call.withArgument = withArgument;
    } else {
        throw FieldError(name + " needs an argument: " + ArgumentKindName(withArgument->kind), ".argument");
    }
    v = std::move(call);
}

Json WritePersistentCall(const PersistentCall& v, const DumpContext& ctx) {
    Json j;
    j["target"] = v.target ? ctx.ObjectPath(&v.target->object()) : "";
    j["component"] = v.target && v.target->Type() ? v.target->Type()->name : "";
    j["method"] = v.method;
    std::visit(
        [&](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, Handle<Object>>)
                j["argument"] = value ? Json(ctx.ObjectPath(value.get())) : Json(nullptr);
            else if constexpr (!std::is_same_v<V, std::monostate>)
                j["argument"] = value;
        },
        v.argument);
    return j;
}

void RemapPersistentCall(PersistentCall& v, const Remapper& r) {
    if (v.target) v.target = r.Map(v.target.get());
    if (auto* link = std::get_if<Handle<Object>>(&v.argument); link && *link) *link = r.Map(link->get());
}

}  // namespace engine
