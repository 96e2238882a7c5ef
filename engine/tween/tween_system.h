#pragma once
// The tween system: owns every tween and sequence and advances them in the tween phase of each
// frame.
//
// The host makes one after its Engine and destroys it before the Engine (declare it after the
// Engine, as tests do):
//
//   engine::Engine engine;
//   engine::TweenSystem tweens;    // registers with the current engine
//   engine::tween::Move(t, target, 0.5f);
//
// There is one tween system at a time; the builders in this folder use TweenSystem::Current().
// Without one they log an error and return an inactive handle. Destroying the system drops every
// tween without calling its callbacks.
#include <cstddef>
#include <memory>

#include "engine/core/engine.h"

namespace engine {

class TweenCore;

class TweenSystem final : public EngineService {
public:
    TweenSystem();  // on Engine::Current()
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    static TweenSystem* Current();

    void OnTweens(float dt, float unscaledDt) override;
    // The objects of the scene that ended are gone; so are the tweens that wrote to them.
    void OnSceneUnloaded() override;

    // Kills every tween and sequence that targets `target` (for a transform: its object). Tweens
    // inside a sequence stop affecting the target while the sequence goes on. Returns how many
    // were stopped.
    int KillAll(const Tracked* target, bool complete = false);
    int KillAll(Transform& transform, bool complete = false);
    // Every tween there is.
    int KillEverything(bool complete = false);

    // Tweens and sequences alive, those inside sequences included.
    size_t liveCount() const;
    // Storage kept for reuse by new tweens.
    size_t pooledCount() const;

private:
    friend struct TweenAccess;
    void Attach(Engine& engine);

    Engine* engine_ = nullptr;
    std::unique_ptr<TweenCore> core_;
};

// Shortcuts on the current tween system; 0 without one.
namespace tween {
int KillAll(const Tracked* target, bool complete = false);
int KillAll(Transform& transform, bool complete = false);
}  // namespace tween

}  // namespace engine
