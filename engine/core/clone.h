#pragma once
// Copies of object hierarchies, for Instantiate and scene loading. Internal to engine/core.
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace engine::detail {

// Where each source object and component went in a copy.
struct CloneMap final : Remapper {
    std::unordered_map<const Object*, Object*> objects;
    std::unordered_map<const Component*, Component*> components;
    Object* Map(Object* o) const override;
    Component* Map(Component* c) const override;
};

// Copies `src` and its subtree (no lifecycle runs on the copy); each copied component and its
// type go to `made`, for remapping links once the whole copy exists.
std::unique_ptr<Object> CloneTree(const Object& src, CloneMap& map,
                                  std::vector<std::pair<Component*, const TypeInfo*>>& made);

}  // namespace engine::detail
