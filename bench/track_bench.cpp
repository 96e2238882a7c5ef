// What a frame of a long track costs, and how that grows with the track: synthetic levels of
// 50, 200 and 400 boards (five empty boards, then an object with its three zones on every
// other board, the finish line and two boards after it) played headless through the whole
// game, beside the same colliders in Bullet used directly, with the same pair rules, moved the
// same way at the configured speed towards the knife, frame for frame.
//
//   track_bench                         every size, the table below
//   track_bench --boards 200 --frames 3000
//   track_bench --play 200              plays a 200-board track to its end headless, no Bullet
//                                       beside it (for measuring the process from outside)
//
// Each row: microseconds per simulated frame of 1/60 s (median, 99th percentile, mean), for
// the game and for bare Bullet, the ratio of the medians, and the game's p99 over its median.
// "start" is the time from an empty process state to the end of the first gameplay frame.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "track_game.h"
#include "app/host.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/prefs.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/core/level.h"
#include "game/stage/board_plate.h"
#include "game/stage/stage_manager.h"
#include "raw_trigger_pairs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kDt = bench::kTrackDt;
constexpr float kFixed = 0.02f;

using bench::TrackGame;

struct Stats {
    double median = 0, p99 = 0, mean = 0;
};

Stats Summarise(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * 0.99))];
    s.mean = sum / static_cast<double>(v.size());
    return s;
}

// ---- the same colliders in Bullet used directly ----

struct RawInfo {
    bool trigger = false;
    const void* body = nullptr;  // the rigid body, or null
    bool dynamic = false;
};

// The engine's pair rules: a trigger and a body, or a solid pair that moves something; never
// two colliders of one body.
struct RawFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const RawInfo*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        const auto* b = static_cast<const RawInfo*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        if (a->body && a->body == b->body) return false;
        if (a->trigger || b->trigger) return a->body || b->body;
        return a->dynamic || b->dynamic;
    }
};

struct RawTrack {
    struct Item {
        std::unique_ptr<btBoxShape> shape;
        std::unique_ptr<btCollisionObject> object;
        RawInfo info;
        bool moving = false;
        float boardZ = 0;  // world z of the board it rides on
        bool inWorld = true;
    };
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    RawFilter filter;
    std::vector<std::unique_ptr<Item>> items;  // fixed addresses: Bullet keeps pointers to their parts
    std::vector<bench::Pair> pairs, found;
    float speed = 0;
    double accumulator = 0;
    int64_t events = 0;

    RawTrack() { broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter); }
    ~RawTrack() {
        for (auto& it : items) {
            if (!it->inWorld) continue;
            if (auto* b = btRigidBody::upcast(it->object.get()))
                world.removeRigidBody(b);
            else
                world.removeCollisionObject(it->object.get());
        }
    }

    void Add(const engine::BoxCollider& c) {
        const engine::Transform& t = c.transform();
        const engine::Vec3 half = glm::abs(c.size * t.lossyScale()) * 0.5f;
        const engine::Vec3 p = t.TransformPoint(c.center);
        const engine::Quat q = t.rotation();
        const btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
        auto owned = std::make_unique<Item>();
        Item& it = *owned;
        it.shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
        const engine::RigidBody* rb = c.attachedRigidbody();
        it.info = {c.isTrigger, rb, rb && !rb->isKinematic};
        const int flags = c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        if (rb) {
            btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, it.shape.get());
            auto body = std::make_unique<btRigidBody>(ci);
            body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | flags);
            body->forceActivationState(DISABLE_DEACTIVATION);
            body->setWorldTransform(pose);
            body->setUserPointer(&it.info);
            world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            it.object = std::move(body);
        } else {
            it.object = std::make_unique<btCollisionObject>();
            it.object->setCollisionShape(it.shape.get());
            it.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | flags);
            it.object->forceActivationState(DISABLE_DEACTIVATION);
            it.object->setWorldTransform(pose);
            it.object->setUserPointer(&it.info);
            world.addCollisionObject(it.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        }
        if (const BoardPlate* board = c.object().GetComponentInParent<BoardPlate>()) {
            it.moving = true;
            it.boardZ = board->transform().position().z;
        }
        items.push_back(std::move(owned));
    }

    // One frame as the game runs it: the due fixed steps, then the boards move; a board that
    // reaches the end of the track leaves.
    void Frame(float dt) {
        accumulator += dt;
        while (accumulator + 1e-9 >= kFixed) {
            accumulator -= kFixed;
            bench::ClearManifolds(dispatcher);
            world.stepSimulation(kFixed, 0, kFixed);
            bench::TouchingPairs(dispatcher, found);
            events += static_cast<int64_t>(found.size());
            for (const auto& p : pairs)
                if (!std::binary_search(found.begin(), found.end(), p)) ++events;
            pairs.swap(found);
        }
        const float dz = speed * dt;
        for (auto& owned : items) {
            Item& it = *owned;
            if (!it.moving || !it.inWorld) continue;
            it.boardZ -= dz;
            btTransform& t = it.object->getWorldTransform();
            t.setOrigin(t.getOrigin() - btVector3(0, 0, dz));
            if (it.boardZ <= -4.0f) {
                world.removeCollisionObject(it.object.get());
                it.inWorld = false;
            }
        }
    }
};

struct Row {
    int boards = 0;
    size_t colliders = 0;
    Stats game, raw;
    double startMs = 0;
};

Row Measure(int boards, int frames, int repeats) {
    Row row;
    row.boards = boards;
    std::vector<double> gameUs, rawUs, starts;
    for (int r = 0; r < repeats; ++r) {
        std::vector<engine::BoxCollider*> colliders;
        {
            TrackGame game(boards);
            starts.push_back(game.startMs);
            engine::Engine& e = game.engine();
            for (int i = 0; i < frames; ++i) {
                const auto t0 = Clock::now();
                e.Frame(kDt);
                gameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            }
        }
        // The raw side starts from the same track, laid out by a fresh game.
        TrackGame game(boards);
        RawTrack raw;
        raw.speed = _GameManager::GameConfig() ? _GameManager::GameConfig()->speed : 0.6f;
        for (auto& root : game.engine().activeScene().roots()) root->GetComponentsInChildren(colliders, false);
        for (engine::BoxCollider* c : colliders)
            if (c->isActiveAndEnabled()) raw.Add(*c);
        row.colliders = raw.items.size();
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            raw.Frame(kDt);
            rawUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    row.game = Summarise(gameUs);
    row.raw = Summarise(rawUs);
    row.startMs = Summarise(starts).median;
    return row;
}

// Plays a track headless from its first frame to the level's end, or `maxFrames`.
int Play(int boards, int64_t maxFrames) {
    TrackGame game(boards);
    engine::Engine& e = game.engine();
    int64_t n = 1;
    const auto t0 = Clock::now();
    for (; n < maxFrames && !e.quitRequested(); ++n) {
        e.Frame(kDt);
        const StageManager* stage = _GameManager::stageManager();
        if (!stage || stage->isLevelEnded()) break;
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("played %d boards: %lld frames in %.3f s (%.2f us per frame), start %.2f ms\n", boards,
                static_cast<long long>(n), s, s * 1e6 / static_cast<double>(n), game.startMs);
    return 0;
}

std::vector<int> ParseList(const char* s) {
    std::vector<int> out;
    for (const char* p = s; *p;) {
        out.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes{50, 200, 400};
    int frames = 1800;
    int repeats = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--boards" && more)
            sizes = ParseList(argv[++i]);
        else if (a == "--frames" && more)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--repeats" && more)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (a == "--play" && more)
            return Play(std::max(8, std::atoi(argv[++i])), 1000000);
        else {
            std::fprintf(stderr, "usage: track_bench [--boards N,N..] [--frames F] [--repeats R] | --play N\n");
            return 2;
        }
    }
    app::RegisterAllTypes();
    std::printf("%d frames of 1/60 s per run, %d runs per size; microseconds per frame\n", frames, repeats);
    std::printf("%6s %9s | %8s %8s %8s | %8s %8s %8s | %11s %9s | %8s\n", "boards", "colliders", "game med", "p99",
                "mean", "raw med", "p99", "mean", "game/raw", "p99/med", "start ms");
    std::vector<Row> rows;
    for (int n : sizes) {
        const Row r = Measure(n, frames, repeats);
        rows.push_back(r);
        std::printf("%6d %9zu | %8.2f %8.2f %8.2f | %8.2f %8.2f %8.2f | %10.2fx %8.2fx | %8.2f\n", r.boards,
                    r.colliders, r.game.median, r.game.p99, r.game.mean, r.raw.median, r.raw.p99, r.raw.mean,
                    r.raw.median > 0 ? r.game.median / r.raw.median : 0.0,
                    r.game.median > 0 ? r.game.p99 / r.game.median : 0.0, r.startMs);
    }
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i - 1].game.median > 0)
            std::printf("%d boards cost %.2fx the %d-board frame\n", rows[i].boards,
                        rows[i].game.median / rows[i - 1].game.median, rows[i - 1].boards);
    return 0;
}
