/*
 * Runs particle emitters on the CPU and manages the material their particles are drawn with. Each
 * update first ages and moves the live particles, then, while the emitter plays, adds those owed
 * by the rate and advances the cycle clock, with a burst at each wrap. Playing, looping and manual
 * calls all spawn through Emit, which draws from the system's own random state, so the order of
 * draws shapes every later particle. Stopping ends emission but leaves live particles to finish;
 * disabling clears them.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"

namespace engine {

// ---------------------------------------------------------------- renderer

Material* ParticleSystemRenderer::material() {
    // The copy is made on the first non-const call, so later edits to the data material no longer
    // show here. `set_` keeps a null given in code from bringing the data material back.
    if (!material_ && !set_ && system_.material) {
        material_ = std::make_unique<Material>(*system_.material);
        material_->MarkAsInstance();
    }
    return material_.get();
}

const Material* ParticleSystemRenderer::material() const {
    // Reading makes no copy: until one exists, callers see the shared data material itself.
    if (material_ || set_) return material_.get();
    return system_.material.get();
}

void ParticleSystemRenderer::SetMaterial(const Material* m) {
    set_ = true;
    if (!m) {
        material_.reset();
        return;
    }
    // Assigning in place keeps pointers handed out earlier by material() valid; passing null
    // destroys the copy and ends them.
    if (material_)
        *material_ = *m;
    else
        material_ = std::make_unique<Material>(*m);
}

// ---------------------------------------------------------------- system

namespace {
// Every system gets a sequence of its own, in order of creation: deterministic for a run.
uint64_t g_systemsMade = 0;

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

ParticleSystem::ParticleSystem()
    : renderer_(std::make_unique<ParticleSystemRenderer>(*this)), random_(0xC0FFEEull + 7919ull * ++g_systemsMade) {}

// The shift leaves 24 bits, which a float holds exactly, so the largest result is (2^24 - 1) /
// 2^24 and 1 is never returned.
float ParticleSystem::NextRandom() { return static_cast<float>(SplitMix(random_) >> 40) / static_cast<float>(1ull << 24); }

void ParticleSystem::Emit(int count) {
    const Transform& t = object().transform();
    const Mat4 world = t.LocalToWorld();
    const Vec3 origin(world[3]);
    Vec3 up = Vec3(world[1]);
    // Normalizing takes out the object's scale; an axis scaled to almost nothing has no direction,
    // so world up stands in.
    up = glm::length(up) > 1e-6f ? glm::normalize(up) : Vec3(0, 1, 0);
    // Two axes across `up`, for the cone.
    const Vec3 helper = std::abs(up.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
    // The helper is never close to parallel with `up`, so the cross product has a usable length.
    const Vec3 side = glm::normalize(glm::cross(up, helper));
    const Vec3 front = glm::cross(side, up);
    Color tint = Color::White();
    if (const Renderer* r = colorSource.get())
        if (const Material* m = r->DrawnMaterial(0)) tint = m->color();
    const float cone = std::clamp(shapeAngle, 0.0f, 180.0f) * 3.14159265f / 180.0f;
    const size_t cap = static_cast<size_t>(std::max(0, maxParticles));
    // Requests beyond the cap are dropped, not queued, and a zero or negative count emits nothing.
    for (int i = 0; i < count && particles_.size() < cap; ++i) {
        Particle p;
        // A direction in the cone, evenly over its solid angle.
        const float cosMin = std::cos(cone);
        // The cosine, not the angle, is drawn evenly: for 30 degrees cosMin is about 0.866, and a
        // draw of 0.5 gives c = 0.933, about 21 degrees off the axis.
        const float c = 1.0f - NextRandom() * (1.0f - cosMin);
        const float sn = std::sqrt(std::max(0.0f, 1.0f - c * c));
        const float a = NextRandom() * 6.2831853f;
        const Vec3 dir = up * c + (side * std::cos(a) + front * std::sin(a)) * sn;
        // The cube root spreads particles evenly by volume: a draw of 0.125 gives half the radius,
        // within which lies an eighth of the sphere.
        const float r = shapeRadius * std::cbrt(NextRandom());
        p.position = origin + dir * r;
        p.velocity = dir * startSpeed * (1.0f + speedVariation * (2.0f * NextRandom() - 1.0f));
        // Lifetimes fall between 75% and 100% of startLifetime, so 5 seconds gives 3.75 to 5; the
        // floor keeps them above zero.
        p.lifetime = std::max(0.01f, startLifetime * (0.75f + 0.25f * NextRandom()));
        p.size = startSize * (1.0f + sizeVariation * (2.0f * NextRandom() - 1.0f));
        p.rotation = NextRandom() * 6.2831853f;
        p.spin = spinSpeed * (2.0f * NextRandom() - 1.0f);
        // The draw is taken in every colour mode, so changing the mode doesn't shift the random
        // sequence.
        const Color start = StartColorAt(NextRandom());
        p.color = {start.r * tint.r, start.g * tint.g, start.b * tint.b, start.a * tint.a};
        particles_.push_back(p);
    }
}

Color ParticleSystem::StartColorAt(float random) const {
    switch (startColorMode) {
        case ParticleColorMode::Color: return startColor;
        case ParticleColorMode::RandomFromGradient: return startColorGradient.Evaluate(random);
        case ParticleColorMode::Gradient: return startColorGradient.Evaluate(duration > 0 ? time_ / duration : 0.0f);
    }
    return startColor;
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0 || particles_.empty()) return;
    // Clamped at zero so that a long step with strong drag stops a particle instead of reversing
    // it; drag 0.5 over 0.1 s keeps 0.95.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    size_t out = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        // Survivors are packed forward in their old order; `out` never passes `i`, so no unread
        // particle is overwritten.
        particles_[out++] = p;
    }
    particles_.resize(out);
}
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::PlaySelf() {
    if (playing_ || !object().activeInHierarchy()) return;
    playing_ = true;
    // The clock is reset before the burst because gradient colours in Emit depend on it.
    time_ = 0;
    emitDebt_ = 0;
    Emit(burstCount);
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
    // The list already reaches all levels below, so each system plays only itself.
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
    // PlaySelf ignores a system that is already playing, so stopping first forces a fresh cycle.
    StopSelf();
    PlaySelf();
}

void ParticleSystem::OnDisable() {
    StopSelf();
    particles_.clear();
}

void ParticleSystem::OnUpdate() {
    const float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // Moving comes before emission, so new particles keep age zero and their spawn position until
    // the next update.
    Simulate(dt);
    if (!playing_) return;
    if (emissionRate > 0) {
        // Fractions carry over between updates: at 10 per second and 0.016 s steps the debt
        // reaches 1.12 on the seventh, which emits one and keeps 0.12.
        emitDebt_ += emissionRate * dt;
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
    }
    time_ += dt;
    if (time_ < duration) return;
    if (loop && duration > 0) {
        // The overshoot is kept, so 5.02 in a 5 second cycle restarts at 0.02; a step spanning
        // several cycles still gives one burst.
        time_ = std::fmod(time_, duration);
        Emit(burstCount);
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
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("speedVariation", &ParticleSystem::speedVariation)
        .Field("sizeVariation", &ParticleSystem::sizeVariation)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("drag", &ParticleSystem::drag)
        .Field("spinSpeed", &ParticleSystem::spinSpeed)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("fadeOut", &ParticleSystem::fadeOut)
        .Field("colorSource", &ParticleSystem::colorSource)
        .Field("material", &ParticleSystem::material);
}

// Names must match exactly, case included; otherwise `v` is left untouched and FieldError is
// thrown.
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
        if (s == "Gradient") {
            v = ParticleColorMode::Gradient;
            return;
        }
    }
    throw FieldError("expected \"Color\", \"RandomFromGradient\" or \"Gradient\"");
}

// These names must stay in step with Read and the header's Schema, or written data won't load
// again.
Json FieldCodec<ParticleColorMode>::Write(const ParticleColorMode& v, const DumpContext&) {
    switch (v) {
        case ParticleColorMode::Color: return "Color";
        case ParticleColorMode::RandomFromGradient: return "RandomFromGradient";
        case ParticleColorMode::Gradient: return "Gradient";
    }
    return "Color";
}

}  // namespace engine
