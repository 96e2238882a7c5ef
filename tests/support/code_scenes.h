#pragma once
// Scenes whose prototypes are built by code, for tests that load scenes without files. A
// prototype's root holds the scene's root objects as its children.
#include <map>
#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace testsupport {

class CodeScenes final : public engine::SceneSource {
public:
    // A new, empty scene stored under `path`; add root objects to the returned root.
    engine::Object& Add(const std::string& path) {
        auto t = std::make_unique<engine::Template>();
        t->path = path;
        t->root = std::make_unique<engine::Object>("SceneRoot");
        engine::Object& root = *t->root;
        scenes_[path] = std::move(t);
        return root;
    }

    const engine::Template* LoadScenePrototype(const std::string& path, std::string& error) override {
        ++loads;
        auto it = scenes_.find(path);
        if (it == scenes_.end()) {
            error = path + ": no such file";
            return nullptr;
        }
        return it->second.get();
    }

    int loads = 0;

private:
    std::map<std::string, std::unique_ptr<engine::Template>> scenes_;
};

}  // namespace testsupport
