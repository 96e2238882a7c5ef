#pragma once
// A call bound in data: a registered method of a component of the same file, called when an
// interface event fires. Written as {"target": "/Path", "component": "Type", "method": "Name"},
// with "argument" for a method of one argument: an int, a number, a string, true or false, or
// an object path "/Path". Every part, the argument's type included, is checked when the file is
// read. An event that passes a record (a pointer event) binds RecordCall<R> instead, whose calls
// may also name a method that takes that record; it gets the event's record when called.
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/reflect.h"

namespace engine {

struct PersistentCall {
    Handle<Component> target;
    std::string method;
    const std::function<void(Component&)>* fn = nullptr;  // a method without argument, or
    const ArgumentMethod* withArgument = nullptr;         // one that takes one
    // The argument authored with the call; none for a method that takes the event's record.
    std::variant<std::monostate, int, float, std::string, bool, Handle<Object>> argument;

    // Calls the method if its target is alive (and active and enabled).
    void Invoke() const { InvokeWith(nullptr, typeid(void)); }

protected:
    void InvokeWith(void* record, std::type_index recordType) const;
};

// A call of an event that passes a record of type R.
template <class R>
struct RecordCall : PersistentCall {
    void Invoke(R& record) const { InvokeWith(&record, typeid(R)); }
};

void InvokeAll(const std::vector<PersistentCall>& calls);
template <class R>
void InvokeAll(const std::vector<RecordCall<R>>& calls, R& record) {
    for (const RecordCall<R>& c : calls) c.Invoke(record);
}

// Reads a call; `record` is the type of the record its event passes (void: none).
void ReadPersistentCall(const Json& j, PersistentCall& v, LoadContext& ctx, std::type_index record);
Json WritePersistentCall(const PersistentCall& v, const DumpContext& ctx);
void RemapPersistentCall(PersistentCall& v, const Remapper& r);

template <>
struct FieldCodec<PersistentCall> {
    static std::string TypeName() { return "call"; }
    static void Read(const Json& j, PersistentCall& v, LoadContext& ctx) { ReadPersistentCall(j, v, ctx, typeid(void)); }
    static Json Write(const PersistentCall& v, const DumpContext& ctx) { return WritePersistentCall(v, ctx); }
    static void Remap(PersistentCall& v, const Remapper& r) { RemapPersistentCall(v, r); }
};

template <class R>
struct FieldCodec<RecordCall<R>> {
    static std::string TypeName() { return "call"; }
    static void Read(const Json& j, RecordCall<R>& v, LoadContext& ctx) { ReadPersistentCall(j, v, ctx, typeid(R)); }
    static Json Write(const RecordCall<R>& v, const DumpContext& ctx) { return WritePersistentCall(v, ctx); }
    static void Remap(RecordCall<R>& v, const Remapper& r) { RemapPersistentCall(v, r); }
};

}  // namespace engine
