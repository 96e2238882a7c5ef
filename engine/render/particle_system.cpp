#include "engine/render/particle_system.h"

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

// ---------------------------------------------------------------- renderer

Material* ParticleSystemRenderer::material() {
    if (!material_ && !set_ && system_.material) {
        material_ = std::make_unique<Material>(*system_.material);
        material_->MarkAsInstance();
    }
    return material_.get();
}

const Material* ParticleSystemRenderer::material() const {
    if (material_ || set_) return material_.get();
    return system_.material.get();
}

void ParticleSystemRenderer::SetMaterial(const Material* m) {
    set_ = true;
    if (!m) {
        material_.reset();
        return;
    }
    if (material_)
        *material_ = *m;
    else
        material_ = std::make_unique<Material>(*m);
}

// ---------------------------------------------------------------- system

ParticleSystem::ParticleSystem() : renderer_(std::make_unique<ParticleSystemRenderer>(*this)) {}
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::PlaySelf() {
    if (playing_ || !object().activeInHierarchy()) return;
    playing_ = true;
    time_ = 0;
}

void ParticleSystem::StopSelf() {
    playing_ = false;
    time_ = 0;
}

void ParticleSystem::Play(bool withChildren) {
    PlaySelf();
    if (!withChildren) return;
    std::vector<ParticleSystem*> below;
    for (auto& child : object().children()) child->GetComponentsInChildren(below);
    for (ParticleSystem* ps : below) ps->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren) {
    StopSelf();
    if (!withChildren) return;
    std::vector<ParticleSystem*> below;
    for (auto& child : object().children()) child->GetComponentsInChildren(below, true);
    for (ParticleSystem* ps : below) ps->StopSelf();
}

void ParticleSystem::OnEnable() {
    if (!playOnAwake) return;
    StopSelf();
    PlaySelf();
}

void ParticleSystem::OnDisable() { StopSelf(); }

void ParticleSystem::OnUpdate() {
    if (!playing_) return;
    time_ += useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (time_ < duration) return;
    if (loop && duration > 0) {
        time_ = std::fmod(time_, duration);
    } else {
        time_ = duration;
        playing_ = false;
    }
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& b) {
    b.Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColorMode", &ParticleSystem::startColorMode)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("startColorGradient", &ParticleSystem::startColorGradient)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("material", &ParticleSystem::material);
}

void FieldCodec<ParticleColorMode>::Read(const Json& j, ParticleColorMode& v, LoadContext&) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "Color") {
            v = ParticleColorMode::Color;
            return;
        }
        if (s == "RandomFromGradient") {
            v = ParticleColorMode::RandomFromGradient;
            return;
        }
    }
    throw FieldError("expected \"Color\" or \"RandomFromGradient\"");
}

Json FieldCodec<ParticleColorMode>::Write(const ParticleColorMode& v, const DumpContext&) {
    return v == ParticleColorMode::Color ? "Color" : "RandomFromGradient";
}

}  // namespace engine
