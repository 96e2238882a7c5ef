#pragma once
// A scene owns its root objects. The engine has the active scene (replaced at every scene
// load) and the persistent scene (objects marked to survive scene loads).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }

    // Takes ownership of a root object.
    Object* AddRoot(std::unique_ptr<Object> o);
    // Gives up ownership of a root object (null if it is not one of ours).
    std::unique_ptr<Object> TakeRoot(Object* o);
    // "/Root/Child/..." from this scene's roots; the first match at each level.
    Object* Find(std::string_view path) const;

private:
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<Object>> roots_;
};

}  // namespace engine
