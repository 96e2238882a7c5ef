#pragma once
// Materials: a shader name, a main colour, and colour and texture properties by name
// ("_TopColor", "_BaseMap"). A material is a value: copying one makes an independent
// instance, which is how renderers get their own materials (see renderer.h).
//
// Data: {"type": "Material", "shader": "unlit", "color": "#FFFFFFFF",
//        "colors": [{"name": "_TopColor", "value": "#FF8800FF"}],
//        "textures": [{"name": "_BaseMap", "value": "art/wood.png"}], "renderQueue": 2000,
//        "doubleSided": false}
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/texture.h"

namespace engine {

struct ColorProperty {
    std::string name;
    Color value;
};

struct TextureProperty {
    std::string name;
    AssetRef<Texture> value;  // empty: the property is there, without a texture
};

class Material final : public Asset {
public:
    // The main colour answers to both names, so data written for either shader convention
    // reaches the same value.
    static constexpr std::string_view kMainColor = "_Color";
    static constexpr std::string_view kMainColorAlias = "_BaseColor";
    static bool IsMainColor(std::string_view name) { return name == kMainColor || name == kMainColorAlias; }

    Material() = default;

    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }
    int renderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    // Seen from both sides (leaves, flat cards), the default; a closed surface says false and
    // the GL backend skips the faces turned away from the camera and the light.
    bool doubleSided() const { return doubleSided_; }
    void SetDoubleSided(bool on) { doubleSided_ = on; }

    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }

    // A colour property by name; the main colour by its names. An unknown name reads clear (0, 0, 0, 0).
    Color GetColor(std::string_view name) const;
    // Sets a colour property, adding it when the material has none of that name.
    void SetColor(std::string_view name, const Color& c);

    // A texture property by name; null when unset, cleared or unknown.
    const Texture* GetTexture(std::string_view name) const;
    // Sets a texture property, adding it when missing; null clears it (the property stays).
    void SetTexture(std::string_view name, const Texture* texture);

    bool HasProperty(std::string_view name) const;

    // Names a copy "<name> (Instance)" with no file path, so that dumps and logs never take
    // a renderer's own copy for the shared asset it came from.
    void MarkAsInstance();
    const std::vector<ColorProperty>& colorProperties() const { return colors_; }
    const std::vector<TextureProperty>& textureProperties() const { return textures_; }

    static void Reflect(TypeBuilder<Material>& b);

private:
    std::string shader_;
    Color color_ = Color::White();
    std::vector<ColorProperty> colors_;
    std::vector<TextureProperty> textures_;
    int renderQueue_ = 2000;
    bool doubleSided_ = true;
};

template <>
struct FieldCodec<ColorProperty> {
    static std::string TypeName() { return "colour property"; }
    static Json Schema() {
        return RecordSchema({{"name", {{"type", "string"}, {"minLength", 1}}}, {"value", FieldSchema<Color>()}}, {"name", "value"});
    }
    static void Read(const Json& j, ColorProperty& v, LoadContext& ctx);
    static Json Write(const ColorProperty& v, const DumpContext& ctx);
};

template <>
struct FieldCodec<TextureProperty> {
    static std::string TypeName() { return "texture property"; }
    static Json Schema() {
        return RecordSchema({{"name", {{"type", "string"}, {"minLength", 1}}}, {"value", FieldSchema<AssetRef<Texture>>()}},
                            {"name", "value"});
    }
    static void Read(const Json& j, TextureProperty& v, LoadContext& ctx);
    static Json Write(const TextureProperty& v, const DumpContext& ctx);
};

}  // namespace engine
