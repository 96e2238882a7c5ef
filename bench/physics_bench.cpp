// What one physics step of a level's track costs: through the engine's components and world,
// and the same colliders in Bullet used directly, with the same broadphase filter and the same
// trigger bookkeeping. A third run lets every pair through to show what the filter saves.
//
// The track: 50 boards sliding along -z, each with a trigger box; 22 of them carry an object
// with its own trigger box and three zone trigger boxes; one knife with a kinematic body and a
// trigger box stands still at the origin. 139 colliders. Boards that pass z = -4 go back to
// the far end, so every step looks alike.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "raw_trigger_pairs.h"

namespace {

constexpr int kBoards = 50;
constexpr float kSpacing = 0.6f;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 0.6f;  // units per second
constexpr float kDestroyZ = -4.0f;
constexpr float kFirstZ = -2.0f;

bool CarriesObject(int board) { return board >= 3 && board % 2 == 1 && board < 3 + 2 * 22; }

const engine::Vec3 kBoardSize(1.0f, 0.1f, 0.5f);
const engine::Vec3 kObjectOffset(0.0f, 0.2f, 0.0f);
const engine::Vec3 kObjectSize(0.3f, 0.3f, 0.3f);
const float kZoneZ[3] = {-0.1f, 0.0f, 0.1f};
const engine::Vec3 kZoneSize(0.3f, 0.3f, 0.1f);
const engine::Vec3 kKnifePosition(0.0f, 0.2f, 0.0f);
const engine::Vec3 kKnifeSize(0.05f, 0.4f, 0.3f);

float NextZ(float z) {
    z -= kSpeed * kStep;
    return z <= kDestroyZ ? z + kBoards * kSpacing : z;
}

// Counts what reaches the knife, so that the work cannot be skipped.
class Counter : public engine::Component {
public:
    int64_t events = 0;
    void OnTriggerEnter(engine::Collider&) override { ++events; }
    void OnTriggerStay(engine::Collider&) override { ++events; }
    void OnTriggerExit(engine::Collider&) override { ++events; }
};

void BM_EngineTrack(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Engine engine;
    engine::PhysicsWorld physics;
    auto box = [](engine::Object& o, const engine::Vec3& size) {
        auto* b = o.AddComponent<engine::BoxCollider>();
        b->size = size;
        b->isTrigger = true;
    };
    std::vector<engine::Object*> boards;
    for (int i = 0; i < kBoards; ++i) {
        engine::Object* board = engine.CreateObject("Board");
        board->transform().localPosition = engine::Vec3(0, 0, kFirstZ + kSpacing * i);
        box(*board, kBoardSize);
        boards.push_back(board);
        if (!CarriesObject(i)) continue;
        engine::Object* object = engine.CreateObject("Object", &board->transform());
        object->transform().localPosition = kObjectOffset;
        box(*object, kObjectSize);
        for (float z : kZoneZ) {
            engine::Object* zone = engine.CreateObject("Zone", &object->transform());
            zone->transform().localPosition = engine::Vec3(0, 0, z);
            box(*zone, kZoneSize);
        }
    }
    engine::Object* knife = engine.CreateObject("Knife");
    knife->transform().localPosition = kKnifePosition;
    knife->AddComponent<engine::RigidBody>()->isKinematic = true;
    box(*knife, kKnifeSize);
    auto* counter = knife->AddComponent<Counter>();

    for (auto _ : state) {
        for (engine::Object* b : boards) b->transform().localPosition.z = NextZ(b->transform().localPosition.z);
        physics.OnFixedStep(kStep);
    }
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
    state.counters["narrow_pairs"] = static_cast<double>(physics.broadphasePairCount());
    state.counters["events/step"] =
        benchmark::Counter(static_cast<double>(counter->events), benchmark::Counter::kAvgIterations);
}

// ---- the same track in Bullet directly ----

struct RawObject {
    bool knife = false;
    float localZ = 0;  // offset from its board along z
    float y = 0;
    int board = -1;  // -1 for the knife
};

struct KnifeFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a =
            static_cast<const RawObject*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        const auto* b =
            static_cast<const RawObject*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        return a->knife != b->knife;  // only a pair with the body can notify
    }
};

struct RawTrack {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    KnifeFilter filter;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<RawObject>> info;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::unique_ptr<btRigidBody> knife;
    std::vector<float> boardZ;
    std::vector<bench::Pair> pairs, found;
    int64_t events = 0;

    explicit RawTrack(bool filtered) {
        if (filtered) broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        for (int i = 0; i < kBoards; ++i) {
            boardZ.push_back(kFirstZ + kSpacing * i);
            Add(i, 0, 0, kBoardSize);
            if (!CarriesObject(i)) continue;
            Add(i, kObjectOffset.y, 0, kObjectSize);
            for (float z : kZoneZ) Add(i, kObjectOffset.y, z, kZoneSize);
        }
        auto* ko = new RawObject{true, 0, kKnifePosition.y, -1};
        info.emplace_back(ko);
        btBoxShape* shape = Shape(kKnifeSize);
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape);
        knife = std::make_unique<btRigidBody>(ci);
        knife->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        knife->forceActivationState(DISABLE_DEACTIVATION);
        knife->setUserPointer(ko);
        knife->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, kKnifePosition.y, 0)));
        world.addRigidBody(knife.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }

    ~RawTrack() {
        world.removeRigidBody(knife.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    btBoxShape* Shape(const engine::Vec3& size) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        return shapes.back().get();
    }

    void Add(int board, float y, float z, const engine::Vec3& size) {
        auto* ri = new RawObject{false, z, y, board};
        info.emplace_back(ri);
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(Shape(size));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->forceActivationState(DISABLE_DEACTIVATION);
        o->setUserPointer(ri);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, y, boardZ[board] + z)));
        // One group for all: without the filter, every overlapping pair reaches the narrow
        // phase (Bullet would otherwise skip static pairs by group on its own).
        world.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        objects.push_back(std::move(o));
    }

    void Step() {
        for (float& z : boardZ) z = NextZ(z);
        for (auto& o : objects) {
            const auto* ri = static_cast<const RawObject*>(o->getUserPointer());
            o->getWorldTransform().setOrigin(btVector3(0, ri->y, boardZ[ri->board] + ri->localZ));
        }
        bench::ClearManifolds(dispatcher);
        world.stepSimulation(kStep, 0, kStep);
        bench::TouchingPairs(dispatcher, found);
        // Enters and stays are the found pairs; exits those of the last step not found again.
        events += static_cast<int64_t>(found.size());
        for (const auto& p : pairs)
            if (!std::binary_search(found.begin(), found.end(), p)) ++events;
        pairs.swap(found);
    }
};

void BM_RawBulletTrack(benchmark::State& state) {
    RawTrack track(state.range(0) != 0);
    for (auto _ : state) track.Step();
    state.counters["colliders"] = static_cast<double>(track.objects.size() + 1);
    state.counters["narrow_pairs"] =
        static_cast<double>(track.broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
    state.counters["events/step"] =
        benchmark::Counter(static_cast<double>(track.events), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_EngineTrack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletTrack)->Arg(1)->ArgName("filtered")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletTrack)->Arg(0)->ArgName("filtered")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
