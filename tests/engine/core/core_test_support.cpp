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


std::unique_ptr<engine::Template> MakeTemplate(const std::string& name) {
    auto t = std::make_unique<engine::Template>();
    t->root = std::make_unique<engine::Object>(name);
    return t;
}

engine::Object* AddChild(engine::Object& parent, const std::string& name) {
    return parent.AdoptChild(std::make_unique<engine::Object>(name));
}

}  // namespace coretest
