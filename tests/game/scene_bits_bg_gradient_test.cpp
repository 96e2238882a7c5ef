// The backdrop: on start, the renderer's own material gets the level's gradient pair, each
// 8-bit channel divided by 255; the shared material keeps its colours.
#include <gtest/gtest.h>

#include <memory>

#include "core_test_support.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/_game_manager.h"
#include "game/core/bg_gradient_colors.h"
#include "game/core/level.h"
#include "game/core/object_colors_container.h"
#include "game/cutting/bg_gradient.h"

using engine::Color;
using engine::Color32;
using gametest::GameTest;

namespace {

const Color kAuthoredTop(0.25f, 0.25f, 0.25f, 1.0f);

class Backdrop : public GameTest {
protected:
    // The configuration is published in a static field, so its tables live as long as the program.
    static const ObjectColorsContainer& Colours() {
        static const auto* tables = [] {
            auto* t = new BGGradientColors;
            t->topColors = {{255, 0, 0, 255}, {12, 128, 255, 64}, {1, 2, 3, 4}};
            t->bottomColors = {{0, 0, 255, 255}, {200, 100, 51, 255}, {254, 253, 252, 251}};
            return t;
        }();
        static const auto* container = [] {
            auto* c = new ObjectColorsContainer;
            c->BGGradientColors = tables;
            return c;
        }();
        return *container;
    }

    void SetUp() override {
        GameConfig& config = gametest::NewConfig();
        config.levelContainerAsset = &gametest::NewContainer(1);
        config.objectColorAsset = &Colours();
        LoadGameplay(&config);
        shared.SetColor("_TopColor", kAuthoredTop);
    }

    // A backdrop for the level's gradient `number`; it colours itself on its start, next frame.
    engine::MeshRenderer& AddBackdrop(int number) {
        _GameManager::level()->gradientNumber = number;
        engine::Object* o = engine.CreateObject("Background");
        auto* renderer = o->AddComponent<engine::MeshRenderer>();
        renderer->sharedMaterials.emplace_back(&shared);
        o->AddComponent<BGGradient>();
        return *renderer;
    }

    static void ExpectChannels(const Color& c, Color32 bytes) {
        EXPECT_FLOAT_EQ(c.r, bytes.r / 255.0f);
        EXPECT_FLOAT_EQ(c.g, bytes.g / 255.0f);
        EXPECT_FLOAT_EQ(c.b, bytes.b / 255.0f);
        EXPECT_FLOAT_EQ(c.a, bytes.a / 255.0f);
    }

    engine::Material shared;
};

class BackdropGradient : public Backdrop, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(BackdropGradient, TakesTheLevelsPairWithEveryChannelOver255) {
    const int number = GetParam();
    engine::MeshRenderer& renderer = AddBackdrop(number);
    Frames(1);
    const BGGradientColors& tables = *Colours().BGGradientColors;
    ASSERT_TRUE(renderer.hasOwnMaterials());
    ExpectChannels(renderer.material()->GetColor("_TopColor"), tables.topColors[number]);
    ExpectChannels(renderer.material()->GetColor("_BottomColor"), tables.bottomColors[number]);
    EXPECT_EQ(shared.GetColor("_TopColor"), kAuthoredTop);
    EXPECT_FALSE(shared.HasProperty("_BottomColor"));
}

INSTANTIATE_TEST_SUITE_P(Numbers, BackdropGradient, ::testing::Values(0, 1, 2));

TEST_F(Backdrop, ColoursOnceOnStartAndDoesNotFollowLaterChanges) {
    engine::MeshRenderer& renderer = AddBackdrop(1);
    Frames(1);
    _GameManager::level()->gradientNumber = 2;
    Frames(3);
    ExpectChannels(renderer.material()->GetColor("_TopColor"), Colours().BGGradientColors->topColors[1]);
}

TEST_F(Backdrop, AGradientNumberOutsideTheTablesIsReportedAndTheBackdropKeepsItsColours) {
    for (const int number : {3, -1}) {
        SCOPED_TRACE(number);
        engine::LogCapture log;
        engine::MeshRenderer& renderer = AddBackdrop(number);
        Frames(1);
        EXPECT_TRUE(Logged(log, engine::LogLevel::Error, "gradientNumber " + std::to_string(number)));
        EXPECT_EQ(renderer.material()->GetColor("_TopColor"), kAuthoredTop);
        EXPECT_FALSE(renderer.material()->HasProperty("_BottomColor"));
    }
}

TEST_F(Backdrop, ABackdropWithoutAMaterialIsReported) {
    engine::LogCapture log;
    _GameManager::level()->gradientNumber = 0;
    engine.CreateObject("Background")->AddComponent<BGGradient>();
    Frames(1);
    EXPECT_TRUE(Logged(log, engine::LogLevel::Error, "MeshRenderer"));
}
