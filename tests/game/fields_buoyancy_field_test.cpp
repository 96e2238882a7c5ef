// The buoyancy field: a lift along world up of e^_time × (_buoyancyForce − g.y), where the
// shared _time starts at 1.5, grows by Δ/3 per body and step inside and drops to 0.1 when a
// body leaves; a leaving body keeps a third of its velocity. Measured as velocity changes
// over real physics steps: a lift added in a step's notification acts in the next step.
#include <gtest/gtest.h>

#include <cmath>

#include "fields_test_support.h"
#include "game/physics/buoyancy_field.h"

using engine::Vec3;
using fieldstest::FieldsTest;

namespace {

class Buoyancy : public FieldsTest {
protected:
    BuoyancyFIeld& AddBuoyancy() { return AddField<BuoyancyFIeld>(Vec3(0.0f), Vec3(10.0f)); }
    // The vertical velocity change of `body` over the next step, per second.
    float NextStepAcceleration(const engine::RigidBody& body) {
        const float before = body.velocity.y;
        Steps(1);
        return (body.velocity.y - before) / kStep;
    }
};

struct FirstStepCase {
    const char* name;
    float gravityY;
    float buoyancyForce;
    bool useGravity;
    float lift;  // e^(1.5 + Δ/3) × (_buoyancyForce − g.y)
};
// Cases print as their names, so test names stay the same from run to run.
void PrintTo(const FirstStepCase& c, std::ostream* os) { *os << c.name; }

class BuoyancyFirstStep : public Buoyancy, public ::testing::WithParamInterface<FirstStepCase> {};

}  // namespace

// What a velocity shows is the lift, plus gravity when the body feels it.
TEST_P(BuoyancyFirstStep, TheFirstBodyInAFreshFieldIsLiftedByTheStrengthOfGravityTimesE1Point5) {
    const FirstStepCase& c = GetParam();
    engine::Physics::SetGravity(Vec3(0.0f, c.gravityY, 0.0f));
    SetField(AddBuoyancy(), "_buoyancyForce", c.buoyancyForce);
    engine::RigidBody& body = AddBody("Body", Vec3(0.0f), 5.0f, c.useGravity);  // the lift ignores mass
    const float felt = c.useGravity ? c.gravityY : 0.0f;
    Steps(1);  // the body enters: the lift is added for the next step

    EXPECT_NEAR(NextStepAcceleration(body) - felt, c.lift, 0.005f);
    EXPECT_EQ(body.velocity.x, 0.0f);
    EXPECT_EQ(body.velocity.z, 0.0f);

    // Each later step inside lifts harder by the same factor, e^(Δ/3).
    float previous = NextStepAcceleration(body) - felt;
    for (int i = 0; i < 5; ++i) {
        const float lift = NextStepAcceleration(body) - felt;
        EXPECT_NEAR(lift / previous, std::exp(kStep / 3.0f), 2e-4f);
        previous = lift;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gravity, BuoyancyFirstStep,
    ::testing::Values(FirstStepCase{"DefaultGravityNotFelt", -9.81f, 0.0f, false, 44.2595f},
                      FirstStepCase{"DefaultGravityFelt", -9.81f, 0.0f, true, 44.2595f},
                      FirstStepCase{"WeakGravityAndExtraLift", -4.0f, 2.0f, false, 4.511667f * 6.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Buoyancy, AfterABodyLeftTheNextEnteringBodyStartsAtAbout10Point91) {
    ASSERT_EQ(engine::Physics::gravity(), Vec3(0.0f, -9.81f, 0.0f));
    AddBuoyancy();
    engine::RigidBody& first = AddBody("First", Vec3(0.0f), 1.0f, false);
    Steps(6);
    first.object().transform().localPosition = Vec3(100.0f, 0.0f, 0.0f);
    Steps(1);  // it leaves

    engine::RigidBody& next = AddBody("Next", Vec3(0.0f), 1.0f, false);
    Steps(1);  // it enters
    EXPECT_NEAR(NextStepAcceleration(next), 10.9142f, 0.005f);
}

TEST_F(Buoyancy, ABodyLeavingDropsTheLiftOfTheBodiesStillInside) {
    AddBuoyancy();
    engine::RigidBody& staying = AddBody("Staying", Vec3(-1.0f, 0.0f, 0.0f), 1.0f, false);
    engine::RigidBody& leaving = AddBody("Leaving", Vec3(1.0f, 0.0f, 0.0f), 1.0f, false);
    Steps(6);
    leaving.object().transform().localPosition = Vec3(100.0f, 0.0f, 0.0f);
    Steps(1);  // the exit comes first in that step, then the staying body's lift
    EXPECT_NEAR(NextStepAcceleration(staying), 10.9142f, 0.005f);
}

TEST_F(Buoyancy, TwoBodiesInsideMakeTheLiftGrowTwiceAsFast) {
    AddBuoyancy();
    engine::RigidBody& a = AddBody("A", Vec3(-1.0f, 0.0f, 0.0f), 1.0f, false);
    engine::RigidBody& b = AddBody("B", Vec3(1.0f, 0.0f, 0.0f), 1.0f, false);
    Steps(1);  // both enter: _time grows by Δ/3 for each
    const float va = a.velocity.y, vb = b.velocity.y;
    Steps(1);
    const float liftA = (a.velocity.y - va) / kStep, liftB = (b.velocity.y - vb) / kStep;
    EXPECT_NEAR(liftA, 44.2595f, 0.005f);
    EXPECT_NEAR(liftB / liftA, std::exp(kStep / 3.0f), 2e-4f);
    const float va2 = a.velocity.y;
    Steps(1);
    EXPECT_NEAR((a.velocity.y - va2) / kStep / liftA, std::exp(2.0f * kStep / 3.0f), 2e-4f);
}

TEST_F(Buoyancy, ALeavingBodyKeepsAThirdOfItsVelocity) {
    BuoyancyFIeld& field = AddField<BuoyancyFIeld>(Vec3(0.0f), Vec3(1.0f));
    SetField(field, "_buoyancyForce", -9.81);  // cancels gravity: no lift at all
    const Vec3 v(6.0f, 0.3f, -0.6f);
    engine::RigidBody& body = AddBody("Body", Vec3(-1.0f, 0.0f, 0.0f), 2.0f, false, v);

    // Unchanged until the step in which it leaves, about 1.7 units further on.
    int steps = 0;
    while (steps < 40 && body.velocity.x == v.x) {
        Steps(1);
        ++steps;
    }
    EXPECT_GE(steps, 14);
    EXPECT_LT(steps, 40);
    EXPECT_NEAR(body.velocity.x, v.x / 3.0f, 1e-5f);
    EXPECT_NEAR(body.velocity.y, v.y / 3.0f, 1e-5f);
    EXPECT_NEAR(body.velocity.z, v.z / 3.0f, 1e-5f);
    EXPECT_GT(body.object().transform().position().x, 0.5f);
    const Vec3 after = body.velocity;
    Steps(5);
    EXPECT_EQ(body.velocity, after) << "once outside nothing acts on it";
}

TEST_F(Buoyancy, AColliderWithoutABodyIsReportedOnce) {
    // The field needs a body of its own to notice a collider that has none.
    BuoyancyFIeld& field = AddBuoyancy();
    field.object().AddComponent<engine::RigidBody>()->isKinematic = true;
    engine::LogCapture log;
    engine.CreateObject("Loose")->AddComponent<engine::SphereCollider>();
    Steps(5);
    EXPECT_EQ(Errors(log, "no rigid body"), 1);
}
