/*
 * Keeps a material's named colours and textures and reads and writes those entries as JSON. The
 * main colour has a member of its own, so the colour methods check for its names before searching
 * the list. Lookups are linear and the first match wins, for getting and setting alike.
 */
#include "engine/render/material.h"

#include "engine/render/record_codec.h"

namespace engine {

// An unknown name gives the clear colour, so use HasProperty to tell a missing property from a
// transparent one.
Color Material::GetColor(std::string_view name) const {
    if (IsMainColor(name)) return color_;
    for (const ColorProperty& p : colors_)
        if (p.name == name) return p.value;
    return Color::Clear();
}

// Overwrites the entry of that name or appends a new one.
void Material::SetColor(std::string_view name, const Color& c) {
    if (IsMainColor(name)) {
        color_ = c;
        return;
    }
    for (ColorProperty& p : colors_)
        if (p.name == name) {
            p.value = c;
            return;
        }
    colors_.push_back({std::string(name), c});
}

const Texture* Material::GetTexture(std::string_view name) const {
    for (const TextureProperty& p : textures_)
        if (p.name == name) return p.value.get();
    return nullptr;
}

// Setting null keeps the entry, so HasProperty still answers true while GetTexture returns null.
void Material::SetTexture(std::string_view name, const Texture* texture) {
    for (TextureProperty& p : textures_)
        if (p.name == name) {
            p.value = texture;
            return;
        }
    textures_.push_back({std::string(name), texture});
}

bool Material::HasProperty(std::string_view name) const {
    if (IsMainColor(name)) return true;
    for (const ColorProperty& p : colors_)
        if (p.name == name) return true;
    for (const TextureProperty& p : textures_)
        if (p.name == name) return true;
    return false;
}

// An unnamed material becomes "Default (Instance)". Each call appends the suffix again, and the
// cleared path no longer ties the copy to an asset file.
void Material::MarkAsInstance() {
    name = (name.empty() ? std::string("Default") : name) + " (Instance)";
    path.clear();
}

void Material::Reflect(TypeBuilder<Material>& b) {
    b.Field("shader", &Material::shader_)
        .Field("color", &Material::color_)
        .Field("colors", &Material::colors_)
        .Field("textures", &Material::textures_)
        .Field("renderQueue", &Material::renderQueue_)
        .Field("doubleSided", &Material::doubleSided_)
        .Menu("Create/Material", "New Material");
}

namespace {
// Shared by both property codecs: an entry with an empty name is rejected as an error on its
// "name" member.
void ReadPropertyName(const Json& j, std::string& name, LoadContext& ctx) {
    ReadMember(j, "name", name, ctx);
    if (name.empty()) MemberError("name", "a property needs a name");
}
}  // namespace

void FieldCodec<ColorProperty>::Read(const Json& j, ColorProperty& v, LoadContext& ctx) {
    RequireRecord(j, {"name", "value"});
    ReadPropertyName(j, v.name, ctx);
    ReadMember(j, "value", v.value, ctx);
}

Json FieldCodec<ColorProperty>::Write(const ColorProperty& v, const DumpContext& ctx) {
    return Json{{"name", v.name}, {"value", FieldCodec<Color>::Write(v.value, ctx)}};
}

void FieldCodec<TextureProperty>::Read(const Json& j, TextureProperty& v, LoadContext& ctx) {
    RequireRecord(j, {"name", "value"});
    ReadPropertyName(j, v.name, ctx);
    // Cleared first, so no earlier texture lingers in `v` if the read below leaves the value
    // alone.
    v.value = nullptr;
    ReadMember(j, "value", v.value, ctx, false);
}

Json FieldCodec<TextureProperty>::Write(const TextureProperty& v, const DumpContext& ctx) {
    return Json{{"name", v.name}, {"value", FieldCodec<AssetRef<Texture>>::Write(v.value, ctx)}};
}

}  // namespace engine
