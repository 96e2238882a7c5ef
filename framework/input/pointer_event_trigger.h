#pragma once
// Turns the event system's eleven pointer notifications for the element it sits on into calls
// of a list of entries, each answering one kind of pointer event. Only pointer events: no
// selection, navigation, submit or cancel. The input manager owns the list at run time.
//
// Data: {"type": "PointerEventTrigger", "m_Delegates": [{"eventID": "PointerDown",
// "callback": [{"target": "/Path", "component": "Type", "method": "Name"}]}]} (a call may carry
// an "argument", or name a method that takes the pointer record); the older key
// "delegates" is read as the same list. An entry's callback holds calls bound in data and
// listeners added by code; both are called with every matching event.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/ui/enum_names.h"
#include "engine/ui/persistent_call.h"
#include "engine/ui/pointer_event_data.h"

namespace Kobu::InputSystem {

// The numbers follow the engine's own event-trigger numbering; 8 to 11 are not used.
enum class PointerEventTriggerType : int32_t {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
};

// Every kind, in ascending numeric order.
inline constexpr PointerEventTriggerType kAllPointerEventTriggerTypes[] = {
    PointerEventTriggerType::PointerEnter, PointerEventTriggerType::PointerExit,
    PointerEventTriggerType::PointerDown,  PointerEventTriggerType::PointerUp,
    PointerEventTriggerType::PointerClick, PointerEventTriggerType::Drag,
    PointerEventTriggerType::Drop,         PointerEventTriggerType::Scroll,
    PointerEventTriggerType::InitializePotentialDrag, PointerEventTriggerType::BeginDrag,
    PointerEventTriggerType::EndDrag};

const char* PointerEventTriggerTypeName(PointerEventTriggerType t);

// A multicast event with the pointer record: calls bound in data (persistent) and listeners
// added by code. A bound call may name a method that takes the pointer record, and gets it.
class PointerTriggerEvent {
public:
    using Call = engine::RecordCall<engine::PointerEventData>;
    std::vector<Call> persistent;

    engine::Subscription AddListener(std::function<void(engine::PointerEventData&)> fn) { return listeners_.Add(std::move(fn)); }
    engine::Subscription AddListener(const engine::Tracked* owner, std::function<void(engine::PointerEventData&)> fn) {
        return listeners_.Add(owner, std::move(fn));
    }
    void RemoveListener(engine::Subscription id) { listeners_.Remove(id); }
    size_t listenerCount() const { return listeners_.Count(); }
    // The bound calls first, in list order, then the code listeners.
    void Invoke(engine::PointerEventData& e) const;

private:
    engine::Event<engine::PointerEventData&> listeners_;
};

class PointerEventTrigger final : public engine::Component,
                                  public engine::IPointerEnterHandler,
                                  public engine::IPointerExitHandler,
                                  public engine::IPointerDownHandler,
                                  public engine::IPointerUpHandler,
                                  public engine::IPointerClickHandler,
                                  public engine::IInitializePotentialDragHandler,
                                  public engine::IBeginDragHandler,
                                  public engine::IDragHandler,
                                  public engine::IEndDragHandler,
                                  public engine::IDropHandler,
                                  public engine::IScrollHandler {
public:
    struct Entry {
        PointerEventTriggerType eventID = PointerEventTriggerType::PointerClick;
        // Shared by copies of the entry, like a reference; a copied hierarchy gets its own.
        std::shared_ptr<PointerTriggerEvent> callback = std::make_shared<PointerTriggerEvent>();
    };

    // The entry list; reading it makes an empty list if there is none.
    std::vector<Entry>& triggers();
    void set_triggers(std::vector<Entry> list);
    // The same list under its second name.
    std::vector<Entry>& delegates() { return triggers(); }
    void set_delegates(std::vector<Entry> list) { set_triggers(std::move(list)); }

    // Raises every entry of that kind, in list order. Entries appended during the walk are
    // not visited by it.
    void Execute(PointerEventTriggerType id, engine::PointerEventData& e);

    void OnBeginDrag(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::BeginDrag, e); }
    void OnDrag(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::Drag, e); }
    void OnDrop(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::Drop, e); }
    void OnEndDrag(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::EndDrag, e); }
    void OnInitializePotentialDrag(engine::PointerEventData& e) override {
        Execute(PointerEventTriggerType::InitializePotentialDrag, e);
    }
    void OnPointerClick(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::PointerClick, e); }
    void OnPointerDown(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::PointerDown, e); }
    void OnPointerEnter(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::PointerEnter, e); }
    void OnPointerExit(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::PointerExit, e); }
    void OnPointerUp(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::PointerUp, e); }
    void OnScroll(engine::PointerEventData& e) override { Execute(PointerEventTriggerType::Scroll, e); }

    static void Reflect(engine::TypeBuilder<PointerEventTrigger>& t);

private:
    std::optional<std::vector<Entry>> m_Delegates;  // none until first read or set
};

}  // namespace Kobu::InputSystem

namespace engine {

template <>
struct FieldCodec<Kobu::InputSystem::PointerEventTriggerType> {
    static std::string TypeName() { return "pointer event kind"; }
    static Json Schema();
    static void Read(const Json& j, Kobu::InputSystem::PointerEventTriggerType& v, LoadContext& ctx);
    static Json Write(const Kobu::InputSystem::PointerEventTriggerType& v, const DumpContext& ctx);
};

template <>
struct FieldCodec<Kobu::InputSystem::PointerEventTrigger::Entry> {
    static std::string TypeName() { return "pointer trigger entry"; }
    static Json Schema();
    static void Read(const Json& j, Kobu::InputSystem::PointerEventTrigger::Entry& v, LoadContext& ctx);
    static Json Write(const Kobu::InputSystem::PointerEventTrigger::Entry& v, const DumpContext& ctx);
    // A copied hierarchy gets callbacks of its own, with the bound calls pointing into the copy.
    static void Remap(Kobu::InputSystem::PointerEventTrigger::Entry& v, const Remapper& r);
};

// The entry list, which may not exist yet: written as null then.
template <>
struct FieldCodec<std::optional<std::vector<Kobu::InputSystem::PointerEventTrigger::Entry>>> {
    using List = std::optional<std::vector<Kobu::InputSystem::PointerEventTrigger::Entry>>;
    using Items = std::vector<Kobu::InputSystem::PointerEventTrigger::Entry>;
    static std::string TypeName() { return FieldCodec<Items>::TypeName(); }
    static Json Schema() { return {{"oneOf", Json::array({FieldCodec<Items>::Schema(), Json{{"type", "null"}}})}}; }
    static void Read(const Json& j, List& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        Items items;
        FieldCodec<Items>::Read(j, items, ctx);
        v = std::move(items);
    }
    static Json Write(const List& v, const DumpContext& ctx) { return v ? FieldCodec<Items>::Write(*v, ctx) : Json(nullptr); }
    static void Remap(List& v, const Remapper& r) {
        if (v) FieldCodec<Items>::Remap(*v, r);
    }
};

}  // namespace engine
