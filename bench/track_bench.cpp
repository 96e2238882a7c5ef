// What a frame of a long track costs, and how that grows with the track: synthetic levels of
// 50, 200 and 800 boards (five empty boards, then an object with its three zones on every
// other board, the finish line and two boards after it) played headless through the whole
// game; the same game played by the perfect bot as `--headless --autoplay` plays it; the same
// colliders in Bullet used directly, with the same pair rules, moved the same way at the
// configured speed towards the knife, frame for frame; and a hand-written loop that does only
// what the rules need of a frame (move the boards, test each trigger's box against the knife's
// box at every physics step, count the enters and exits), the floor for any design.
//
//   track_bench                         every size, the table below
//   track_bench --boards 200 --frames 3000
//   track_bench --play 200 [--autoplay] plays a 200-board track to its end headless, no Bullet
//                                       beside it (for measuring the process from outside);
//                                       without the bot one tap starts play and nothing cuts
//   track_bench --layout 200            prints the laid-out track (tools/godot_compare.sh
//                                       rebuilds it for the other engine)
//
// Each row: microseconds per simulated frame of 1/60 s (median, 99th percentile), for the
// game, the bot-played game, bare Bullet and the rules alone; the bot's frame, bare Bullet's
// and the rules' as multiples of the game's median (game/rules the other way round), and the
// game's p99 over its median. "start" is the time from an empty process state to the end of the
// first gameplay frame. The runs of one size take turns, so a busy machine slows them alike.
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
#include "app/autoplay.h"
#include "app/autoplay_flow.h"
#include "app/host.h"
#include "app/run_report.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/prefs.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/core/level.h"
#include "game/cutting/tool.h"
#include "game/stage/board_plate.h"
#include "game/stage/stage_manager.h"
#include "raw_trigger_pairs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kDt = bench::kTrackDt;
constexpr float kFixed = bench::kPhysicsStep;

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
        bench::StepsDue(accumulator, dt, [&] {
            bench::StepAndFindTouching(world, dispatcher, found);
            events += static_cast<int64_t>(found.size());
            for (const auto& p : pairs)
                if (!std::binary_search(found.begin(), found.end(), p)) ++events;
            pairs.swap(found);
        });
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

// ---- the rules' work alone ----

// Axis-aligned box of a box collider in world space as laid out.
struct Box {
    engine::Vec3 min, max;
};

Box WorldBox(const engine::BoxCollider& c) {
    const engine::Transform& t = c.transform();
    Box b{engine::Vec3(1e30f), engine::Vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        const engine::Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        const engine::Vec3 p = t.TransformPoint(c.center + corner * c.size);
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// Every board of the track as a z, every trigger as its box relative to its board, the knife as
// one box: a frame moves the boards, each physics step tests the triggers of boards still on
// the track against the knife and counts what entered and what left.
struct RulesTrack {
    std::vector<float> boardZ;
    struct Trigger {
        Box box;  // at board z 0
        uint32_t board;
        bool inside = false;
    };
    std::vector<Trigger> triggers;
    Box knife{};
    float speed = 0;
    double accumulator = 0;
    int64_t events = 0;

    void Frame(float dt) {
        bench::StepsDue(accumulator, dt, [&] {
            for (Trigger& t : triggers) {
                const float z = boardZ[t.board];
                if (z <= -4.0f) continue;
                const bool inside = t.box.min.x <= knife.max.x && t.box.max.x >= knife.min.x &&
                                    t.box.min.y <= knife.max.y && t.box.max.y >= knife.min.y &&
                                    t.box.min.z + z <= knife.max.z && t.box.max.z + z >= knife.min.z;
                events += inside != t.inside;
                t.inside = inside;
            }
        });
        const float dz = speed * dt;
        for (float& z : boardZ)
            if (z > -4.0f) z -= dz;
    }
};

RulesTrack MakeRules(engine::Engine& e, const std::vector<engine::BoxCollider*>& colliders) {
    RulesTrack rules;
    std::vector<const BoardPlate*> boards;
    for (auto& root : e.activeScene().roots()) root->GetComponentsInChildren(boards, false);
    for (const BoardPlate* b : boards) rules.boardZ.push_back(b->transform().position().z);
    if (const Tool* tool = Tool::Find())
        if (const auto* blade = tool->object().GetComponent<engine::BoxCollider>()) rules.knife = WorldBox(*blade);
    for (const engine::BoxCollider* c : colliders) {
        if (!c->isTrigger || c->attachedRigidbody()) continue;
        const BoardPlate* board = c->object().GetComponentInParent<BoardPlate>();
        if (!board) continue;
        const auto it = std::find(boards.begin(), boards.end(), board);
        if (it == boards.end()) continue;
        const auto index = static_cast<uint32_t>(it - boards.begin());
        Box box = WorldBox(*c);
        box.min.z -= rules.boardZ[index];
        box.max.z -= rules.boardZ[index];
        rules.triggers.push_back({box, index});
    }
    return rules;
}

// The pieces of a `--headless --autoplay` run, polled at the start of every frame as there.
// It notes the frames on which the bot tapped, so a run without it can tap on the same frames.
struct Bot {
    app::Autoplay bot{app::Autoplay::Style::Perfect, 1};
    app::AutoplayFlow flow;
    app::RunReport report;
    std::vector<int64_t> tapFrames;
    int64_t frame = 0;
    void Attach(TrackGame& game) {
        engine::Engine& e = game.engine();
        engine::InputSystem& input = game.host->input();
        e.onFrameStart = [this, &e, &input] {
            report.Poll();
            const int taps = bot.taps();
            bot.Poll(e, input);
            flow.Poll(e);
            if (bot.taps() != taps) tapFrames.push_back(frame);
            ++frame;
        };
    }
};

bool LevelEnded() {
    const StageManager* stage = _GameManager::stageManager();
    return !stage || stage->isLevelEnded();
}

struct Row {
    int boards = 0;
    size_t colliders = 0;
    Stats game, bot, raw, rules;
    int64_t frames = 0;      // frames timed per run: the level's whole play
    bool sameEnd = true;     // the replayed taps ended the level on the bot's frame
    double startMs = 0;
};

double TimeFrame(engine::Engine& e) {
    const auto t0 = Clock::now();
    e.Frame(kDt);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// Both game runs time the level's play from the press that starts it to the frame it ends on
// (at most `frames`): the bot's run, and a run without the bot whose taps come from outside on
// the bot's frames, so the two do the same play and differ by what the bot costs. The track is
// held under the menu until that press; a frame of a held track moves nothing.
Row Measure(int boards, int frames, int repeats) {
    Row row;
    row.boards = boards;
    std::vector<double> gameUs, botUs, rawUs, rulesUs, starts;
    for (int r = 0; r < repeats; ++r) {
        std::vector<int64_t> taps;
        int64_t botFrames = 0;
        {
            TrackGame game(boards);
            Bot bot;
            bot.Attach(game);
            for (; botFrames < frames && !LevelEnded(); ++botFrames) botUs.push_back(TimeFrame(game.engine()));
            game.engine().onFrameStart = nullptr;
            taps = bot.tapFrames;
        }
        {
            TrackGame game(boards);
            starts.push_back(game.startMs);
            game.Tap();  // the press that starts play, as the bot's first frame makes it
            size_t next = 0;
            int64_t i = 0;
            for (; i < frames && !LevelEnded(); ++i) {
                if (next < taps.size() && taps[next] == i) {
                    game.Tap();
                    ++next;
                }
                gameUs.push_back(TimeFrame(game.engine()));
            }
            row.sameEnd = row.sameEnd && i == botFrames;
            row.frames = i;
        }
        // The raw side and the rules start from the same track, laid out by a fresh game.
        std::vector<engine::BoxCollider*> colliders;
        TrackGame game(boards);
        const float speed = _GameManager::GameConfig() ? _GameManager::GameConfig()->speed : 0.6f;
        RawTrack raw;
        raw.speed = speed;
        for (auto& root : game.engine().activeScene().roots()) root->GetComponentsInChildren(colliders, false);
        for (engine::BoxCollider* c : colliders)
            if (c->isActiveAndEnabled()) raw.Add(*c);
        std::erase_if(colliders, [](const engine::BoxCollider* c) { return !c->isActiveAndEnabled(); });
        RulesTrack rules = MakeRules(game.engine(), colliders);
        rules.speed = speed;
        row.colliders = raw.items.size();
        for (int64_t i = 0; i < row.frames; ++i) {
            const auto t0 = Clock::now();
            raw.Frame(kDt);
            rawUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        for (int64_t i = 0; i < row.frames; ++i) {
            const auto t0 = Clock::now();
            rules.Frame(kDt);
            rulesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        // Kept live, so the loop is not optimised away.
        if (rules.events < 0) std::printf("%lld\n", static_cast<long long>(rules.events));
    }
    row.game = Summarise(gameUs);
    row.bot = Summarise(botUs);
    row.raw = Summarise(rawUs);
    row.rules = Summarise(rulesUs);
    row.startMs = Summarise(starts).median;
    return row;
}

// Plays a track headless from its first frame to the level's end, or `maxFrames`.
int Play(int boards, int64_t maxFrames, bool autoplay) {
    TrackGame game(boards);
    engine::Engine& e = game.engine();
    Bot bot;
    if (autoplay)
        bot.Attach(game);
    else
        game.Tap();  // play starts, and nothing cuts
    int64_t n = 1;
    const auto t0 = Clock::now();
    for (; n < maxFrames && !e.quitRequested(); ++n) {
        e.Frame(kDt);
        const StageManager* stage = _GameManager::stageManager();
        if (!stage || stage->isLevelEnded()) break;
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    e.onFrameStart = nullptr;
    std::printf("played %d boards%s: %lld frames in %.3f s (%.2f us per frame), start %.2f ms\n", boards,
                autoplay ? " with the bot" : "", static_cast<long long>(n), s, s * 1e6 / static_cast<double>(n),
                game.startMs);
    return 0;
}

size_t CountObjects(const engine::Object& o) {
    size_t n = 1;
    for (const auto& c : o.children()) n += CountObjects(*c);
    return n;
}

// The laid-out track as the side-by-side comparison script rebuilds it elsewhere: one line per
// board (its z and how many objects it carries, itself included, active or not), then one per enabled box collider (the board it rides on or -1, trigger or
// solid, with a rigid body or not, world centre and half sizes as laid).
int Layout(int boards) {
    TrackGame game(boards);
    engine::Engine& e = game.engine();
    std::vector<const BoardPlate*> plates;
    std::vector<engine::BoxCollider*> colliders;
    for (auto& root : e.activeScene().roots()) {
        root->GetComponentsInChildren(plates, false);
        root->GetComponentsInChildren(colliders, false);
    }
    std::printf("speed %.6f fixed %.6f destroy %.6f\n",
                _GameManager::GameConfig() ? _GameManager::GameConfig()->speed : 0.6f, kFixed, -4.0f);
    for (const BoardPlate* b : plates)
        std::printf("board %.6f %zu\n", b->transform().position().z, CountObjects(b->object()));
    for (const engine::BoxCollider* c : colliders) {
        if (!c->isActiveAndEnabled()) continue;
        const BoardPlate* b = c->object().GetComponentInParent<BoardPlate>();
        const auto it = std::find(plates.begin(), plates.end(), b);
        const long index = b && it != plates.end() ? static_cast<long>(it - plates.begin()) : -1;
        const Box box = WorldBox(*c);
        const engine::Vec3 mid = (box.min + box.max) * 0.5f, half = (box.max - box.min) * 0.5f;
        std::printf("box %ld %d %d %.6f %.6f %.6f %.6f %.6f %.6f\n", index, c->isTrigger ? 1 : 0,
                    c->attachedRigidbody() ? 1 : 0, mid.x, mid.y, mid.z, half.x, half.y, half.z);
    }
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
    std::vector<int> sizes{50, 200, 800};
    int frames = 100000;
    int repeats = 3;
    int play = 0, layout = 0;
    bool autoplay = false;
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
            play = std::max(8, std::atoi(argv[++i]));
        else if (a == "--layout" && more)
            layout = std::max(8, std::atoi(argv[++i]));
        else if (a == "--autoplay")
            autoplay = true;
        else {
            std::fprintf(stderr,
                         "usage: track_bench [--boards N,N..] [--frames F] [--repeats R] | --play N [--autoplay] | --layout N\n");
            return 2;
        }
    }
    app::RegisterAllTypes();
    if (play) return Play(play, 1000000, autoplay);
    if (layout) return Layout(layout);
    std::printf("a level's play of at most %d frames of 1/60 s per run, %d runs per size; microseconds per frame\n",
                frames, repeats);
    std::printf("%6s %9s | %8s %8s | %8s %8s | %8s %8s | %8s %8s | %7s %7s %7s %7s | %8s %7s\n", "boards", "colliders",
                "game med", "p99", "bot med", "p99", "raw med", "p99", "rules", "p99", "bot/gm", "raw/gm", "gm/rul",
                "p99/med", "start ms", "frames");
    std::vector<Row> rows;
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    for (int n : sizes) {
        const Row r = Measure(n, frames, repeats);
        rows.push_back(r);
        std::printf("%6d %9zu | %8.2f %8.2f | %8.2f %8.2f | %8.2f %8.2f | %8.3f %8.3f | %6.2fx %6.2fx %6.1fx %6.2fx | %8.2f %6lld%s\n",
                    r.boards, r.colliders, r.game.median, r.game.p99, r.bot.median, r.bot.p99, r.raw.median, r.raw.p99,
                    r.rules.median, r.rules.p99, ratio(r.bot.median, r.game.median), ratio(r.raw.median, r.game.median),
                    ratio(r.game.median, r.rules.median), ratio(r.game.p99, r.game.median), r.startMs, static_cast<long long>(r.frames),
                    r.sameEnd ? "" : " (the replayed taps ended elsewhere)");
    }
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i - 1].game.median > 0)
            std::printf("%d boards cost %.2fx the %d-board frame\n", rows[i].boards,
                        rows[i].game.median / rows[i - 1].game.median, rows[i - 1].boards);
    return 0;
}
