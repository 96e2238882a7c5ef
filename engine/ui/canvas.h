#pragma once
// A canvas: the root of a tree of interface elements drawn over the scene. A screen-space
// overlay canvas is drawn over everything; a screen-space camera canvas is drawn right after
// its camera's stack (before later cameras), at planeDistance in front of it. Both lay out in
// screen pixels divided by the scale factor (set by a CanvasScaler on the same object).
// Canvases draw, and take pointer hits, in ascending sortingOrder: the highest is in front.
// A canvas inside another one draws with its parent unless it sets overrideSorting.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/ui/enum_names.h"

namespace engine {

class Graphic;

class Canvas final : public Component {
public:
    ~Canvas() override;
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only: sort on its own by sortingOrder
    Handle<Camera> worldCamera;    // ScreenSpaceCamera: the camera it is drawn with
    float planeDistance = 100.0f;

    // The factor from canvas units to screen pixels (the root canvas's for a nested one).
    float scaleFactor() const;
    // The size of the canvas in canvas units: the screen over the scale factor for a root
    // canvas, its rectangle for a nested one.
    Vec2 size() const;
    // No canvas above it.
    bool isRootCanvas() const;
    // The topmost canvas of this one's tree.
    const Canvas* rootCanvas() const;
    // The sorting order it draws with: its own when root or overriding, else its parent's.
    int renderOrder() const;
    // Draws as a group of its own: a root canvas, or a nested one that overrides sorting.
    bool isSortingRoot() const { return isRootCanvas() || overrideSorting; }

    // The enabled canvases on active objects that draw as groups of their own, in drawing
    // order: ascending renderOrder, then scene order (active scene, then persistent) and
    // hierarchy order. The last is in front.
    static std::vector<Canvas*> SortingRoots();
    // The enabled graphics of this group in drawing order (depth-first, parents before
    // children, siblings in order), skipping inactive objects and nested groups of their own.
    void CollectGraphics(std::vector<Graphic*>& out) const;

    static void Reflect(TypeBuilder<Canvas>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

ENGINE_NAMED_ENUM_CODEC(Canvas::RenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera");

// The screen size the interface lays out on: the input service's, 720x1280 without one.
Vec2 UiScreenSize();

}  // namespace engine
