#include "framework/input/pointer_event_trigger.h"

#include "engine/core/data_file.h"

namespace Kobu::InputSystem {

namespace {
constexpr std::pair<PointerEventTriggerType, const char*> kNames[] = {
    {PointerEventTriggerType::PointerEnter, "PointerEnter"},
    {PointerEventTriggerType::PointerExit, "PointerExit"},
    {PointerEventTriggerType::PointerDown, "PointerDown"},
    {PointerEventTriggerType::PointerUp, "PointerUp"},
    {PointerEventTriggerType::PointerClick, "PointerClick"},
    {PointerEventTriggerType::Drag, "Drag"},
    {PointerEventTriggerType::Drop, "Drop"},
    {PointerEventTriggerType::Scroll, "Scroll"},
    {PointerEventTriggerType::InitializePotentialDrag, "InitializePotentialDrag"},
    {PointerEventTriggerType::BeginDrag, "BeginDrag"},
    {PointerEventTriggerType::EndDrag, "EndDrag"},
};
}  // namespace

const char* PointerEventTriggerTypeName(PointerEventTriggerType t) {
    for (auto& [v, n] : kNames)
        if (v == t) return n;
    return "";
}

void PointerTriggerEvent::Invoke(engine::PointerEventData& e) const {
    engine::InvokeAll(persistent, e);
    listeners_.Raise(e);
}

void PointerEventTrigger::Reflect(engine::TypeBuilder<PointerEventTrigger>& t) {
    t.Field("m_Delegates", &PointerEventTrigger::m_Delegates).Alias("delegates", "m_Delegates").Menu("Event/Pointer Event Trigger", "");
}

std::vector<PointerEventTrigger::Entry>& PointerEventTrigger::triggers() {
    if (!m_Delegates) m_Delegates.emplace();
    return *m_Delegates;
}

void PointerEventTrigger::set_triggers(std::vector<Entry> list) { m_Delegates = std::move(list); }

void PointerEventTrigger::Execute(PointerEventTriggerType id, engine::PointerEventData& e) {
    // The count is taken once: entries appended by a callback wait for the next event.
    const size_t count = triggers().size();
    for (size_t i = 0; i < count && i < triggers().size(); ++i) {
        // A copy of the entry keeps its callback alive if a listener replaces the list.
        const Entry entry = triggers()[i];
        if (entry.eventID == id && entry.callback) entry.callback->Invoke(e);
    }
}

}  // namespace Kobu::InputSystem

namespace engine {

using Kobu::InputSystem::PointerEventTrigger;
using Kobu::InputSystem::PointerEventTriggerType;
using Calls = std::vector<Kobu::InputSystem::PointerTriggerEvent::Call>;

Json FieldCodec<PointerEventTriggerType>::Schema() {
    Json names = Json::array(), numbers = Json::array();
    for (PointerEventTriggerType t : Kobu::InputSystem::kAllPointerEventTriggerTypes) {
        names.push_back(Kobu::InputSystem::PointerEventTriggerTypeName(t));
        numbers.push_back(static_cast<int>(t));
    }
    return {{"oneOf", Json::array({Json{{"enum", names}}, Json{{"enum", numbers}}})}};
}

void FieldCodec<PointerEventTriggerType>::Read(const Json& j, PointerEventTriggerType& v, LoadContext&) {
    for (PointerEventTriggerType t : Kobu::InputSystem::kAllPointerEventTriggerTypes) {
        if ((j.is_string() && j.get<std::string>() == Kobu::InputSystem::PointerEventTriggerTypeName(t)) ||
            (j.is_number_integer() && j.get<long long>() == static_cast<int>(t))) {
            v = t;
            return;
        }
    }
    if (j.is_string() || j.is_number_integer())
        throw FieldError("unknown pointer event kind " + engine::FileText(j.dump()) +
                         " (PointerEnter 0, PointerExit 1, PointerDown 2, PointerUp 3, PointerClick 4, Drag 5, Drop 6, "
                         "Scroll 7, InitializePotentialDrag 12, BeginDrag 13, EndDrag 14)");
    throw FieldError(std::string("expected a pointer event kind, found ") + JsonKindName(j));
}

Json FieldCodec<PointerEventTriggerType>::Write(const PointerEventTriggerType& v, const DumpContext&) {
    const char* n = Kobu::InputSystem::PointerEventTriggerTypeName(v);
    return *n ? Json(n) : Json(static_cast<int>(v));
}

Json FieldCodec<PointerEventTrigger::Entry>::Schema() {
    return RecordSchema({{"eventID", FieldCodec<PointerEventTriggerType>::Schema()},
                         {"callback", FieldSchema<Calls>()}},
                        {}, "an entry: the pointer event kind it answers and the calls it makes");
}

void FieldCodec<PointerEventTrigger::Entry>::Read(const Json& j, PointerEventTrigger::Entry& v, LoadContext& ctx) {
    if (!j.is_object()) throw FieldError(std::string("expected {eventID, callback}, found ") + JsonKindName(j));
    for (auto& [k, val] : j.items())
        if (k != "eventID" && k != "callback") throw FieldError("unknown field of an entry", "." + k);
    v.callback = std::make_shared<Kobu::InputSystem::PointerTriggerEvent>();
    if (j.contains("eventID")) {
        try {
            FieldCodec<PointerEventTriggerType>::Read(j["eventID"], v.eventID, ctx);
        } catch (FieldError& e) {
            e.where = ".eventID" + e.where;
            throw;
        }
    }
    if (j.contains("callback")) {
        try {
            FieldCodec<Calls>::Read(j["callback"], v.callback->persistent, ctx);
        } catch (FieldError& e) {
            e.where = ".callback" + e.where;
            throw;
        }
    }
}

Json FieldCodec<PointerEventTrigger::Entry>::Write(const PointerEventTrigger::Entry& v, const DumpContext& ctx) {
    Json calls = v.callback ? FieldCodec<Calls>::Write(v.callback->persistent, ctx) : Json::array();
    return {{"eventID", FieldCodec<PointerEventTriggerType>::Write(v.eventID, ctx)}, {"callback", calls}};
}

void FieldCodec<PointerEventTrigger::Entry>::Remap(PointerEventTrigger::Entry& v, const Remapper& r) {
    auto own = std::make_shared<Kobu::InputSystem::PointerTriggerEvent>();
    if (v.callback) own->persistent = v.callback->persistent;
    FieldCodec<Calls>::Remap(own->persistent, r);
    v.callback = std::move(own);
}

}  // namespace engine
