#pragma once
// A font face named by family and style, found on the system when text is drawn, with a
// fallback family for glyphs the face lacks. Data asset: {"type": "Font", "family": "League
// Spartan", "style": "Bold", "fallback": "DejaVu Sans"}. This is only the description; the
// drawing side resolves and rasterises it.
#include <string>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"

namespace engine {

class Font final : public Asset {
public:
    std::string family = "DejaVu Sans";
    std::string style = "Regular";
    std::string fallback = "DejaVu Sans";

    AssetProblem CheckFields() const override {
        if (family.empty()) return {"family", "missing: a font names its family"};
        return {};
    }

    static void Reflect(TypeBuilder<Font>& t) {
        t.Field("family", &Font::family).Field("style", &Font::style).Field("fallback", &Font::fallback).Menu("Font", "New Font");
    }
};

}  // namespace engine
