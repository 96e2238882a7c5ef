#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/render/render_test_support.h"
#include "engine/render/render_types.h"

using namespace engine;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

TEST(Material, MainColourAnswersToBothNames) {
    Material m;
    EXPECT_EQ(m.color(), Color::White());
    m.SetColor("_BaseColor", kRed);
    EXPECT_EQ(m.color(), kRed);
    EXPECT_EQ(m.GetColor("_Color"), kRed);
    m.SetColor(kBlue);
    EXPECT_EQ(m.GetColor("_BaseColor"), kBlue);
    // The main colour is not also kept as a named property that could drift apart.
    EXPECT_TRUE(m.colorProperties().empty());
}

TEST(Material, NamedColoursAreAddedOnceAndKeptApart) {
    Material m;
    EXPECT_FALSE(m.HasProperty("_TopColor"));
    EXPECT_EQ(m.GetColor("_TopColor"), Color::Clear());
    m.SetColor("_TopColor", kRed);
    m.SetColor("_BottomColor", kBlue);
    m.SetColor("_TopColor", kBlue);
    ASSERT_EQ(m.colorProperties().size(), 2u);
    EXPECT_EQ(m.GetColor("_TopColor"), kBlue);
    EXPECT_EQ(m.GetColor("_BottomColor"), kBlue);
    EXPECT_EQ(m.color(), Color::White());
}

TEST(Material, ClearingATextureKeepsTheProperty) {
    Texture wood(1, 1, {1, 2, 3, 4});
    Material m;
    m.SetTexture("_BaseMap", &wood);
    EXPECT_EQ(m.GetTexture("_BaseMap"), &wood);
    m.SetTexture("_BaseMap", nullptr);
    EXPECT_EQ(m.GetTexture("_BaseMap"), nullptr);
    EXPECT_TRUE(m.HasProperty("_BaseMap"));
    EXPECT_EQ(m.textureProperties().size(), 1u);
    EXPECT_EQ(m.GetTexture("_Unknown"), nullptr);
}

TEST(Material, ACopyIsAnIndependentInstance) {
    Texture wood(1, 1, {1, 2, 3, 4});
    Material original;
    original.SetColor(kRed);
    original.SetColor("_TopColor", kRed);
    original.SetTexture("_BaseMap", &wood);

    Material copy(original);
    copy.SetColor(kBlue);
    copy.SetColor("_TopColor", kBlue);
    copy.SetTexture("_BaseMap", nullptr);

    EXPECT_EQ(original.color(), kRed);
    EXPECT_EQ(original.GetColor("_TopColor"), kRed);
    EXPECT_EQ(original.GetTexture("_BaseMap"), &wood);
}

class MaterialData : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        type = TypeRegistry::Global().Find("Material");
        ASSERT_NE(type, nullptr);
        wood.path = "art/wood.png";
        ctx.Add(wood.path, &wood);
    }
    // The error's "field: where: what", or "" when the document reads.
    std::string Read(const char* json, Material& m) {
        try {
            render_test::ReadFields(*type, BasePointer(static_cast<Asset*>(&m)), Json::parse(json), ctx);
        } catch (const FieldError& e) {
            return e.where + ": " + e.what();
        }
        return {};
    }

    const TypeInfo* type = nullptr;
    Texture wood{1, 1, {9, 9, 9, 9}};
    render_test::TableLoadContext ctx;
};

TEST_F(MaterialData, ReadsNamedPropertiesFromData) {
    Material m;
    ASSERT_EQ(Read(R"({"shader": "gradient", "color": "#FF0000FF", "renderQueue": 3000, "doubleSided": false,
                       "colors": [{"name": "_TopColor", "value": [0, 0, 1, 1]}],
                       "textures": [{"name": "_BaseMap", "value": "art/wood.png"}, {"name": "_Mask"}]})",
                   m),
              "");
    EXPECT_EQ(m.shader(), "gradient");
    EXPECT_EQ(m.renderQueue(), 3000);
    EXPECT_FALSE(m.doubleSided());
    EXPECT_TRUE(Material().doubleSided()) << "seen from both sides unless the data says otherwise";
    EXPECT_EQ(m.color(), kRed);
    EXPECT_EQ(m.GetColor("_TopColor"), kBlue);
    EXPECT_EQ(m.GetTexture("_BaseMap"), &wood);
    EXPECT_TRUE(m.HasProperty("_Mask"));
    EXPECT_EQ(m.GetTexture("_Mask"), nullptr);

    // What a dump writes reads back to the same material.
    DumpContext dump;
    const Json written = DumpFields(*type, BasePointer(static_cast<Asset*>(&m)), dump);
    Material again;
    ASSERT_EQ(Read(written.dump().c_str(), again), "");
    EXPECT_EQ(again.GetColor("_TopColor"), kBlue);
    EXPECT_EQ(again.GetTexture("_BaseMap"), &wood);
    EXPECT_FALSE(again.doubleSided());
}

TEST_F(MaterialData, BadPropertiesSayWhere) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"colors": [{"name": "_A", "value": "#FF0000"}, {"name": "_B", "value": "red"}]})",
         "colors[1].value: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"({"colors": [{"value": "#FF0000"}]})", "colors[0].name: required, but missing"},
        {R"({"colors": [{"name": "", "value": "#FF0000"}]})", "colors[0].name: a property needs a name"},
        {R"({"colors": [{"name": "_A", "valeu": "#FF0000"}]})", "colors[0].valeu: unknown key \"valeu\""},
        {R"({"textures": [{"name": "_BaseMap", "value": "art/missing.png"}]})",
         "textures[0].value: no file art/missing.png"},
        {R"({"colors": {"_A": "#FF0000"}})", "colors: expected a list, found an object"},
    };
    for (const Case& c : cases) {
        Material m;
        EXPECT_EQ(Read(c.json, m), c.error) << c.json;
    }
}

}  // namespace
