#pragma once
// A text label: the string as set, in a font at a pixel size (canvas units), aligned inside
// the element's rectangle, with an optional outline and drop shadow. Only the description
// lives here; glyphs are laid out and drawn by the drawing side. Texts are not pointer
// targets unless raycastTarget is set.
#include <string>

#include "engine/core/reflect.h"
#include "engine/ui/enum_names.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

class Text final : public Graphic {
public:
    enum class Alignment {
        UpperLeft, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight
    };

    Text() { raycastTarget = false; }

    std::string text;
    const Font* font = nullptr;
    int fontSize = 40;
    Alignment alignment = Alignment::MiddleCenter;
    float lineSpacing = 1.0f;
    bool outline = false;
    Color outlineColor{0, 0, 0, 0.5f};
    float outlineWidth = 2.0f;
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.5f};
    Vec2 shadowOffset{2.0f, -2.0f};

    void SetText(std::string s);  // bumps version() only when the text changes
    void SetFont(const Font* f);
    void SetFontSize(int size);

    // Alignment as fractions: x 0 left, 0.5 centre, 1 right; y 0 bottom, 0.5 middle, 1 top.
    Vec2 alignmentPivot() const;

    static void Reflect(TypeBuilder<Text>& t);
};

ENGINE_NAMED_ENUM_CODEC(Text::Alignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                        "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");

}  // namespace engine
