#include "core_test_support.h"

namespace coretest {

std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

std::vector<std::string> TakeJournal() {
    std::vector<std::string> out;
    out.swap(Journal());
    return out;
}

void RegisterTestTypes() {
    static const bool once = [] {
        auto& r = engine::TypeRegistry::Global();
        r.Component<Recorder>("CoreTest.Recorder");
        r.Component<Linker>("CoreTest.Linker");
        return true;
    }();
    (void)once;
}

engine::Object& FakeScenes::Add(const std::string& path) {
    auto t = std::make_unique<engine::Template>();
    t->path = path;
    t->root = std::make_unique<engine::Object>("SceneRoot");
    engine::Object& root = *t->root;
    scenes_[path] = std::move(t);
    return root;
}

const engine::Template* FakeScenes::LoadScenePrototype(const std::string& path, std::string& error) {
    ++loads;
    auto it = scenes_.find(path);
    if (it == scenes_.end()) {
        error = path + ": no such file";
        return nullptr;
    }
    return it->second.get();
}

std::unique_ptr<engine::Template> MakeTemplate(const std::string& name) {
    auto t = std::make_unique<engine::Template>();
    t->root = std::make_unique<engine::Object>(name);
    return t;
}

engine::Object* AddChild(engine::Object& parent, const std::string& name) {
    return parent.AdoptChild(std::make_unique<engine::Object>(name));
}

}  // namespace coretest
