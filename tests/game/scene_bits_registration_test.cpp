// Scene data names these components and their editor fields by the names below; runtime state
// (the camera's floor speed and target, the buoyancy growth, the links taken from the
// bootstrap) stays out of the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/core/register_game_types.h"

namespace {

struct Registered {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> methods;
};

// Names the case by its type, so test names stay the same from run to run.
void PrintTo(const Registered& r, std::ostream* os) { *os << r.type; }

class SceneBitsRegistration : public ::testing::TestWithParam<Registered> {};

}  // namespace

TEST_P(SceneBitsRegistration, HasExactlyItsEditorFieldsAndDataCallableMethods) {
    RegisterGameTypes();
    const Registered& r = GetParam();
    const engine::TypeInfo* type = engine::TypeRegistry::Global().Find(r.type);
    ASSERT_NE(type, nullptr) << r.type;
    EXPECT_EQ(type->kind, engine::TypeInfo::Kind::Component);
    ASSERT_TRUE(type->newComponent);
    EXPECT_TRUE(type->isComponent(type->newComponent().get()));

    std::vector<std::string> fields;
    for (const engine::FieldInfo& f : type->fields) fields.push_back(f.name);
    EXPECT_EQ(fields, r.fields);
    std::vector<std::string> methods;
    for (const auto& [name, fn] : type->methods) methods.push_back(name);
    EXPECT_EQ(methods, r.methods);
}

INSTANTIATE_TEST_SUITE_P(
    Types, SceneBitsRegistration,
    ::testing::Values(Registered{"InputController", {}, {"OnTapDown"}},
                      Registered{"CameraMovement", {"speed", "speedDeceleration", "zStartOffset"}, {}},
                      Registered{"Finish", {"particles"}, {}},
                      Registered{"BGGradient", {}, {}},
                      Registered{"ForceField", {"_force"}, {}},
                      Registered{"BuoyancyFIeld", {"_buoyancyForce"}, {}},
                      Registered{"SDKInit", {}, {}}),
    [](const auto& info) { return std::string(info.param.type); });
