#pragma once
// The render scale: at scale 1 the scene is drawn straight into the window's framebuffer;
// otherwise into an offscreen target of the scaled size, which is stretched onto the window
// afterwards. What is drawn after the blit (the interface) is at full resolution.
#include "engine/render/gl_api.h"

namespace engine {

class GlScalePass {
public:
    GlScalePass() = default;
    ~GlScalePass();
    GlScalePass(const GlScalePass&) = delete;
    GlScalePass& operator=(const GlScalePass&) = delete;

    // Binds the framebuffer the scene goes into for a window of this size and sets `width`,
    // `height` to the size it is drawn at. When the offscreen target can't be made it says
    // so once and the scene is drawn at full resolution from then on.
    void Begin(int windowWidth, int windowHeight, int& width, int& height);
    // Stretches the scaled scene onto the window's framebuffer, which is left bound.
    void End();
    // The framebuffer this frame's scene went into: 0 for the window's own.
    GLuint framebuffer() const { return target_; }

private:
    GLuint Target(int width, int height, int& targetWidth, int& targetHeight);
    void DeleteTarget();

    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    int fboWidth_ = 0, fboHeight_ = 0;
    bool failed_ = false;
    // This frame's sizes.
    GLuint target_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0, width_ = 0, height_ = 0;
};

}  // namespace engine
