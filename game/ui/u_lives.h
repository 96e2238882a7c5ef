#pragma once
// The HUD's lives: a heart for every hit point of the knife (a bad cut costs one) and the count
// of objects of the knife's colour that may still pass uncut. Both follow the level as it is
// played: a lost heart pops, flies up and fades, leaving its empty socket; a used-up miss makes
// the count punch and flash red. A level that allows any number (0 or less at its start) shows
// no hearts, or no count.
//
// The knife owns its hit points and the stage progress manager the allowed misses; the widget
// only reads them, every frame, so each change shows in the frame it happens in.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

class Tool;

class ULives final : public engine::Component {
public:
    // Editor fields.
    // One heart: its empty socket, with the full heart as its first child. It is copied for
    // every hit point, the copies placed side by side `heartSpacing` apart and centred on it.
    engine::Handle<engine::RectTransform> heart;
    float heartSpacing = 44.0f;
    engine::Handle<engine::Object> misses;  // the miss count's group: an icon and missesTxt
    engine::Handle<engine::Text> missesTxt;  // "×3"
    engine::Handle<engine::RectTransform> missesIcon;

    // What it shows, for tests and the dump (-1 before its first frame in a level).
    int hitPoints() const { return shownHitPoints_; }
    int maxHitPoints() const { return maxHitPoints_; }
    int missesLeft() const { return shownMisses_; }
    int maxMisses() const { return maxMisses_; }
    int heartsShown() const { return static_cast<int>(hearts_.size()); }

    static void Reflect(engine::TypeBuilder<ULives>& t) {
        t.Field("heart", &ULives::heart)
            .Field("heartSpacing", &ULives::heartSpacing)
            .Field("misses", &ULives::misses)
            .Field("missesTxt", &ULives::missesTxt)
            .Field("missesIcon", &ULives::missesIcon)
            .Computed("hitPoints", [](const ULives& l) { return l.hitPoints(); })
            .Computed("maxHitPoints", [](const ULives& l) { return l.maxHitPoints(); })
            .Computed("missesLeft", [](const ULives& l) { return l.missesLeft(); })
            .Computed("maxMisses", [](const ULives& l) { return l.maxMisses(); });
    }

protected:
    void OnUpdate() override;

private:
    bool Begin();  // false while no level is published
    void LayOutHearts();
    void LoseHeart(int index);
    void UseMiss();
    void ShowMisses();

    engine::Handle<Tool> tool_;
    std::vector<engine::Handle<engine::RectTransform>> hearts_;  // the sockets, left to right
    int maxHitPoints_ = -1;
    int shownHitPoints_ = -1;
    int maxMisses_ = -1;
    int shownMisses_ = -1;
    engine::Tween missPunch_;
    engine::Tween missFlash_;
    engine::Tween iconPunch_;
};
