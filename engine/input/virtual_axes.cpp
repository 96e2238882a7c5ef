/*
 * Maps names to shared axes, so writers and readers need to agree on a name only. Lookups go
 * through the map's transparent comparator and build no temporary string.
 */
#include "engine/input/virtual_axes.h"

#include "engine/core/log.h"

namespace engine {

bool VirtualAxes::Register(std::shared_ptr<VirtualAxis> axis) {
    if (!axis) return false;
    // Tested first because emplace would drop a duplicate without a word.
    if (axes_.count(axis->name())) {
        Log::Error("There is already a virtual axis named " + axis->name() + " registered.");
        return false;
    }
    axes_.emplace(axis->name(), std::move(axis));
    return true;
}

void VirtualAxes::Unregister(std::string_view name) {
    auto it = axes_.find(name);
    // Erased by iterator, as std::map takes no string_view key for erase before C++23.
    if (it != axes_.end()) axes_.erase(it);
}

bool VirtualAxes::Exists(std::string_view name) const { return axes_.find(name) != axes_.end(); }

VirtualAxis* VirtualAxes::Find(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? nullptr : it->second.get();
}

float VirtualAxes::GetAxis(std::string_view name) const {
    const VirtualAxis* a = Find(name);
    return a ? a->value() : 0.0f;
}

}  // namespace engine
