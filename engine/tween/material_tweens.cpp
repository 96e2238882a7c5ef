#include "engine/tween/material_tweens.h"

#include <string>

#include "engine/core/object.h"
#include "engine/render/decal_projector.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_log.h"

namespace engine::tween {
namespace {

Tween Fade(const Tracked& owner, std::function<Color()> get, std::function<void(Color)> set, const Color& to,
           float duration) {
    TweenRequest request;
    request.accessor = TweenAccessorOf<Color>{std::move(get), std::move(set)};
    request.end = Vec4(to.r, to.g, to.b, to.a);
    request.duration = duration;
    request.guard = &owner;
    return MakeTween(std::move(request));
}

bool HasSlot(Renderer& renderer, size_t index) {
    if (index < renderer.materialCount()) return true;
    TweenLog::Error("tween: renderer on " + renderer.object().Path() + " has no material slot " +
                    std::to_string(index) + " (it has " + std::to_string(renderer.materialCount()) +
                    "); no tween was made");
    return false;
}

}  // namespace

Tween MaterialColor(Renderer& renderer, size_t index, const Color& to, float duration) {
    if (!HasSlot(renderer, index)) return {};
    Renderer* r = &renderer;
    return Fade(
        renderer,
        [r, index] {
            const Material* m = r->GetMaterial(index);
            return m ? m->color() : Color::Clear();
        },
        [r, index](Color c) {
            if (Material* m = r->GetMaterial(index)) m->SetColor(c);
        },
        to, duration);
}

Tween MaterialColor(Renderer& renderer, size_t index, std::string_view property, const Color& to, float duration) {
    if (!HasSlot(renderer, index)) return {};
    Renderer* r = &renderer;
    return Fade(
        renderer,
        [r, index, name = std::string(property)] {
            const Material* m = r->GetMaterial(index);
            return m ? m->GetColor(name) : Color::Clear();
        },
        [r, index, name = std::string(property)](Color c) {
            if (Material* m = r->GetMaterial(index)) m->SetColor(std::string_view(name), c);
        },
        to, duration);
}

Tween MaterialColor(DecalProjector& decal, const Color& to, float duration) {
    DecalProjector* d = &decal;
    return Fade(
        decal,
        [d] {
            const DecalRenderer* r = d->renderer();
            return r ? r->material()->color() : Color::Clear();
        },
        [d](Color c) {
            if (DecalRenderer* r = d->renderer()) r->material()->SetColor(c);
        },
        to, duration);
}

}  // namespace engine::tween
