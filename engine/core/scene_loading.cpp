#include "engine/core/engine.h"

#include <string>

#include "engine/core/clone.h"
#include "engine/core/log.h"

namespace engine {

void Engine::DontDestroyOnLoad(Object* o) {
    if (!o) return;
    Object* root = o;
    while (root->parent()) root = root->parent();
    if (root->scene_ != active_.get()) return;
    persistent_->AddRoot(active_->TakeRoot(root));
    updateListStale_ = true;  // the scenes' order is the update order
}

Object* Engine::Find(std::string_view path) const {
    if (Object* o = active_->Find(path)) return o;
    return persistent_->Find(path);
}

int Engine::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Engine::LoadScene(int buildIndex) { return LoadSceneAsync(buildIndex) != nullptr; }
bool Engine::LoadScene(std::string_view name) { return LoadSceneAsync(name) != nullptr; }

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::Error("LoadScene: no scene at build index " + std::to_string(buildIndex));
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    if (pendingLoad_) pendingLoad_->op->isDone = true;  // a later request replaces an earlier one
    pendingLoad_ = PendingLoad{buildIndex, op};
    return op;
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(std::string_view name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("LoadScene: no scene named " + std::string(name) + " in the build list");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

bool Engine::LoadSceneNow(int buildIndex, std::string& error) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        error = "no scene at build index " + std::to_string(buildIndex);
        return false;
    }
    if (!sceneSource_) {
        error = "no scene source";
        return false;
    }
    const Template* proto = sceneSource_->LoadScenePrototype(buildList_[buildIndex].path, error);
    if (!proto) {
        lastSceneError_ = error;
        return false;
    }
    ReplaceActiveScene(proto, buildIndex);
    return true;
}

void Engine::ReplaceActiveScene(const Template* proto, int buildIndex) {
    // The old scene ends: every object gets its disable and destroy steps, then goes.
    std::vector<Handle<Object>> roots;
    for (auto& r : active_->roots()) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (Object* o = r.get()) DestroyNow(*o);
    RunDestruction();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnSceneUnloaded();

    active_ = std::make_unique<Scene>(buildList_[buildIndex].name, buildIndex);
    updateListStale_ = true;
    // Copy every root first, then run creation depth-first in file order.
    std::vector<Handle<Object>> made;
    {
        detail::CloneMap map;
        std::vector<std::pair<Component*, const TypeInfo*>> comps;
        std::vector<std::unique_ptr<Object>> copies;
        for (auto& ch : proto->root->children()) copies.push_back(detail::CloneTree(*ch, map, comps));
        for (auto& [c, type] : comps)
            for (const FieldInfo& f : type->fields)
                if (f.remap) f.remap(BasePointer(c), map);
        for (auto& c : copies) made.emplace_back(active_->AddRoot(std::move(c)));
    }
    for (auto& h : made)
        if (Object* o = h.get()) CreateSubtree(*o);
}

void Engine::RunPendingLoad() {
    if (!pendingLoad_) return;
    PendingLoad load = std::move(*pendingLoad_);
    pendingLoad_.reset();
    if (!load.op->allowSceneActivation) {
        load.op->progress = SceneLoadOperation::kReadyToActivate;
        pendingLoad_ = std::move(load);  // waits for activation
    } else {
        std::string error;
        const Template* proto =
            sceneSource_ ? sceneSource_->LoadScenePrototype(buildList_[load.buildIndex].path, error) : nullptr;
        if (!proto) {
            lastSceneError_ = error.empty() ? "no scene source" : error;
            Log::Error(lastSceneError_);
            load.op->failed = true;
            load.op->isDone = true;
        } else {
            ReplaceActiveScene(proto, load.buildIndex);
            load.op->progress = 1.0f;
            load.op->isDone = true;
        }
    }
}

void DontDestroyOnLoad(Object* o) { Engine::Current().DontDestroyOnLoad(o); }

}  // namespace engine
