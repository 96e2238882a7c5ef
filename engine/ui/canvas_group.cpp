#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/core/object.h"

namespace engine {

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

namespace {
// Calls fn on every enabled group on the object and its parents until fn returns false.
template <class Fn>
void ForEachGroup(const Object& o, Fn fn) {
    for (const Object* p = &o; p; p = p->parent())
        for (auto& c : p->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->isDestroyPending())
                if (!fn(*g)) return;
}
}  // namespace

float CanvasGroup::AlphaAt(const Object& o) {
    float a = 1.0f;
    ForEachGroup(o, [&](const CanvasGroup& g) {
        a *= std::clamp(g.alpha, 0.0f, 1.0f);
        return true;
    });
    return a;
}

bool CanvasGroup::BlocksRaycastsAt(const Object& o) {
    bool blocks = true;
    ForEachGroup(o, [&](const CanvasGroup& g) { return blocks = g.blocksRaycasts; });
    return blocks;
}

bool CanvasGroup::InteractableAt(const Object& o) {
    bool on = true;
    ForEachGroup(o, [&](const CanvasGroup& g) { return on = g.interactable; });
    return on;
}

}  // namespace engine
