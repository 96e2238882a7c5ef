#include <gtest/gtest.h>

#include "engine/render/decal_projector.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/material_tweens.h"
#include "tween_test_support.h"

namespace {

using engine::Color;
using engine::Ease;
using engine::Sequence;
using tweentest::TweenTest;
namespace tween = engine::tween;

class MaterialTweens : public TweenTest {
protected:
    MaterialTweens() {
        shared.SetColor(Color(0, 0, 1, 1));
        shared.SetColor("_TopColor", Color(0, 1, 0, 1));
        object = engine.CreateObject("Knife");
        renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->sharedMaterials = {&shared, &shared};
    }
    engine::Material shared;
    engine::Object* object = nullptr;
    engine::MeshRenderer* renderer = nullptr;
};

TEST_F(MaterialTweens, FadeTheRenderersOwnMaterialNotTheSharedOne) {
    tween::MaterialColor(*renderer, 1, Color::White(), 1.0f).SetEase(Ease::Linear);
    tween::MaterialColor(*renderer, 0, "_TopColor", Color(1, 1, 1, 1), 1.0f).SetEase(Ease::Linear);
    engine.Frame(0.5f);
    EXPECT_EQ(renderer->GetMaterial(1)->color(), Color(0.5f, 0.5f, 1, 1));
    EXPECT_EQ(renderer->GetMaterial(0)->GetColor("_TopColor"), Color(0.5f, 1, 0.5f, 1));
    engine.Frame(0.5f);
    EXPECT_EQ(renderer->GetMaterial(1)->color(), Color::White());
    EXPECT_EQ(renderer->GetMaterial(0)->color(), Color(0, 0, 1, 1));
    EXPECT_EQ(shared.color(), Color(0, 0, 1, 1));
    EXPECT_EQ(shared.GetColor("_TopColor"), Color(0, 1, 0, 1));
}

// The knife's recolouring: to white, then to the new colour, both materials together.
TEST_F(MaterialTweens, AFlashSequenceOfTwoMaterials) {
    const Color line(1, 0.5f, 0, 1);
    Sequence s = tween::NewSequence();
    s.Append(tween::MaterialColor(*renderer, 1, Color::White(), 0.15f))
        .Join(tween::MaterialColor(*renderer, 0, Color::White(), 0.15f))
        .Append(tween::MaterialColor(*renderer, 1, line, 0.15f))
        .Join(tween::MaterialColor(*renderer, 0, line, 0.15f));
    engine.Frame(0.15f);
    EXPECT_EQ(renderer->GetMaterial(0)->color(), Color::White());
    engine.Frame(0.15f);
    EXPECT_EQ(renderer->GetMaterial(0)->color(), line);
    EXPECT_EQ(renderer->GetMaterial(1)->color(), line);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(MaterialTweens, AMissingSlotIsAnError) {
    engine::LogCapture log;
    engine::Tween t = tween::MaterialColor(*renderer, 2, Color::White(), 1.0f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(log.Contains("tween: renderer on /Knife has no material slot 2 (it has 2); no tween was made"));
}

TEST_F(MaterialTweens, StopsWhenTheRendererIsDestroyed) {
    engine::Tween t = tween::MaterialColor(*renderer, 0, Color::White(), 1.0f);
    engine.Frame(0.25f);
    engine::Destroy(renderer);
    engine.Frame(0.25f);
    engine.Frame(0.25f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(MaterialTweens, TheDecalsOwnMaterial) {
    engine::Object* lineObject = engine.CreateObject("Line");
    auto* decal = lineObject->AddComponent<engine::DecalProjector>();
    decal->material = &shared;
    ASSERT_NE(decal->renderer(), nullptr);
    decal->renderer()->material()->SetColor(Color(0, 0, 0, 1));
    tween::MaterialColor(*decal, Color(1, 1, 1, 1), 1.0f).SetEase(Ease::Linear);
    engine.Frame(0.5f);
    EXPECT_EQ(decal->renderer()->material()->color(), Color(0.5f, 0.5f, 0.5f, 1));
    decal->SetEnabled(false);  // no renderer while off: the tween runs without effect
    engine.Frame(0.25f);
    decal->SetEnabled(true);
    EXPECT_EQ(decal->renderer()->material()->color(), Color(0.5f, 0.5f, 0.5f, 1));
    engine.Frame(0.25f);
    EXPECT_EQ(decal->renderer()->material()->color(), Color(1, 1, 1, 1));
}

}  // namespace
