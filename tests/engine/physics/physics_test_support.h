#pragma once
// A fixture with an engine and a physics world, objects with colliders made in one line, and a
// component that writes every trigger notification it receives to a journal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace physicstest {

using Lines = std::vector<std::string>;

// Writes "<object> Enter <other object>" (Stay, Exit) for each notification, and records the
// step length it read. `onEnter` etc. run after the line is written.
class Probe : public engine::Component {
public:
    explicit Probe(Lines* j) : journal(j) {}
    Lines* journal;
    std::string label;  // written instead of the object's name when set
    std::vector<float> deltaTimes;
    std::function<void(engine::Collider&)> onEnter, onStay, onExit;

    void OnTriggerEnter(engine::Collider& other) override { Note("Enter", other, onEnter); }
    void OnTriggerStay(engine::Collider& other) override { Note("Stay", other, onStay); }
    void OnTriggerExit(engine::Collider& other) override { Note("Exit", other, onExit); }

private:
    void Note(const char* what, engine::Collider& other, const std::function<void(engine::Collider&)>& then) {
        journal->push_back((label.empty() ? object().name : label) + " " + what + " " + other.object().name);
        deltaTimes.push_back(engine::Time::deltaTime());
        if (then) then(other);
    }
};

enum class Body { None, Kinematic, Dynamic };

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    // One frame per physics step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }
    Lines Take() {
        Lines out;
        out.swap(journal);
        return out;
    }

    // An object at `position` with a box collider (and a rigid body when asked).
    engine::BoxCollider* AddBox(const std::string& name, engine::Vec3 position, engine::Vec3 size, bool trigger,
                                Body body = Body::None, engine::Transform* parent = nullptr) {
        engine::Object* o = engine.CreateObject(name, parent);
        o->transform().localPosition = position;
        if (body != Body::None) {
            auto* rb = o->AddComponent<engine::RigidBody>();
            rb->isKinematic = body == Body::Kinematic;
            rb->useGravity = false;
        }
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return box;
    }
    Probe* AddProbe(engine::Object& o) { return o.AddComponent<Probe>(&journal); }

    Lines journal;
    engine::Engine engine;
    engine::PhysicsWorld physics;
};

}  // namespace physicstest
