#pragma once
// The symbols of the colour-blind-safe mode: every rule colour on screen also carries its
// colour's symbol (ColorBlindPalette), so that the knife, the lines and the objects can be
// matched by shape as well. While the mode is on, each frame it puts one of its marks over
// the knife's blade, one over every object not yet cut and three across every shown line
// (the line's pattern), at the points the stage camera sees them; the others are hidden.
// The marks are interface images authored under this object; they never take a press.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"

class UColorSymbols final : public engine::Component {
public:
    engine::Handle<engine::Camera> camera;  // empty: the main camera
    std::vector<engine::Handle<engine::Image>> marks;
    engine::Vec3 bladeOffset{0.0f, 0.0f, 0.0f};   // from the knife's object to the blade's middle
    engine::Vec3 objectOffset{0.0f, 0.0f, 0.0f};  // from an object's origin (its base) up to its middle
    // Canvas units at the knife's distance; farther marks shrink with the distance, to 0.35 of it.
    float markSize = 46.0f;

    // Marks shown in the last frame.
    int shown() const { return shown_; }
    // Every knife, object and line point on screen now with its colour's name, whether the mode
    // is on or not: [{"kind", "color", "screen": [x, y] (pixels from the bottom left), "depth"}],
    // for tools that measure the drawn colours on a screenshot.
    engine::Json Targets() const;

    static void Reflect(engine::TypeBuilder<UColorSymbols>& t) {
        t.Field("camera", &UColorSymbols::camera)
            .Field("marks", &UColorSymbols::marks)
            .Field("bladeOffset", &UColorSymbols::bladeOffset)
            .Field("objectOffset", &UColorSymbols::objectOffset)
            .Field("markSize", &UColorSymbols::markSize)
            .Computed("shown", [](const UColorSymbols& s) { return s.shown(); })
            .Computed("targets", [](const UColorSymbols& s) { return s.Targets(); });
    }

protected:
    void OnUpdate() override;

private:
    template <class Fn>
    void ForEachTarget(Fn fn) const;  // fn(kind, screen point with depth, rule colour)

    int shown_ = 0;
    // Reused from frame to frame, so the walk allocates nothing once it has seen a full track.
    mutable std::vector<class Tool*> tools_;
    mutable std::vector<class ObjectOnPlate*> objects_;
    mutable std::vector<class BoardPlate*> boards_;
};
