// What a frame of a real level costs: the largest shipped level played headless by the bot,
// from its first frame to its end, timing every frame; and, for scale, one step of Bullet used
// directly on the same colliders, with the same pair filter, moving the same way.
//
//   build/test/bench/level_bench            (or any build with benchmarks on)
//
// LevelFrame reports the median and mean microseconds of one simulated frame over the whole
// level; LevelFrameWithoutUi the same level with the game's interface (the "GameCanvas"
// object: HUD, level number, emoji, hints, panels) removed before the first timed frame, so
// the two tell what the interface costs a headless frame; RawBulletSameColliders the
// microseconds of one bare physics step.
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

// Plays the level to its end with the bot, timing every frame. One untimed frame first, in
// which the interface is removed when `withUi` is false.
void PlayLevel(benchmark::State& state, bool withUi) {
    std::vector<double> frameUs;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Game game;
        app::Autoplay bot(app::Autoplay::Style::Perfect, 1);
        engine::Engine& e = game.host->engine();
        if (!withUi) {
            engine::Object* ui = e.Find("/GameCanvas");
            if (!ui) state.SkipWithError("no /GameCanvas in the gameplay scene");
            else e.Destroy(ui);
        }
        e.Frame(kDt);
        state.ResumeTiming();
        for (int i = 0; i < 120 * 60; ++i) {
            bot.Poll(e, game.host->input());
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
    float travelled = 0;
    float speed = 0.6f;
    std::vector<bench::Pair> pairs, found;

    RawWorld() { broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter); }
    ~RawWorld() {
        for (auto& o : objects) {
            if (auto* b = btRigidBody::upcast(o.get()))
                world.removeRigidBody(b);
            else
                world.removeCollisionObject(o.get());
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
        objects.push_back(std::move(o));
    }

    void Step(float dt, float levelLength) {
        travelled += speed * dt;
        if (travelled > levelLength) travelled = 0;
        for (size_t i = 0; i < objects.size(); ++i)
            if (moving[i]) objects[i]->getWorldTransform().setOrigin(start[i] - btVector3(0, 0, travelled));
        bench::ClearManifolds(dispatcher);
        world.stepSimulation(dt, 0, dt);
        // The trigger bookkeeping the engine does: pairs in contact this step against the last.
        bench::TouchingPairs(dispatcher, found);
        pairs.swap(found);
    }
};

void BM_RawBulletSameColliders(benchmark::State& state) {
    Game game;
    engine::Engine& e = game.host->engine();
    e.Frame(kDt);  // the spawner lays the track out on its start
    RawWorld raw;
    std::vector<engine::BoxCollider*> colliders;
    for (auto& root : e.activeScene().roots()) root->GetComponentsInChildren(colliders, false);
    size_t active = 0;
    float farthest = 0;
    for (engine::BoxCollider* c : colliders) {
        if (!c->isActiveAndEnabled()) continue;
        const bool onTrack = c->object().Path().rfind("/Spawner", 0) == 0;
        raw.Add(*c, onTrack);
        farthest = std::max(farthest, c->transform().position().z);
        ++active;
    }
    for (auto _ : state) raw.Step(0.02f, farthest + 4.0f);
    state.counters["colliders"] = static_cast<double>(active);
}

}  // namespace

BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LevelFrameWithoutUi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawBulletSameColliders)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
