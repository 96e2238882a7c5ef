// The JSON Schemas made from the type registry: defaults, enumerations and links come from
// the registered types, so a type or field added later shows up without more code.
#include <gtest/gtest.h>

#include <map>

#include "app/host.h"
#include "engine/assets/json_schema.h"
#include "tests/app/run_cutboard.h"

namespace {

std::map<std::string, engine::Json> Schemas() {
    app::RegisterAllTypes();
    std::map<std::string, engine::Json> m;
    for (auto& f : engine::MakeDataSchemas()) m[f.path] = f.schema;
    return m;
}

TEST(DataSchema, FieldsCarryTypesDefaultsEnumsAndLinks) {
    auto s = Schemas();
    ASSERT_TRUE(s.count("assets/GameConfig.schema.json"));
    const auto& config = s["assets/GameConfig.schema.json"];
    EXPECT_EQ(config["$schema"], "https://json-schema.org/draft/2020-12/schema");
    const auto& p = config["properties"];
    EXPECT_EQ(p["speed"]["type"], "number");
    EXPECT_FLOAT_EQ(p["speed"]["default"].get<float>(), 0.6f);
    EXPECT_EQ(p["HP"]["default"], 2);
    EXPECT_EQ(p["holdTrackUntilFirstPress"]["type"], "boolean");
    EXPECT_EQ(p["holdTrackUntilFirstPress"]["default"], false);
    EXPECT_EQ(p["scoreForX"]["default"], engine::Json::array({100, 300, 500, 800}));
    EXPECT_EQ(p["scoreForX"]["items"]["type"], "integer");
    EXPECT_EQ(p["levelContainerAsset"]["x-link"], "LevelContainer");
    EXPECT_EQ(config["properties"]["type"]["const"], "GameConfig");
    EXPECT_FALSE(config["additionalProperties"].get<bool>());
    EXPECT_EQ(config["x-menu"], "Data/GameConfig");

    const auto& level = s["components/Level.schema.json"]["properties"];
    EXPECT_EQ(level["firstPlateToSpawn"]["default"], 6);
    EXPECT_EQ(level["spawnTool"]["default"], true);
    EXPECT_EQ(level["objects"]["items"]["type"], "string");
    EXPECT_EQ(level["enabled"]["type"], "boolean");

    const auto& camera = s["components/Camera.schema.json"]["properties"];
    EXPECT_EQ(camera["renderType"]["enum"], engine::Json::array({"Base", "Overlay"}));
}

TEST(DataSchema, EveryRegisteredTypeHasAFileAndTheDispatchNamesOnlyConcreteOnes) {
    auto s = Schemas();
    for (const engine::TypeInfo* t : engine::TypeRegistry::Global().All()) {
        if (t->kind == engine::TypeInfo::Kind::Component) {
            EXPECT_TRUE(s.count("components/" + t->name + ".schema.json")) << t->name;
        } else if (t->newAsset) {
            EXPECT_TRUE(s.count("assets/" + t->name + ".schema.json")) << t->name;
        }
    }
    const auto names = s["template.schema.json"]["properties"]["components"]["items"]["properties"]["type"]["enum"];
    EXPECT_NE(std::find(names.begin(), names.end(), "Tool"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "ObjectOnPlate"), names.end());  // abstract
    for (const char* f : {"data.schema.json", "asset.schema.json", "scene.schema.json", "build.schema.json"})
        EXPECT_TRUE(s.count(f)) << f;
}

TEST(DataSchema, TheCommandWritesTheFiles) {
    testing_app::TempDir dir;
    const auto r = testing_app::RunCutboard({"schema", "--out", dir.str() + "/s"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto doc = engine::Json::parse(testing_app::ReadFile(dir.path() / "s/components/Tool.schema.json"));
    EXPECT_EQ(doc["title"], "Tool");
    EXPECT_EQ(testing_app::RunCutboard({"schema", "--bogus"}).exitCode, 2);
}

}  // namespace
