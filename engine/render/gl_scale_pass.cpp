#include "engine/render/gl_scale_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/render/render_quality.h"

namespace engine {

GlScalePass::~GlScalePass() { DeleteTarget(); }

void GlScalePass::DeleteTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    fboWidth_ = fboHeight_ = 0;
}

void GlScalePass::Begin(int windowWidth, int windowHeight, int& width, int& height) {
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    target_ = Target(windowWidth, windowHeight, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width_, height_);
    width = width_;
    height = height_;
}

void GlScalePass::End() {
    if (!target_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth_, windowHeight_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GLuint GlScalePass::Target(int width, int height, int& targetWidth, int& targetHeight) {
    const float scale = RenderQuality::renderScale();
    targetWidth = width;
    targetHeight = height;
    if (std::abs(scale - 1.0f) < 1e-3f || failed_) return 0;
    targetWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    targetHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    if (fbo_ && fboWidth_ == targetWidth && fboHeight_ == targetHeight) return fbo_;
    DeleteTarget();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetWidth, targetHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, targetWidth, targetHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", status);
        Log::Error(std::string("GL backend: no offscreen target for the render scale (status ") + code +
                   "); drawing at full resolution");
        DeleteTarget();
        failed_ = true;
        targetWidth = width;
        targetHeight = height;
        return 0;
    }
    fboWidth_ = targetWidth;
    fboHeight_ = targetHeight;
    return fbo_;
}

}  // namespace engine
