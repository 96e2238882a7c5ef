#include "game/ui/u_color_symbols.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/decal_projector.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/_game_manager.h"
#include "game/core/drawn_colors.h"
#include "game/core/game_config.h"
#include "game/core/player_settings.h"
#include "game/cutting/object_on_plate.h"
#include "game/cutting/tool.h"
#include "game/stage/board_plate.h"

namespace {
constexpr float kLineMarks[] = {-0.32f, 0.0f, 0.32f};  // across the line, in the line's own units
}  // namespace

template <class Fn>
void UColorSymbols::ForEachTarget(Fn fn) const {
    const engine::Camera* cam = camera.get() ? camera.get() : engine::Camera::main();
    engine::Engine* e = engine::Engine::CurrentOrNull();
    if (!cam || !e) return;
    const engine::Vec2 screen = engine::UiScreenSize();
    const auto at = [&](const char* kind, const engine::Vec3& world, engine::Color32 rule) {
        const engine::Vec3 p = engine::WorldToScreenPoint(*cam, world, screen);
        if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y) return;
        fn(kind, p, rule);
    };
    tools_.clear();
    objects_.clear();
    boards_.clear();
    for (const auto& root : e->activeScene().roots()) {
        root->GetComponentsInChildren<Tool>(tools_);
        root->GetComponentsInChildren<ObjectOnPlate>(objects_);
        root->GetComponentsInChildren<BoardPlate>(boards_);
    }
    for (const Tool* t : tools_) at("knife", t->transform().TransformPoint(bladeOffset), t->toolColor);
    for (const ObjectOnPlate* o : objects_)
        if (!o->isCut()) at("object", o->transform().position() + objectOffset, o->objectColor);
    for (const BoardPlate* b : boards_) {
        const engine::DecalProjector* line = b->lineDecal.get();
        if (!line || !line->object().activeInHierarchy()) continue;
        for (float x : kLineMarks) at("line", line->transform().TransformPoint({x, 0.0f, 0.0f}), b->lineColor());
    }
}

engine::Json UColorSymbols::Targets() const {
    engine::Json out = engine::Json::array();
    const GameConfig* config = _GameManager::GameConfig();
    const ObjectColorsContainer* tables = config ? config->objectColorAsset.get() : nullptr;
    if (!tables) return out;
    ForEachTarget([&](const char* kind, const engine::Vec3& p, engine::Color32 rule) {
        const std::string name = DrawnColors::NameOf(*tables, rule);
        if (!name.empty()) out.push_back({{"kind", kind}, {"color", name}, {"screen", {p.x, p.y}}, {"depth", p.z}});
    });
    return out;
}

void UColorSymbols::OnUpdate() {
    int used = 0;
    const GameConfig* config = _GameManager::GameConfig();
    const ObjectColorsContainer* tables = config ? config->objectColorAsset.get() : nullptr;
    // Nothing to place with the mode off, or while the canvas is off (under the menu).
    const engine::Canvas* canvas =
        PlayerSettings::ColorBlindMode() && tables ? object().GetComponentInParent<engine::Canvas>() : nullptr;

    if (canvas && canvas->isActiveAndEnabled()) {
        const float scale = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
        float nearDepth = 0;  // the knife's: marks there have markSize
        ForEachTarget([&](const char*, const engine::Vec3& p, engine::Color32 rule) {
            if (used >= static_cast<int>(marks.size())) return;
            const engine::Sprite* symbol = DrawnColors::Symbol(tables, rule);
            if (!symbol) return;
            if (nearDepth <= 0) nearDepth = p.z;
            engine::Image* mark = marks[static_cast<size_t>(used)].get();
            if (!mark) return;
            ++used;
            mark->object().SetActive(true);
            mark->SetSprite(symbol);
            if (auto* rt = mark->object().GetComponent<engine::RectTransform>()) {
                rt->anchoredPosition = engine::Vec2(p.x, p.y) / scale;
                rt->sizeDelta = engine::Vec2(markSize * std::clamp(nearDepth / p.z, 0.35f, 1.0f));
            }
        });
    }
    for (size_t i = static_cast<size_t>(used); i < marks.size(); ++i)
        if (engine::Image* mark = marks[i].get(); mark && mark->object().activeSelf()) mark->object().SetActive(false);
    shown_ = used;
}
