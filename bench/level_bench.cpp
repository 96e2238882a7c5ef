// What a frame of a real level costs: the largest shipped level played headless by the bot (its
// flow presses the menu that holds the track, as `--autoplay` does), from its first frame to its
// end, timing every frame; and, for scale, a frame of Bullet used directly on the same
// colliders, with the same pair filter, moving the same way and stepped as the game steps it.
//
//   build/test/bench/level_bench            (or any build with benchmarks on)
//
// LevelFrame reports the median and mean microseconds of one simulated frame of 1/60 s over
// the whole level; LevelFrameWithoutUi the same level with the game's interface (the
// "GameCanvas" object: HUD, level number, emoji, hints, panels) removed before the first timed
// frame, so the two tell what the interface costs a headless frame; RawBulletSameColliders the
// microseconds of one bare frame of 1/60 s over as many frames as the level took (a physics step
// of 0.02 s falls in five frames out of six, as in the game).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench_save_dir.h"
#include "app/autoplay.h"
#include "app/autoplay_flow.h"
#include "app/host.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/prefs.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/core/level.h"
#include "game/stage/stage_manager.h"
#include "raw_trigger_pairs.h"

namespace {

namespace fs = std::filesystem;

using bench::SaveDir;

// The index of the level with the most entries in the shipped container.
int LargestLevel() {
    app::RegisterAllTypes();
    engine::AssetDatabase db(CUTBOARD_SOURCE_DATA_DIR);
    const GameConfig* config = db.Load<GameConfig>("config/_GameConfig.json");
    int best = 0;
    size_t most = 0;
    const auto& levels = config->levelContainerAsset->levels;
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level* l = levels[i]->root->GetComponent<Level>();
        if (l && l->objects.size() > most) {
            most = l->objects.size();
            best = static_cast<int>(i);
        }
    }
    return best;
}

// A headless game on the largest level, started and ready for its first frame.
struct Game {
    SaveDir save;
    std::unique_ptr<app::GameHost> host;
    Game() {
        engine::Log::SetConsole(false);
        const app::Options o = save.HeadlessOptions();
        _GameManager::currentLevel = 0;
        _GameManager::loopLevels = 0;
        {
            auto store = engine::PrefsStore::Open(o.saveDir);
            store->SetInt("CurrentLevel", LargestLevel());
        }
        host = std::make_unique<app::GameHost>(o);
        if (host->Start("level_bench") != app::kExitOk) std::abort();
    }
};

constexpr float kDt = 1.0f / 60.0f;
// A level nobody finishes stops here, as a headless run stops it: ten minutes of play.
constexpr int kMaxFrames = 600 * 60;

// Plays the level to its end with the bot, timing every frame. One untimed frame first, in
// which the interface is removed when `withUi` is false.
void PlayLevel(benchmark::State& state, bool withUi) {
    std::vector<double> frameUs;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Game game;
        app::Autoplay bot(app::Autoplay::Style::Perfect, 1);
        app::AutoplayFlow flow;
        engine::Engine& e = game.host->engine();
        if (!withUi) {
            engine::Object* ui = e.Find("/GameCanvas");
            if (!ui) state.SkipWithError("no /GameCanvas in the gameplay scene");
            else e.Destroy(ui);
        }
        e.Frame(kDt);
        state.ResumeTiming();
        for (int i = 0; i < kMaxFrames; ++i) {
            bot.Poll(e, game.host->input());
            flow.Poll(e);
            const auto t0 = std::chrono::steady_clock::now();
            e.Frame(kDt);
            frameUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            ++frames;
            const StageManager* stage = _GameManager::stageManager();
            if (stage && stage->isLevelEnded()) break;
        }
        state.PauseTiming();
        game.host.reset();
        state.ResumeTiming();
    }
    std::sort(frameUs.begin(), frameUs.end());
    double sum = 0;
    for (double v : frameUs) sum += v;
    state.counters["median_us_per_frame"] = frameUs.empty() ? 0 : frameUs[frameUs.size() / 2];
    state.counters["mean_us_per_frame"] = frameUs.empty() ? 0 : sum / static_cast<double>(frameUs.size());
    state.counters["frames_per_level"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_LevelFrame(benchmark::State& state) { PlayLevel(state, true); }
void BM_LevelFrameWithoutUi(benchmark::State& state) { PlayLevel(state, false); }

// ---- the same colliders in Bullet used directly ----

// Passes a pair only when one side is a trigger and one side has a body, as the engine does.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        const bool bodyA = oa->getInternalType() == btCollisionObject::CO_RIGID_BODY;
        const bool bodyB = ob->getInternalType() == btCollisionObject::CO_RIGID_BODY;
        return bodyA != bodyB || (bodyA && bodyB);
    }
};

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btVector3> start;
    std::vector<bool> moving;
    std::vector<bool> gone;  // left the track behind the knife, as a board destroys itself
    float travelled = 0;
    float speed = 0.6f;
    double accumulator = 0;
    std::vector<bench::Pair> pairs, found;

    RawWorld() { broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter); }
    ~RawWorld() {
        for (size_t i = 0; i < objects.size(); ++i) {
            btCollisionObject* o = objects[i].get();
            if (gone[i]) continue;
            if (auto* b = btRigidBody::upcast(o))
                world.removeRigidBody(b);
            else
                world.removeCollisionObject(o);
        }
    }

    void Add(const engine::BoxCollider& c, bool isMoving) {
        const engine::Transform& t = c.transform();
        const engine::Vec3 half = c.size * t.lossyScale() * 0.5f;
        const engine::Vec3 p = t.TransformPoint(c.center);
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
        std::unique_ptr<btCollisionObject> o;
        if (c.attachedRigidbody()) {
            btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shapes.back().get());
            auto body = std::make_unique<btRigidBody>(ci);
            body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            body->forceActivationState(DISABLE_DEACTIVATION);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            o = std::move(body);
        } else {
            o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o->forceActivationState(DISABLE_DEACTIVATION);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        }
        start.push_back(o->getWorldTransform().getOrigin());
        moving.push_back(isMoving);
        gone.push_back(false);
        objects.push_back(std::move(o));
    }

    // One frame as the game runs it: the due fixed steps, then the track moves.
    void Frame(float dt) {
        bench::StepsDue(accumulator, dt, [&] {
            // The trigger bookkeeping the engine does: pairs in contact this step against the last.
            bench::StepAndFindTouching(world, dispatcher, found);
            pairs.swap(found);
        });
        travelled += speed * dt;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!moving[i] || gone[i]) continue;
            const btVector3 at = start[i] - btVector3(0, 0, travelled);
            objects[i]->getWorldTransform().setOrigin(at);
            if (at.z() <= -4.0f) {
                world.removeCollisionObject(objects[i].get());
                gone[i] = true;
            }
        }
    }
};

// How many frames the bot's play of the level takes, to the frame it ends on.
int64_t LevelFrames() {
    Game game;
    app::Autoplay bot(app::Autoplay::Style::Perfect, 1);
    app::AutoplayFlow flow;
    engine::Engine& e = game.host->engine();
    e.Frame(kDt);
    int64_t frames = 0;
    while (frames < kMaxFrames) {
        bot.Poll(e, game.host->input());
        flow.Poll(e);
        e.Frame(kDt);
        ++frames;
        const StageManager* stage = _GameManager::stageManager();
        if (stage && stage->isLevelEnded()) break;
    }
    return frames;
}

void BM_RawBulletSameColliders(benchmark::State& state) {
    const int64_t frames = LevelFrames();
    Game game;
    engine::Engine& e = game.host->engine();
    e.Frame(kDt);  // the spawner lays the track out on its start
    std::vector<engine::BoxCollider*> colliders;
    for (auto& root : e.activeScene().roots()) root->GetComponentsInChildren(colliders, false);
    std::erase_if(colliders, [](const engine::BoxCollider* c) { return !c->isActiveAndEnabled(); });
    const float speed = _GameManager::GameConfig() ? _GameManager::GameConfig()->speed : 0.6f;
    double us = 0;
    for (auto _ : state) {
        // Each iteration plays as many frames as the bot's play of the level took, from the
        // track as laid out.
        state.PauseTiming();
        RawWorld raw;
        raw.speed = speed;
        for (engine::BoxCollider* c : colliders) raw.Add(*c, c->object().Path().rfind("/Spawner", 0) == 0);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < frames; ++i) raw.Frame(kDt);
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["colliders"] = static_cast<double>(colliders.size());
    state.counters["frames_per_level"] = static_cast<double>(frames);
    state.counters["mean_us_per_frame"] = us / static_cast<double>(frames * state.iterations());
}

}  // namespace

BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LevelFrameWithoutUi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawBulletSameColliders)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
