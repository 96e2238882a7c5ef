#include "engine/ui/text.h"

#include <algorithm>

namespace engine {

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Base(TypeRegistry::Global().Component<Graphic>("Graphic"))
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("outline", &Text::outline)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("shadow", &Text::shadow)
        .Field("shadowColor", &Text::shadowColor)
        .Field("shadowOffset", &Text::shadowOffset);
}

void Text::SetText(std::string s) {
    if (s == text) return;
    text = std::move(s);
    SetDirty();
}

void Text::SetFont(const Font* f) {
    if (f == font) return;
    font = f;
    SetDirty();
}

void Text::SetFontSize(int size) {
    size = std::max(size, 0);
    if (size == fontSize) return;
    fontSize = size;
    SetDirty();
}

Vec2 Text::alignmentPivot() const {
    const int i = std::clamp(static_cast<int>(alignment), 0, 8);
    return {0.5f * static_cast<float>(i % 3), 1.0f - 0.5f * static_cast<float>(i / 3)};
}

}  // namespace engine
