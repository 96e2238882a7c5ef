#pragma once
// Renderers: components that draw something with a list of materials.
//
// Shared materials are the assets named in data; several renderers (every copy of a
// template) point at the same ones. A renderer's own materials are copies of its shared
// materials, made the first time materials() or material() is asked for; from then on
// that renderer draws with its own copies. Recolouring through them therefore never
// reaches another renderer or the shared asset. Own copies are not carried over when an
// object is copied: the copy starts from the shared materials again.
#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class Renderer : public Component {
public:
    std::vector<AssetRef<Material>> sharedMaterials;
    // Within a render queue, higher orders draw later (on top).
    int sortingOrder = 0;
    // Whether the renderer's opaque lit surfaces throw a shadow (boards and flat decoration don't).
    bool castShadows = true;

    // The renderer's own material instances, one per shared material (an empty shared slot
    // gets a default white material). Made on first use; stable addresses from then on, as
    // long as sharedMaterials keeps its length.
    const std::vector<std::unique_ptr<Material>>& materials();
    // The first own material, or null when the renderer has no materials.
    Material* material();
    // Own material i, or null when i is out of range.
    Material* GetMaterial(size_t index);
    // Replaces own material i with a copy of `m`. Out of range: an error is logged.
    void SetMaterial(size_t index, const Material& m);

    size_t materialCount() const { return sharedMaterials.size(); }
    const Material* sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get(); }
    bool hasOwnMaterials() const { return !own_.empty(); }
    // What a drawing backend uses for slot i: the own copy once there is one, else the shared asset.
    const Material* DrawnMaterial(size_t index) const;
    // The mesh this renderer draws; null draws nothing.
    virtual const Mesh* drawnMesh() const = 0;

    template <class T>
    static void Reflect(TypeBuilder<T>& b) {
        b.Field("sharedMaterials", &Renderer::sharedMaterials)
            .Field("sortingOrder", &Renderer::sortingOrder)
            .Field("castShadows", &Renderer::castShadows)
            // For dumps: the name of the mesh drawn (a run-time copy has no file) and the colour
            // of each material slot as drawn (own copies included).
            .Computed("drawnMesh", [](const T& r) { return r.drawnMesh() ? r.drawnMesh()->name : std::string(); })
            .Computed("drawnColors", [](const T& r) {
                std::vector<Color> colors;
                for (size_t i = 0; i < r.materialCount(); ++i)
                    colors.push_back(r.DrawnMaterial(i) ? r.DrawnMaterial(i)->color() : Color::White());
                return colors;
            });
    }

private:
    void MakeOwnMaterials();

    std::vector<std::unique_ptr<Material>> own_;
};

}  // namespace engine
