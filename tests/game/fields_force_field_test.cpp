// The force field: on entry and every step inside, a body's horizontal velocity is cancelled
// and it gets the impulse (field − body, horizontal part) × _force × Δ; its vertical motion
// is left alone. An impulse added in a step's notification acts in the next step, so it shows
// as that step's horizontal displacement.
#include <gtest/gtest.h>

#include <cmath>

#include "fields_test_support.h"
#include "game/physics/force_field.h"

using engine::Vec3;
using fieldstest::FieldsTest;

namespace {

const Vec3 kCentre(3.0f, 0.0f, -2.0f);
constexpr float kForce = 50.0f;
constexpr float kMass = 2.0f;

struct EntryCase {
    const char* name;
    Vec3 offset;  // horizontal offset from the centre line where the body enters
};
// Cases print as their names, so test names stay the same from run to run.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

using ForceFieldTest = FieldsTest;

class ForceFieldEntry : public FieldsTest, public ::testing::WithParamInterface<EntryCase> {};

}  // namespace

// The body comes in from above on a slant. A pair is tested at the poses a step starts from,
// and the notification sees where the step has left the body: the trajectory is timed so that
// this is the entry point, 0.05 below the field's top face. Horizontal velocity it brings is
// cancelled at once, and only an entry off the centre line is pushed towards it.
TEST_P(ForceFieldEntry, CancelsHorizontalVelocityAndPushesTowardsTheCentreLine) {
    const EntryCase& c = GetParam();
    SetField(AddField<ForceField>(kCentre, Vec3(4.0f, 1.0f, 4.0f)), "_force", kForce);

    const Vec3 velocity(4.0f, -5.0f, -2.0f);  // 0.1 down per step
    const Vec3 entry = kCentre + c.offset + Vec3(0.0f, 0.45f, 0.0f);
    constexpr int kStepsToEntry = 11;  // the step starting 0.05 into the top face (sphere radius 0.1)
    engine::RigidBody& body =
        AddBody("Body", entry - velocity * (kStep * kStepsToEntry), kMass, false, velocity);

    Steps(kStepsToEntry - 1);
    ASSERT_EQ(body.velocity, velocity) << "not in the field yet";
    Steps(1);
    const Vec3 atEntry = body.object().transform().position();
    EXPECT_NEAR(atEntry.x, entry.x, 1e-4f);
    EXPECT_NEAR(atEntry.z, entry.z, 1e-4f);
    EXPECT_EQ(body.velocity.x, 0.0f);
    EXPECT_EQ(body.velocity.z, 0.0f);
    EXPECT_EQ(body.velocity.y, velocity.y);

    Steps(1);
    const Vec3 moved = body.object().transform().position() - atEntry;
    const Vec3 d = kCentre - atEntry;
    const Vec3 expected = Vec3(d.x, 0.0f, d.z) * (kForce * kStep / kMass) * kStep;  // impulse / mass × Δ
    EXPECT_NEAR(moved.x, expected.x, 1e-6f);
    EXPECT_NEAR(moved.z, expected.z, 1e-6f);
    EXPECT_NEAR(moved.y, velocity.y * kStep, 1e-5f);
    if (c.offset == Vec3(0.0f)) {
        EXPECT_LT(std::abs(moved.x) + std::abs(moved.z), 1e-6f) << "no impulse on the centre line";
    } else {
        EXPECT_GT(std::abs(moved.x) + std::abs(moved.z), 1e-3f);
    }
    EXPECT_EQ(body.velocity.x, 0.0f);
    EXPECT_EQ(body.velocity.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Entries, ForceFieldEntry,
                         ::testing::Values(EntryCase{"OnTheCentreLine", Vec3(0.0f)},
                                           EntryCase{"OffTheLine", Vec3(1.0f, 0.0f, -0.5f)},
                                           EntryCase{"OnTheOtherSide", Vec3(-1.5f, 0.0f, 1.2f)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForceFieldTest, ABodyOnTheCentreLineGetsNoImpulse) {
    SetField(AddField<ForceField>(kCentre, Vec3(4.0f)), "_force", kForce);
    engine::RigidBody& body = AddBody("Body", kCentre + Vec3(0.0f, 1.0f, 0.0f), kMass, false, Vec3(0.0f, -0.5f, 0.0f));
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        const Vec3 p = body.object().transform().position();
        EXPECT_EQ(p.x, kCentre.x);
        EXPECT_EQ(p.z, kCentre.z);
        EXPECT_EQ(body.velocity, Vec3(0.0f, -0.5f, 0.0f));
    }
}

TEST_F(ForceFieldTest, ABodyFallingThroughKeepsItsVerticalSpeed) {
    SetField(AddField<ForceField>(Vec3(0.0f), Vec3(4.0f, 2.0f, 4.0f)), "_force", kForce);
    engine::RigidBody& body = AddBody("Body", Vec3(1.2f, 1.5f, -0.8f), kMass, true, Vec3(0.0f, -2.0f, 0.0f));
    const float g = engine::Physics::gravity().y;

    bool pulled = false;
    for (int i = 0; i < 60; ++i) {
        const float before = body.velocity.y;
        Steps(1);
        EXPECT_NEAR(body.velocity.y, before + g * kStep, 1e-4f) << "step " << i;
        const Vec3 p = body.object().transform().position();
        if (std::abs(p.x) < 1.2f - 1e-3f) pulled = true;
    }
    EXPECT_TRUE(pulled) << "the field acted on the body";
    EXPECT_LT(body.object().transform().position().y, -1.1f) << "it fell through";
}

TEST_F(ForceFieldTest, AColliderWithoutABodyIsReportedOnce) {
    ForceField& field = AddField<ForceField>(Vec3(0.0f), Vec3(4.0f));
    field.object().AddComponent<engine::RigidBody>()->isKinematic = true;
    engine::LogCapture log;
    engine.CreateObject("Loose")->AddComponent<engine::SphereCollider>();
    Steps(5);
    EXPECT_EQ(Errors(log, "no rigid body"), 1);
}
