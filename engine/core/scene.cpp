/*
 * Keeps a scene's roots in a list of owning pointers. AddRoot and TakeRoot change an object's
 * scene pointer together with that list, and Find takes the first name of a path itself, then
 * hands the remainder to the matching root.
 */
#include "engine/core/scene.h"

#include <algorithm>

namespace engine {

Scene::~Scene() { roots_.clear(); }

Object* Scene::AddRoot(std::unique_ptr<Object> o) {
    Object* raw = o.get();
    raw->scene_ = this;
    raw->parent_ = nullptr;
    roots_.push_back(std::move(o));
    raw->RefreshActiveInHierarchy();
    return raw;
}

std::unique_ptr<Object> Scene::TakeRoot(Object* o) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == o; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<Object> owned = std::move(*it);
    roots_.erase(it);
    owned->scene_ = nullptr;
    return owned;
}

Object* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // "A/B/C" splits into "A" and "B/C"; a bare "A" leaves rest empty, so the root itself is the
    // result.
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (auto& r : roots_)
        if (r->name == first) return rest.empty() ? r.get() : r->Find(rest);
    return nullptr;
}

}  // namespace engine
