// The adaptive render scale on a real GL context: every stored step, restored by the
// RenderScaleManager as the game creates it, sizes the offscreen target the scene is drawn
// into (read back from GL), while the interface stays at the window's full size. Skipped
// where no OpenGL 3.3 context can be made.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_types.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/render/gl_test_context.h"
#include "game/core/register_game_types.h"
#include "game/quality/render_scale_manager.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

// Not square, so that a target with its sides swapped shows.
constexpr int kWidth = 200;
constexpr int kHeight = 120;

struct AttachmentSize {
    GLint type = GL_NONE;
    int width = 0, height = 0;
};

// What GL says about one attachment of a framebuffer: its kind and, for a renderbuffer or a
// texture, its size.
AttachmentSize Attachment(GLuint framebuffer, GLenum attachment) {
    AttachmentSize a;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &a.type);
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    if (a.type == GL_RENDERBUFFER) {
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &a.width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &a.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    } else if (a.type == GL_TEXTURE) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &a.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &a.height);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return a;
}

class RenderScaleGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        const render_test::GlContext& gl = render_test::GlContext::Get();
        if (!gl.context) GTEST_SKIP() << "no OpenGL 3.3 context: " << gl.why;
        SDL_GL_MakeCurrent(gl.window, gl.context);
        RegisterGameTypes();
        Prefs::DeleteAll();
        RenderQuality::SetRenderScale(1.0f);  // the pipeline's authored scale
        std::string error;
        backend = GlBackend::Create(error);
        ASSERT_NE(backend, nullptr) << error;
        backend->SetViewportSize(kWidth, kHeight);
        input.SetScreenSize({kWidth, kHeight});
        backend->SetUiSource(std::make_unique<UiDrawList>());

        Camera* camera = engine.CreateObject("Camera")->AddComponent<Camera>();
        camera->clearColor = Color{0, 0, 1, 1};
        // A green square in the top right corner of the interface.
        Object* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        Object* corner = engine.CreateObject("Corner", &canvas->transform());
        auto* rt = corner->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(1, 1);
        rt->anchoredPosition = Vec2(0, 0);
        rt->sizeDelta = Vec2(4, 4);
        corner->AddComponent<Image>()->color = Color{0, 1, 0, 1};
    }
    void TearDown() override {
        Prefs::DeleteAll();
        RenderQuality::SetRenderScale(1.0f);
        backend.reset();
    }

    // Pixels from the top left, as the screenshot has them.
    std::unique_ptr<Texture> DrawAndRead() {
        engine.Frame(1.0f / 60);
        backend->DrawFrame(engine);
        std::string error;
        const std::string path = dir / "frame.png";
        EXPECT_TRUE(backend->SaveScreenshot(path, error)) << error;
        return Texture::LoadPng(path, error);
    }

    TempDir dir;
    Engine engine;
    InputSystem input{engine};
    std::unique_ptr<GlBackend> backend;
};

}  // namespace

TEST_F(RenderScaleGlTest, EachStoredStepSizesTheSceneTargetAndTheInterfaceStaysAtFullSize) {
    struct Case {
        int stored;  // 0: nothing stored
        int width, height;
    };
    // Nothing stored and step 4 keep the authored scale (1): the scene goes straight into the
    // window's framebuffer. The others: round(200 × scale) by round(120 × scale).
    const Case cases[] = {{0, kWidth, kHeight}, {1, 100, 60}, {2, 120, 72}, {3, 150, 90}, {4, kWidth, kHeight}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored step " + std::to_string(c.stored));
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetInt(RenderScaleManager::kStoreKey, c.stored);
        RenderQuality::SetRenderScale(1.0f);
        Object* holder = engine.CreateObject("RenderScale");
        holder->AddComponent<RenderScaleManager>();

        const std::unique_ptr<Texture> frame = DrawAndRead();
        ASSERT_NE(frame, nullptr);
        const GLuint target = backend->sceneFramebuffer();
        if (c.width == kWidth) {
            EXPECT_EQ(target, 0u) << "drawn into the window itself";
        } else {
            ASSERT_NE(target, 0u) << "an offscreen target";
            ASSERT_EQ(glIsFramebuffer(target), GL_TRUE);
            const AttachmentSize color = Attachment(target, GL_COLOR_ATTACHMENT0);
            EXPECT_NE(color.type, GL_NONE);
            EXPECT_EQ(color.width, c.width);
            EXPECT_EQ(color.height, c.height);
            const AttachmentSize depth = Attachment(target, GL_DEPTH_ATTACHMENT);
            EXPECT_EQ(depth.width, c.width);
            EXPECT_EQ(depth.height, c.height);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // The scaled scene fills the whole window, and the interface is drawn at full size on
        // top: its corner square ends at the window's last pixel, its edge is sharp.
        ASSERT_EQ(frame->width(), kWidth);
        ASSERT_EQ(frame->height(), kHeight);
        EXPECT_EQ(frame->GetPixel(kWidth - 1, 0), (Color32{0, 255, 0, 255}));
        EXPECT_EQ(frame->GetPixel(kWidth - 4, 3), (Color32{0, 255, 0, 255}));
        EXPECT_EQ(frame->GetPixel(kWidth - 5, 3), (Color32{0, 0, 255, 255}));
        EXPECT_EQ(frame->GetPixel(kWidth - 4, 4), (Color32{0, 0, 255, 255}));
        EXPECT_EQ(frame->GetPixel(0, kHeight - 1), (Color32{0, 0, 255, 255}));
        Destroy(holder);
        engine.Frame(1.0f / 60);
    }
}

TEST_F(RenderScaleGlTest, AStepTakenWhileRunningResizesTheTargetOnTheNextFrame) {
    Prefs::SetInt(RenderScaleManager::kStoreKey, 3);
    RenderScaleManager* m = engine.CreateObject("RenderScale")->AddComponent<RenderScaleManager>();
    ASSERT_NE(DrawAndRead(), nullptr);
    ASSERT_EQ(Attachment(backend->sceneFramebuffer(), GL_COLOR_ATTACHMENT0).width, 150);
    // A second of pause, then a window at 30 frames per second: one step down, to 0.6.
    for (int i = 0; i < 30 + 32; ++i) engine.Frame(1.0f / 30);
    ASSERT_EQ(m->renderScaleLevel, 2);
    EXPECT_EQ(Prefs::GetInt(RenderScaleManager::kStoreKey), 2);
    ASSERT_NE(DrawAndRead(), nullptr);
    const AttachmentSize color = Attachment(backend->sceneFramebuffer(), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(color.width, 120);
    EXPECT_EQ(color.height, 72);
}
