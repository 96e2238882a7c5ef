// Rigid bodies: gravity, forces in their four modes, contacts, kinematic motion.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "physics_test_support.h"

using engine::BoxCollider;
using engine::ForceMode;
using engine::Object;
using engine::RigidBody;
using engine::Vec3;

namespace physicstest {
namespace {

using BodyTest = PhysicsTest;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A dynamic body at `position` with a small sphere, gravity as asked.
RigidBody* MakeBall(engine::Engine& engine, Vec3 position, float mass = 1.0f, bool gravity = true) {
    Object* o = engine.CreateObject("Ball");
    o->transform().localPosition = position;
    auto* rb = o->AddComponent<RigidBody>();
    rb->mass = mass;
    rb->useGravity = gravity;
    o->AddComponent<engine::SphereCollider>()->radius = 0.25f;
    return rb;
}

TEST_F(BodyTest, ABodyFallsUnderGravityAtTheFixedStep) {
    RigidBody* rb = MakeBall(engine, Vec3(0, 10, 0));
    const int n = 25;
    Steps(n);
    EXPECT_EQ(physics.stepCount(), n);
    const float g = 9.81f, dt = kStep;
    ExpectNear(rb->velocity, Vec3(0, -g * n * dt, 0), 1e-4f);
    // Velocity first, then position, each step.
    EXPECT_NEAR(rb->transform().localPosition.y, 10.0f - g * dt * dt * n * (n + 1) / 2.0f, 1e-4f);
}

TEST_F(BodyTest, GravityIsAWorldSettingAndABodyMayIgnoreIt) {
    physics.SetGravity(Vec3(2, 0, 0));
    EXPECT_EQ(engine::Physics::gravity(), Vec3(2, 0, 0));
    RigidBody* pulled = MakeBall(engine, Vec3(0, 0, 0));
    RigidBody* floating = MakeBall(engine, Vec3(0, 5, 0), 1.0f, false);
    Steps(10);
    ExpectNear(pulled->velocity, Vec3(2 * 10 * kStep, 0, 0), 1e-5f);
    ExpectNear(floating->velocity, Vec3(0), 0);
    ExpectNear(floating->transform().localPosition, Vec3(0, 5, 0), 0);
}

TEST_F(BodyTest, ForceModesChangeTheVelocityOverOneStep) {
    struct Case {
        const char* name;
        ForceMode mode;
        Vec3 value;
        float mass;
        Vec3 change;  // of velocity over the step
    };
    const Case cases[] = {
        {"force scales with the step and the mass", ForceMode::Force, Vec3(4, 0, 0), 2, Vec3(4.0f / 2 * kStep, 0, 0)},
        {"acceleration scales with the step only", ForceMode::Acceleration, Vec3(0, 44.26f, 0), 5,
         Vec3(0, 44.26f * kStep, 0)},
        {"acceleration, another mass", ForceMode::Acceleration, Vec3(0, 44.26f, 0), 0.5f, Vec3(0, 44.26f * kStep, 0)},
        {"impulse scales with the mass only", ForceMode::Impulse, Vec3(1, 0, -2), 2, Vec3(0.5f, 0, -1)},
        {"velocity change is taken as it is", ForceMode::VelocityChange, Vec3(0, 0, 3), 7, Vec3(0, 0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody* rb = MakeBall(engine, Vec3(0), c.mass, false);
        rb->velocity = Vec3(1, 1, 1);
        Steps(1);
        rb->AddForce(c.value, c.mode);
        rb->AddForce(c.value, c.mode);  // added up
        EXPECT_EQ(rb->velocity, Vec3(1, 1, 1)) << "applied by the next step, not before";
        Steps(1);
        ExpectNear(rb->velocity, Vec3(1, 1, 1) + 2.0f * c.change, 1e-5f);
        const Vec3 after = rb->velocity;
        Steps(1);
        EXPECT_EQ(rb->velocity, after) << "forgotten after the step";
        engine::Destroy(&rb->object());
        Steps(1);
    }
}

// The lift of a buoyancy field: e^t · (lift − g.y), with t growing by Δ/3 before each push.
TEST_F(BodyTest, AnAccelerationOfOneStepGivesTheBuoyancyNumbersExactly) {
    const float g = -9.81f;
    const float first = std::exp(1.5f + kStep / 3.0f) * (0.0f - g);
    const float afterLeaving = std::exp(0.1f + kStep / 3.0f) * (0.0f - g);
    EXPECT_NEAR(first, 44.26f, 0.005f);
    EXPECT_NEAR(afterLeaving, 10.91f, 0.005f);
    for (const float a : {first, afterLeaving}) {
        for (const bool gravity : {false, true}) {
            SCOPED_TRACE(std::string(gravity ? "with" : "without") + " gravity, a = " + std::to_string(a));
            RigidBody* rb = MakeBall(engine, Vec3(0), 3.0f, gravity);
            Steps(1);
            const float before = rb->velocity.y;
            rb->AddForce(Vec3(0, a, 0), ForceMode::Acceleration);
            Steps(1);
            const float expected = before + (a + (gravity ? g : 0.0f)) * kStep;
            EXPECT_FLOAT_EQ(rb->velocity.y, expected);
            engine::Destroy(&rb->object());
            Steps(1);
        }
    }
}

// A field that lifts the bodies inside it the way a buoyancy field does, through the trigger
// callbacks alone: e^t · (lift − g.y) upwards, t growing by Δ/3 per body and step inside,
// and dropping to 0.1 when a body leaves.
class Lift : public engine::Component {
public:
    float time = 1.5f;
    std::vector<float> pushes;
    void OnTriggerEnter(engine::Collider& other) override { Push(other); }
    void OnTriggerStay(engine::Collider& other) override { Push(other); }
    void OnTriggerExit(engine::Collider&) override { time = 0.1f; }

private:
    void Push(engine::Collider& other) {
        time += engine::Time::deltaTime() / 3.0f;
        const float a = std::exp(time) * (0.0f - engine::Physics::gravity().y);
        pushes.push_back(a);
        other.attachedRigidbody()->AddForce(Vec3(0, a, 0), ForceMode::Acceleration);
    }
};

TEST_F(BodyTest, AFieldDrivenByTriggerCallbacksLiftsByTheStatedNumbers) {
    Lift* lift = AddBox("Field", Vec3(0), Vec3(4), true)->object().AddComponent<Lift>();
    RigidBody* first = MakeBall(engine, Vec3(0));
    Steps(1);  // enters: the push waits for the next step
    ASSERT_EQ(lift->pushes.size(), 1u);
    EXPECT_NEAR(lift->pushes[0], 44.26f, 0.005f);
    const float before = first->velocity.y;
    Steps(1);
    EXPECT_FLOAT_EQ(first->velocity.y, before + (lift->pushes[0] - 9.81f) * kStep);

    // It leaves; the next body to enter starts from the low value.
    first->transform().localPosition = Vec3(10, 0, 0);
    first->useGravity = false;
    Steps(1);
    EXPECT_FLOAT_EQ(lift->time, 0.1f);
    lift->pushes.clear();
    MakeBall(engine, Vec3(0));
    Steps(1);
    ASSERT_EQ(lift->pushes.size(), 1u);
    EXPECT_NEAR(lift->pushes[0], 10.91f, 0.005f);
}

TEST_F(BodyTest, WrittenVelocityIsWhereTheNextStepStarts) {
    RigidBody* rb = MakeBall(engine, Vec3(0), 1.0f, false);
    rb->velocity = Vec3(0, 0, 5);
    Steps(10);
    ExpectNear(rb->transform().localPosition, Vec3(0, 0, 5 * 10 * kStep), 1e-4f);
    rb->velocity = Vec3(0, rb->velocity.y, 0);  // keeps only the vertical part
    Steps(1);
    ExpectNear(rb->velocity, Vec3(0), 0);
}

TEST_F(BodyTest, DragTakesItsShareOfTheVelocityEachStep) {
    RigidBody* rb = MakeBall(engine, Vec3(0), 1.0f, false);
    rb->drag = 5;
    rb->velocity = Vec3(10, 0, 0);
    Steps(1);
    EXPECT_NEAR(rb->velocity.x, 10 * (1 - 5 * kStep), 1e-5f);
}

TEST_F(BodyTest, ADynamicBodyRestsOnASolidCollider) {
    AddBox("Floor", Vec3(0, 0, 0), Vec3(10, 1, 10), false);  // top at y = 0.5
    Object* crate = engine.CreateObject("Crate");
    crate->transform().localPosition = Vec3(0, 2, 0);
    crate->AddComponent<RigidBody>();
    crate->AddComponent<engine::BoxCollider>();
    Steps(150);
    EXPECT_NEAR(crate->transform().localPosition.y, 1.0f, 0.05f);
    EXPECT_NEAR(crate->GetComponent<RigidBody>()->velocity.y, 0.0f, 0.05f);
    // A trigger in its way does not hold it up.
    Object* ball = engine.CreateObject("Ball");
    ball->transform().localPosition = Vec3(3, 2, 0);
    ball->AddComponent<RigidBody>();
    ball->AddComponent<engine::SphereCollider>();
    AddBox("Mist", Vec3(3, 1.5f, 0), Vec3(2, 0.5f, 2), true);
    Steps(100);
    EXPECT_NEAR(ball->transform().localPosition.y, 1.0f, 0.05f);
}

TEST_F(BodyTest, AKinematicBodyFollowsItsTransformIgnoresForcesAndReportsItsVelocity) {
    BoxCollider* knife = AddBox("Knife", Vec3(0), Vec3(0.5f), true, physicstest::Body::Kinematic);
    RigidBody* rb = knife->object().GetComponent<RigidBody>();
    rb->useGravity = true;
    for (int k = 1; k <= 5; ++k) {
        rb->AddForce(Vec3(0, 100, 0), ForceMode::VelocityChange);
        knife->transform().localPosition = Vec3(0.1f * static_cast<float>(k), 0, 0);
        Steps(1);
        EXPECT_FLOAT_EQ(knife->transform().localPosition.y, 0.0f);
    }
    ExpectNear(rb->velocity, Vec3(0.1f / kStep, 0, 0), 1e-3f);
}

TEST_F(BodyTest, AKinematicBodyPushesADynamicOne) {
    BoxCollider* pusher = AddBox("Pusher", Vec3(-1.2f, 0, 0), Vec3(1), false, physicstest::Body::Kinematic);
    RigidBody* ball = MakeBall(engine, Vec3(0, 0, 0), 1.0f, false);
    for (int k = 0; k < 50; ++k) {
        pusher->transform().localPosition.x += 0.05f;
        Steps(1);
    }
    EXPECT_GT(ball->transform().localPosition.x, pusher->transform().localPosition.x + 0.5f);
}

TEST_F(BodyTest, BadValuesAreReportedAndNeverBreakTheStep) {
    engine::LogCapture log;
    RigidBody* rb = MakeBall(engine, Vec3(0), -1.0f, false);
    Steps(3);
    EXPECT_EQ(log.Count("RigidBody on '/Ball': mass must be greater than 0, got -1; using 1e-07"), 1);
    rb->mass = 2;
    rb->AddForce(Vec3(NAN, 0, 0), ForceMode::Impulse);
    EXPECT_EQ(log.Count("RigidBody.AddForce on '/Ball': the vector must be finite"), 1);
    rb->velocity = Vec3(INFINITY, 0, 0);
    Steps(1);
    EXPECT_EQ(log.Count("RigidBody on '/Ball': velocity is not finite; using 0"), 1);
    ExpectNear(rb->velocity, Vec3(0), 0);
}

}  // namespace
}  // namespace physicstest
