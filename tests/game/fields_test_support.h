#pragma once
// A fixture for the physics fields: an engine with a physics world, one frame per physics
// step, trigger volumes without a body and small dynamic bodies, and editor fields set the
// way scene data sets them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "game/core/register_game_types.h"

namespace fieldstest {

class NoLinks final : public engine::LoadContext {
public:
    engine::Object* FindObject(std::string_view) override { return nullptr; }
    const engine::Asset* LoadAsset(std::string_view path, std::type_index) override {
        throw engine::FieldError("no assets in this test: " + std::string(path));
    }
};

class FieldsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    FieldsTest() { RegisterGameTypes(); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }

    // A trigger box of `size` at `position` carrying the field component T.
    template <class T>
    T& AddField(engine::Vec3 position, engine::Vec3 size) {
        engine::Object* o = engine.CreateObject("Field");
        o->transform().localPosition = position;
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return *o->AddComponent<T>();
    }

    // A dynamic body with a small solid sphere.
    engine::RigidBody& AddBody(const std::string& name, engine::Vec3 position, float mass, bool useGravity,
                               engine::Vec3 velocity = engine::Vec3(0.0f)) {
        engine::Object* o = engine.CreateObject(name);
        o->transform().localPosition = position;
        auto* body = o->AddComponent<engine::RigidBody>();
        body->mass = mass;
        body->useGravity = useGravity;
        body->angularDrag = 0.0f;
        body->velocity = velocity;
        o->AddComponent<engine::SphereCollider>()->radius = 0.1f;
        return *body;
    }

    // How many error lines contain `part`.
    static int Errors(const engine::LogCapture& log, std::string_view part) {
        int n = 0;
        for (const engine::LogLine& line : log.Lines())
            if (line.level == engine::LogLevel::Error && line.text.find(part) != std::string::npos) ++n;
        return n;
    }

    // Sets an editor field through the type registry, as a scene file would.
    static void SetField(engine::Component& c, const char* field, const engine::Json& value) {
        const engine::TypeInfo* type = c.Type();
        const engine::FieldInfo* f = type ? type->FindField(field) : nullptr;
        if (!f) throw std::logic_error(std::string("no editor field ") + field);
        NoLinks links;
        f->read(engine::BasePointer(&c), value, links);
    }

    engine::Engine engine;
    engine::PhysicsWorld physics;
};

}  // namespace fieldstest
