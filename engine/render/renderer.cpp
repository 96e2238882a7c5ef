#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

void Renderer::MakeOwnMaterials() {
    // Slots added to sharedMaterials later get their copies here too; dropped slots go.
    if (own_.size() > sharedMaterials.size()) own_.resize(sharedMaterials.size());
    own_.reserve(sharedMaterials.size());
    for (size_t i = own_.size(); i < sharedMaterials.size(); ++i) {
        auto m = sharedMaterials[i] ? std::make_unique<Material>(*sharedMaterials[i]) : std::make_unique<Material>();
        m->MarkAsInstance();
        own_.push_back(std::move(m));
    }
}

const std::vector<std::unique_ptr<Material>>& Renderer::materials() {
    if (own_.size() != sharedMaterials.size()) MakeOwnMaterials();
    return own_;
}

Material* Renderer::material() { return GetMaterial(0); }

Material* Renderer::GetMaterial(size_t index) {
    const auto& list = materials();
    return index < list.size() ? list[index].get() : nullptr;
}

void Renderer::SetMaterial(size_t index, const Material& m) {
    const auto& list = materials();
    if (index >= list.size()) {
        Log::Error("Renderer on " + object().Path() + ": no material slot " + std::to_string(index) + " (it has " +
                   std::to_string(list.size()) + ")");
        return;
    }
    *own_[index] = m;
}

const Material* Renderer::DrawnMaterial(size_t index) const {
    if (index < own_.size()) return own_[index].get();
    return index < sharedMaterials.size() ? sharedMaterials[index].get() : nullptr;
}

}  // namespace engine
