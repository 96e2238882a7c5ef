#pragma once
// Small registered component types, a journal they write to, and a fixture that owns an
// engine. Every test in this folder uses them to see which lifecycle steps ran, in what order.
#include "support/code_scenes.h"
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace coretest {

// Lines written by the test components, in the order the engine called them.
std::vector<std::string>& Journal();
inline void Note(std::string line) { Journal().push_back(std::move(line)); }
// The journal so far, cleared.
std::vector<std::string> TakeJournal();

// Writes every lifecycle step as "label.Step".
class Recorder : public engine::Component {
public:
    explicit Recorder(std::string l = {}) : label(std::move(l)) {}
    std::string label;
    static void Reflect(engine::TypeBuilder<Recorder>& b) { b.Field("label", &Recorder::label); }

protected:
    void OnCreate() override { Note(label + ".Create"); }
    void OnEnable() override { Note(label + ".Enable"); }
    void OnStart() override { Note(label + ".Start"); }
    void OnUpdate() override { Note(label + ".Update"); }
    void OnDisable() override { Note(label + ".Disable"); }
    void OnDestroy() override { Note(label + ".Destroy"); }
    void OnQuit() override { Note(label + ".Quit"); }
};

// Fields of every kind that Instantiate copies or remaps.
class Linker : public engine::Component {
public:
    int number = 0;
    std::string text;
    engine::Handle<engine::Object> target;
    engine::Handle<Linker> peer;
    std::vector<engine::Handle<engine::Object>> targets;
    int notRegistered = 0;  // not declared to the registry: never copied

    static void Reflect(engine::TypeBuilder<Linker>& b) {
        b.Field("number", &Linker::number)
            .Field("text", &Linker::text)
            .Field("target", &Linker::target)
            .Field("peer", &Linker::peer)
            .Field("targets", &Linker::targets);
    }

protected:
    // Shows whether links were already pointing into the copy when creation ran.
    void OnCreate() override {
        Note(text + ".Create target=" + (!target ? std::string("none") : target->IsPrototype() ? "prototype" : "live"));
    }
};

// A type nobody registered: Instantiate can't copy it.
class Unregistered : public engine::Component {};

// Registers the types above once; safe to call from every fixture.
void RegisterTestTypes();

using FakeScenes = testsupport::CodeScenes;

// A template whose root is a new object named `name`.
std::unique_ptr<engine::Template> MakeTemplate(const std::string& name);
// Adds a child named `name` to a detached (prototype) object.
engine::Object* AddChild(engine::Object& parent, const std::string& name);

// One engine per test, a clean journal and the test types registered.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        RegisterTestTypes();
        Journal().clear();
    }
    ~EngineTest() override { Journal().clear(); }

    // Runs `n` frames of `dt` seconds.
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }

    engine::Engine engine;
};

}  // namespace coretest
