#pragma once
// Particle systems: an emitter that plays for `duration` seconds (again and again when it
// loops), drawn by its particle renderer with one material.
//
// The engine keeps the emitter's state (playing or not, time into the cycle, start
// settings); drawing individual particles is the drawing backend's business.
#include <memory>

#include "engine/core/asset.h"
#include "engine/core/component.h"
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

enum class ParticleColorMode {
    Color,               // every particle starts in startColor
    RandomFromGradient,  // each particle starts in a colour drawn from startColorGradient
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
    AssetRef<Material> material;  // the particle renderer's material from data

    // Starts playing from the beginning, unless already playing. Systems on inactive objects
    // don't play. withChildren: the active systems below this object too.
    void Play(bool withChildren = true);
    // Stops emitting and forgets the cycle's time.
    void Stop(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    // Seconds into the current cycle.
    float time() const { return time_; }

    void SetStartColor(const Color& c) {
        startColorMode = ParticleColorMode::Color;
        startColor = c;
    }
    void SetStartColorRandomFromGradient(const Gradient& g) {
        startColorMode = ParticleColorMode::RandomFromGradient;
        startColorGradient = g;
    }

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

    std::unique_ptr<ParticleSystemRenderer> renderer_;
    bool playing_ = false;
    float time_ = 0;
};

// "Color" or "RandomFromGradient".
template <>
struct FieldCodec<ParticleColorMode> {
    static std::string TypeName() { return "particle colour mode"; }
    static Json Schema() { return {{"enum", Json::array({"Color", "RandomFromGradient"})}}; }
    static void Read(const Json& j, ParticleColorMode& v, LoadContext& ctx);
    static Json Write(const ParticleColorMode& v, const DumpContext& ctx);
};

}  // namespace engine
