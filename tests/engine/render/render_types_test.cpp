#include "engine/render/render_types.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_test_support.h"

using namespace engine;

namespace {

TEST(RenderTypes, EveryTypeIsRegisteredWithItsFields) {
    RegisterRenderTypes();
    RegisterRenderTypes();  // a second call changes nothing
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"MeshRenderer", {"sharedMaterials", "sortingOrder", "mesh"}},
        {"SkinnedMeshRenderer", {"sharedMaterials", "sortingOrder", "mesh", "rootBone"}},
        {"MeshFilter", {"mesh"}},
        {"DecalProjector", {"material", "size", "pivot", "fadeFactor"}},
        {"ParticleSystem", {"duration", "loop", "playOnAwake", "startColor", "startColorGradient", "material"}},
        {"Camera", {"fieldOfView", "nearClipPlane", "farClipPlane", "clearColor", "renderType", "cameraStack"}},
        {"Material", {"shader", "color", "colors", "textures", "renderQueue", "doubleSided"}},
    };
    for (const Case& c : cases) {
        const TypeInfo* t = TypeRegistry::Global().Find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        for (const char* f : c.fields) EXPECT_NE(t->FindField(f), nullptr) << c.type << "." << f;
    }
    const TypeInfo* base = TypeRegistry::Global().Find("Renderer");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->newComponent) << "data can't make a renderer of no kind";
    EXPECT_TRUE(TypeRegistry::Global().Find("Texture")->newAsset);
}

TEST(RenderTypes, EnumFieldsReadAsNames) {
    RegisterRenderTypes();
    Engine engine;
    render_test::TableLoadContext ctx;
    auto* cam = engine.CreateObject("Cam")->AddComponent<Camera>();
    auto* ps = engine.CreateObject("PS")->AddComponent<ParticleSystem>();
    const TypeInfo& camType = *TypeRegistry::Global().Find("Camera");
    const TypeInfo& psType = *TypeRegistry::Global().Find("ParticleSystem");

    render_test::ReadFields(camType, BasePointer(static_cast<Component*>(cam)), Json::parse(R"({"renderType": "Overlay"})"), ctx);
    EXPECT_EQ(cam->renderType, CameraRenderType::Overlay);
    EXPECT_EQ(DumpFields(camType, BasePointer(static_cast<Component*>(cam)), DumpContext())["renderType"], "Overlay");
    EXPECT_THROW(render_test::ReadFields(camType, BasePointer(static_cast<Component*>(cam)),
                                         Json::parse(R"({"renderType": 1})"), ctx),
                 FieldError);

    render_test::ReadFields(psType, BasePointer(static_cast<Component*>(ps)),
                            Json::parse(R"({"startColorMode": "RandomFromGradient",
                                            "startColorGradient": [{"time": 0, "color": "#FF0000FF"}, {"time": 1, "color": "#0000FFFF"}]})"),
                            ctx);
    EXPECT_EQ(ps->startColorMode, ParticleColorMode::RandomFromGradient);
    EXPECT_EQ(ps->startColorGradient.Evaluate(1), Color(0, 0, 1, 1));
    try {
        render_test::ReadFields(psType, BasePointer(static_cast<Component*>(ps)),
                                Json::parse(R"({"startColorGradient": [{"time": 0.5, "color": "#FF0000"}, {"time": 0.2, "color": "#FF0000"}]})"),
                                ctx);
        FAIL() << "keys out of order were read";
    } catch (const FieldError& e) {
        EXPECT_EQ(e.where, "startColorGradient[1].time");
        EXPECT_STREQ(e.what(), "keys must be in time order");
    }
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* ui = engine.CreateObject("UI")->AddComponent<Camera>();
    Object* gameplay = engine.CreateObject("Gameplay");
    gameplay->tag = "MainCamera";
    auto* cam = gameplay->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::allCameras()[0].get(), ui);
    cam->SetEnabled(true);
    EXPECT_EQ(Camera::main(), cam);
}

TEST(Camera, NoCameraOutlivesItsEngine) {
    {
        Engine engine;
        engine.CreateObject("Cam")->AddComponent<Camera>();
        EXPECT_EQ(Camera::allCameras().size(), 1u);
    }
    EXPECT_TRUE(Camera::allCameras().empty());
}

TEST(RenderQuality, TheRenderScaleStaysInRange) {
    const float before = RenderQuality::renderScale();
    RenderQuality::SetRenderScale(0.6f);
    EXPECT_FLOAT_EQ(RenderQuality::renderScale(), 0.6f);
    RenderQuality::SetRenderScale(0.0f);
    EXPECT_FLOAT_EQ(RenderQuality::renderScale(), RenderQuality::kMinRenderScale);
    RenderQuality::SetRenderScale(9.0f);
    EXPECT_FLOAT_EQ(RenderQuality::renderScale(), RenderQuality::kMaxRenderScale);
    RenderQuality::SetRenderScale(before);
}

TEST(RenderService, HandsEveryFrameToItsBackendInTheRenderingPhase) {
    Engine engine;
    auto backend = std::make_unique<NullBackend>();
    NullBackend* null = backend.get();
    {
        RenderService service(engine, std::move(backend));
        engine.Frame(0.1f);
        engine.Frame(0.1f);
        EXPECT_EQ(null->framesDrawn(), 2);
        EXPECT_STREQ(service.backend().name(), "null");
    }
    engine.Frame(0.1f);  // the service is gone: nothing may call into it
}

}  // namespace
