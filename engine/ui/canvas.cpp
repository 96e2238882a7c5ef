#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> list;
    return list;
}

const Canvas* ParentCanvas(const Canvas& c) {
    for (const Object* o = c.object().parent(); o; o = o->parent())
        if (const Canvas* p = o->GetComponent<Canvas>(); p && p->enabled()) return p;
    return nullptr;
}

// Scene (active first), then the sibling index at each level from the root.
std::vector<int> HierarchyKey(const Object& o) {
    std::vector<int> key;
    const Object* cur = &o;
    for (; cur->parent(); cur = cur->parent()) {
        const auto& siblings = cur->parent()->children();
        int i = 0;
        for (; i < static_cast<int>(siblings.size()); ++i)
            if (siblings[i].get() == cur) break;
        key.push_back(i);
    }
    int rootIndex = 0, sceneIndex = 2;
    if (Engine* e = Engine::CurrentOrNull()) {
        const Scene* scenes[2] = {&e->activeScene(), &e->persistentScene()};
        for (int s = 0; s < 2; ++s) {
            const auto& roots = scenes[s]->roots();
            for (int i = 0; i < static_cast<int>(roots.size()); ++i)
                if (roots[i].get() == cur) {
                    sceneIndex = s;
                    rootIndex = i;
                }
        }
    }
    key.push_back(rootIndex);
    key.push_back(sceneIndex);
    std::reverse(key.begin(), key.end());
    return key;
}
}  // namespace

Vec2 UiScreenSize() {
    const InputSystem* in = InputSystem::Current();
    Vec2 s = in ? in->screenSize() : Vec2(720.0f, 1280.0f);
    return glm::max(s, Vec2(1.0f));
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Computed("scaleFactor", [](const Canvas& c) { return c.scaleFactor(); })
        .Computed("size", [](const Canvas& c) { return c.size(); });
}

Canvas::~Canvas() { std::erase(Enabled(), this); }

void Canvas::OnEnable() { Enabled().push_back(this); }

void Canvas::OnDisable() { std::erase(Enabled(), this); }

bool Canvas::isRootCanvas() const { return ParentCanvas(*this) == nullptr; }

const Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (const Canvas* p = ParentCanvas(*c)) c = p;
    return c;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    const CanvasScaler* scaler = root->object().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.0f;
    return scaler->ScaleFactorFor(UiScreenSize());
}

Vec2 Canvas::size() const {
    if (isRootCanvas()) return UiScreenSize() / scaleFactor();
    const RectTransform* rt = object().GetComponent<RectTransform>();
    return rt ? rt->rect().size() : UiScreenSize() / scaleFactor();
}

int Canvas::renderOrder() const {
    const Canvas* c = this;
    while (!c->isSortingRoot()) c = ParentCanvas(*c);
    return c->sortingOrder;
}

std::vector<Canvas*> Canvas::SortingRoots() {
    struct Keyed {
        Canvas* canvas;
        int order;
        std::vector<int> key;
    };
    std::vector<Keyed> list;
    for (Canvas* c : Enabled())
        if (c->isActiveAndEnabled() && c->isSortingRoot()) list.push_back({c, c->renderOrder(), HierarchyKey(c->object())});
    std::sort(list.begin(), list.end(), [](const Keyed& a, const Keyed& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.key < b.key;
    });
    std::vector<Canvas*> out;
    out.reserve(list.size());
    for (auto& k : list) out.push_back(k.canvas);
    return out;
}

namespace {
void Collect(const Object& o, const Canvas& group, std::vector<Graphic*>& out) {
    if (!o.activeInHierarchy()) return;
    if (const Canvas* c = o.GetComponent<Canvas>(); c && c != &group && c->enabled() && c->isSortingRoot()) return;
    for (auto& comp : o.components())
        if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->isActiveAndEnabled() && !g->isDestroyPending())
            out.push_back(g);
    for (auto& ch : o.children()) Collect(*ch, group, out);
}
}  // namespace

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const { Collect(object(), *this, out); }

}  // namespace engine
