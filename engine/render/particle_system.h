#pragma once
// Particle systems: an emitter that plays for `duration` seconds (again and again when it
// loops), drawn by its particle renderer with one material as camera-facing quads.
//
// The particles are simulated here, on the engine's clock (scaled or unscaled time) and with
// the system's own random sequence, so a headless run at a fixed time step gives the same
// particles every time and never disturbs the game's random numbers. A system emits
// `burstCount` particles at the start of each cycle and `emissionRate` per second while
// playing, from a sphere of `shapeRadius` in a cone of `shapeAngle` degrees about its object's
// up axis; particles live on after the emitter stops and go when the system is disabled.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/gradient.h"
#include "engine/render/material.h"

namespace engine {

class ParticleSystem;

// The particle renderer keeps its own copy of whatever material it is given: handing it
// another renderer's material copies that material as it is at that moment, and later
// changes of either side stay apart. Until one is given it draws with a copy of the
// system's data material (made on first use).
class ParticleSystemRenderer {
public:
    explicit ParticleSystemRenderer(const ParticleSystem& system) : system_(system) {}
    ParticleSystemRenderer(const ParticleSystemRenderer&) = delete;
    ParticleSystemRenderer& operator=(const ParticleSystemRenderer&) = delete;

    // Null when neither data nor code gave the renderer a material.
    Material* material();
    const Material* material() const;
    // Copies `m`; null leaves the renderer without a material.
    void SetMaterial(const Material* m);

    int sortingOrder = 0;

private:
    const ParticleSystem& system_;
    std::unique_ptr<Material> material_;
    bool set_ = false;  // a material was given in code: the data material no longer applies
};

class Renderer;

// One live particle, in world space.
struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    Color color = Color::White();
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0;  // radians, in the plane facing the camera
    float spin = 0;      // radians per second
};

enum class ParticleColorMode {
    Color,               // every particle starts in startColor
    RandomFromGradient,  // each particle starts in a colour drawn from startColorGradient
    Gradient,            // each particle starts in startColorGradient at the cycle's time
};

class ParticleSystem final : public Component {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    float duration = 5.0f;       // seconds of one cycle
    bool loop = true;
    bool playOnAwake = true;     // plays from the start whenever the system is enabled
    bool useUnscaledTime = false;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    ParticleColorMode startColorMode = ParticleColorMode::Color;
    Color startColor = Color::White();
    Gradient startColorGradient;
    float emissionRate = 10.0f;  // particles per second
    int maxParticles = 1000;
    int burstCount = 0;          // particles emitted at once when a cycle starts
    float shapeRadius = 0.0f;    // emitted from inside a sphere of this radius
    float shapeAngle = 30.0f;    // degrees from the object's up axis; 180 sends them every way
    float speedVariation = 0.3f; // start speed and size vary by up to this fraction
    float sizeVariation = 0.3f;
    float gravity = 0.0f;        // metres per second squared, downwards
    float drag = 0.0f;           // share of the velocity lost per second
    float spinSpeed = 0.0f;      // radians per second at most, either way
    float endSize = 1.0f;        // size at the end of a particle's life, as a factor of its start size
    bool fadeOut = true;         // alpha falls to zero over the last third of a particle's life
    // When set, each particle's start colour is multiplied by this renderer's first material's
    // colour as it is at emission (a burst in the colour of the object it comes from).
    Handle<Renderer> colorSource;
    AssetRef<Material> material;  // the particle renderer's material from data

    // Starts playing from the beginning, unless already playing. Systems on inactive objects
    // don't play. withChildren: the active systems below this object too.
    void Play(bool withChildren = true);
    // Stops emitting and forgets the cycle's time.
    void Stop(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    // Seconds into the current cycle.
    float time() const { return time_; }
    // The live particles (they outlive the emitter's cycle).
    const std::vector<Particle>& particles() const { return particles_; }
    // Emits `count` particles now, whether or not the system plays (up to maxParticles).
    void Emit(int count);

    void SetStartColor(const Color& c) {
        startColorMode = ParticleColorMode::Color;
        startColor = c;
    }
    void SetStartColorRandomFromGradient(const Gradient& g) {
        startColorMode = ParticleColorMode::RandomFromGradient;
        startColorGradient = g;
    }
    void SetStartColorGradient(const Gradient& g) {
        startColorMode = ParticleColorMode::Gradient;
        startColorGradient = g;
    }
    // The start colour a particle emitted now gets (before any colour source), for a draw of
    // `random` in [0, 1).
    Color StartColorAt(float random) const;

    ParticleSystemRenderer& renderer() { return *renderer_; }
    const ParticleSystemRenderer& renderer() const { return *renderer_; }

    static void Reflect(TypeBuilder<ParticleSystem>& b);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void PlaySelf();
    void StopSelf();
    void Simulate(float dt);
    float NextRandom();  // [0, 1)

    std::unique_ptr<ParticleSystemRenderer> renderer_;
    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;  // fractional particles owed to the emission rate
    uint64_t random_;
    std::vector<Particle> particles_;
};

// "Color", "RandomFromGradient" or "Gradient".
template <>
struct FieldCodec<ParticleColorMode> {
    static std::string TypeName() { return "particle colour mode"; }
    static Json Schema() { return {{"enum", Json::array({"Color", "RandomFromGradient", "Gradient"})}}; }
    static void Read(const Json& j, ParticleColorMode& v, LoadContext& ctx);
    static Json Write(const ParticleColorMode& v, const DumpContext& ctx);
};

}  // namespace engine
