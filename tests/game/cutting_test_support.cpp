/*
 * Builds in code what a cutting track needs (colour tables, cuttable objects, knife, board and
 * finish line) and starts levels on it through the gameplay fixture. TrackData::Make creates the
 * assets and hands them over as plain pointers, while the shared keeper owns them. The fixture's
 * constructor puts the prefabs and colours into a config; StartLevel adds a one-level container,
 * loads the scene and then subscribes to the managers' events, so cuts and level ends collect in
 * the fixture. Tests can also place a knife or single objects directly and fetch their trigger
 * volumes to drive contacts by hand.
 */
#include "cutting_test_support.h"

#include <cmath>
#include <deque>
#include <memory>

#include "engine/animation/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/decal_projector.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/_game_manager.h"
#include "game/core/level.h"
#include "game/core/level_container.h"
#include "game/cutting/object_collider.h"
#include "game/cutting/object_default.h"
#include "game/cutting/object_for_press.h"
#include "game/cutting/tool.h"
#include "game/stage/board_plate.h"
#include "game/stage/spawner.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"

namespace cuttingtest {

namespace {

using gametest::Keep;
engine::Object* Child(engine::Object& parent, const std::string& name) { return gametest::AddChild(parent, name); }

// The template is handed to the keeper while still nearly empty, and callers fill it through the
// returned reference. Its address stays fixed, so pointers to it can be stored at once.
engine::Template& NewTemplate(const std::string& folder, const std::string& name) {
    auto t = std::make_unique<engine::Template>();
    t->path = folder + "/" + name + ".json";
    t->name = name;
    t->root = std::make_unique<engine::Object>(name);
    return Keep(std::move(t));
}

const engine::Material* NewMaterial(const std::string& name, engine::Color color) {
    auto m = std::make_unique<engine::Material>();
    m->path = "materials/" + name + ".json";
    m->name = name;
    m->SetColor(color);
    return &Keep(std::move(m));
}

const engine::Texture* NewTexture(const std::string& name, engine::Color32 c) {
    // One pixel takes exactly four bytes, in the order red, green, blue, alpha.
    auto t = std::make_unique<engine::Texture>(1, 1, std::vector<uint8_t>{c.r, c.g, c.b, c.a});
    t->path = "art/" + name + ".png";
    t->name = name;
    return &Keep(std::move(t));
}

// Names, colours and textures are parallel lists, so an entry without a texture passes null to
// hold its place. In Tomato's table Green has null at index 1, which keeps the yellow texture at
// index 2 beside its name and colour.
ObjectColors* NewTable(const std::string& objectName, std::vector<std::string> names,
                       std::vector<engine::Color32> colors, std::vector<const engine::Texture*> textures) {
    auto t = std::make_unique<ObjectColors>();
    t->path = "colors/" + objectName + ".json";
    t->objectName = objectName;
    t->colorNames = std::move(names);
    t->colors = std::move(colors);
    for (const engine::Texture* tex : textures) t->textures.emplace_back(tex);
    return &Keep(std::move(t));
}

// The order of the materials fixes their indices in the renderer, which is what a component's
// material index counts.
template <class R>
R* AddRenderer(engine::Object& o, std::initializer_list<const engine::Material*> materials) {
    R* r = o.AddComponent<R>();
    for (const engine::Material* m : materials) r->sharedMaterials.emplace_back(m);
    return r;
}

// Returns the box so that a caller can adjust it further, as the board does when it disables its
// volume.
engine::BoxCollider* AddTrigger(engine::Object& o, engine::Vec3 size) {
    auto* box = o.AddComponent<engine::BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return box;
}

// The object's own volume on its root, and its three zones as children along z.
void AddVolumes(engine::Object& root, ObjectOnPlate* owner) {
    root.tag = "ObjectOnPlate";
    AddTrigger(root, {0.6f, 0.5f, 0.6f});
    // Each zone is 0.2 deep, so the three lie end to end without overlap: Good spans -0.3 to -0.1,
    // Perfect -0.1 to 0.1 and ReverseGood 0.1 to 0.3. Together they fill the 0.6 depth of the
    // object's own volume, and a knife moving towards positive z meets them in this order.
    const std::pair<const char*, float> zones[] = {{"Good", -0.2f}, {"Perfect", 0.0f}, {"ReverseGood", 0.2f}};
    for (auto [state, z] : zones) {
        engine::Object* zone = Child(root, state);
        zone->transform().localPosition = {0.0f, 0.0f, z};
        AddTrigger(*zone, {0.6f, 0.5f, 0.2f});
        auto* c = zone->AddComponent<ObjectCollider>();
        c->state = state;
        // The link points at the prototype's component here; a copy needs it to lead to its own
        // object, or a zone would report to the template.
        c->objectOnPlate = owner;
    }
}

// Every parameter of one controller gets the same kind and starts as false, so a controller that
// mixes kinds can't be made with this helper.
const engine::AnimatorController* NewController(const std::string& name, engine::AnimatorParameterKind kind,
                                                std::initializer_list<const char*> parameters) {
    auto c = std::make_unique<engine::AnimatorController>();
    c->path = "animators/" + name + ".json";
    c->name = name;
    for (const char* p : parameters) c->parameters.push_back({p, kind, false});
    return &Keep(std::move(c));
}

}  // namespace

// Each call makes a complete new set of assets. Textures, controllers and the shared materials
// come before the templates that point at them.
TrackData TrackData::Make() {
    TrackData d;
    d.textures["red"] = NewTexture("red", kRed);
    d.textures["yellow"] = NewTexture("yellow", kYellow);
    d.textures["purple"] = NewTexture("purple", kPurple);

    auto container = std::make_unique<ObjectColorsContainer>();
    container->path = "config/_ObjectColorsContainer.json";
    // Tomato's table has to stay first: a test gives a fresh object a kind without a table and
    // expects the first table to answer. Pepper's table has no Green for a similar reason, as
    // another test asks it for that colour and expects no change.
    for (ObjectColors* t : {
             NewTable("Tomato", {"Red", "Green", "Yellow"}, {kRed, kGreen, kYellow},
                      {d.textures["red"], nullptr, d.textures["yellow"]}),
             NewTable("Pepper", {"Red", "Yellow"}, {kRed, kYellow}, {d.textures["red"], d.textures["yellow"]}),
             NewTable("Plum", {"Purple"}, {kPurple}, {d.textures["purple"]}),
             NewTable("Lineberry", {"Red"}, {kRed}, {nullptr}),
             NewTable("Radish", {"Red", "Green"}, {kRed, kGreen}, {nullptr, nullptr}),
         })
        container->objectColorsAsset.emplace_back(t);
    d.colors = &Keep(std::move(container));

    // The knife's parameters are triggers and the objects' are bools, so the two need separate
    // controllers.
    d.knifeController = NewController("knife", engine::AnimatorParameterKind::Trigger, {"Move", "MoveUnsuccessful"});
    d.objectController =
        NewController("object", engine::AnimatorParameterKind::Bool, {"CutGood", "CutPerfect", "CutReverseGood"});
    const engine::Material* white = NewMaterial("white", engine::Color::White());
    const engine::Material* grey = NewMaterial("grey", {0.5f, 0.5f, 0.5f, 1.0f});

    auto prefabs = std::make_unique<ObjectPrefabs>();
    prefabs->path = "config/_ObjectPrefabs.json";

    // ObjectDefault kinds: Full (uncut model) and Cut (the animated cut model).
    for (const char* name : {"Tomato", "Lineberry", "Radish"}) {
        // Radish is the kind without an uncut model: its flag is false, and the two links to the
        // full model stay unset.
        const bool full = std::string(name) != "Radish";
        engine::Template& t = NewTemplate("objects", name);
        engine::Object& root = *t.root;
        auto* o = root.AddComponent<ObjectDefault>();
        o->hasFullObject = full;
        if (full) {
            engine::Object* fullModel = Child(root, "Full");
            o->fullObject = fullModel;
            o->fullObjectMeshRenderer = AddRenderer<engine::MeshRenderer>(*fullModel, {white});
        }
        engine::Object* cut = Child(root, "Cut");
        o->cutObject = cut;
        auto* animator = cut->AddComponent<engine::Animator>();
        animator->controller = d.objectController;
        o->animator = animator;
        // Two materials give this model indices 0 and 1, whereas the press kinds below have index
        // 0 alone.
        o->skinnedMeshRenderer = AddRenderer<engine::SkinnedMeshRenderer>(*cut, {white, grey});
        AddVolumes(root, o);
        d.objects[name] = &t;
        prefabs->objects.emplace_back(&t);
    }

    // ObjectForPress kinds: Pepper by material colour, Plum by texture.
    for (const char* name : {"Pepper", "Plum"}) {
        engine::Template& t = NewTemplate("objects", name);
        engine::Object& root = *t.root;
        auto* o = root.AddComponent<ObjectForPress>();
        o->colorizeMaterial = std::string(name) == "Pepper";
        o->materialTextureIndex = 0;
        engine::Object* model = Child(root, "Model");
        auto* animator = model->AddComponent<engine::Animator>();
        animator->controller = d.objectController;
        o->animator = animator;
        o->skinnedMeshRenderer = AddRenderer<engine::SkinnedMeshRenderer>(*model, {white});
        for (const char* burst : {"BurstA", "BurstB"}) {
            auto* ps = Child(root, burst)->AddComponent<engine::ParticleSystem>();
            // With no start on awake and no loop, a burst waits until code plays it and then emits
            // for one second.
            ps->playOnAwake = false;
            ps->loop = false;
            ps->duration = 1.0f;
            o->ps.emplace_back(ps);
        }
        AddVolumes(root, o);
        d.objects[name] = &t;
        prefabs->objects.emplace_back(&t);
    }
    d.prefabs = &Keep(std::move(prefabs));

    {  // The knife: a thin trigger on a kinematic body, tagged "Player".
        engine::Template& t = NewTemplate("templates", "Knife");
        engine::Object& root = *t.root;
        root.tag = "Player";
        root.transform().localPosition = {0.0f, 0.3f, 0.0f};
        auto* body = root.AddComponent<engine::RigidBody>();
        body->isKinematic = true;
        body->useGravity = false;
        // At 0.02 the knife's volume is a tenth of a zone's depth, so it overlaps two neighbouring
        // zones only for a short stretch around their border.
        AddTrigger(root, {0.2f, 1.0f, 0.02f});
        auto* tool = root.AddComponent<Tool>();
        engine::Object* model = Child(root, "Model");
        // The scale sits on the model child and not on the root, so the trigger volume keeps the
        // size given above.
        model->transform().localScale = {1.0f, 2.0f, 0.5f};
        auto* modelAnimator = model->AddComponent<engine::Animator>();
        modelAnimator->controller = d.knifeController;
        tool->toolAnimator = modelAnimator;
        tool->skinnedMeshRenderer = AddRenderer<engine::SkinnedMeshRenderer>(*model, {grey, white});
        auto* shadowAnimator = Child(root, "Shadow")->AddComponent<engine::Animator>();
        // The shadow uses the knife's own controller and so accepts the same two triggers as the
        // model.
        shadowAnimator->controller = d.knifeController;
        tool->shadowAnimator = shadowAnimator;
        d.knife = &t;
    }

    {  // The board: its trigger volume disabled, its line object inactive until a line is set.
        engine::Template& t = NewTemplate("templates", "Board");
        engine::Object& root = *t.root;
        auto* plate = root.AddComponent<BoardPlate>();
        AddTrigger(root, {1.0f, 0.2f, 1.0f})->SetEnabled(false);
        plate->meshRenderer = AddRenderer<engine::MeshRenderer>(root, {NewMaterial("board", kBoardColor)});
        engine::Object* line = Child(root, "Line");
        line->transform().localScale = {0.2f, 1.0f, 0.8f};
        auto* decal = line->AddComponent<engine::DecalProjector>();
        decal->material = white;
        plate->lineDecal = decal;
        line->SetActive(false);
        d.board = &t;
    }

    {  // The finish line: placed by the spawner, so its own position must not count.
        engine::Template& t = NewTemplate("templates", "Finish");
        t.root->transform().localPosition = {5.0f, 5.0f, 5.0f};
        t.root->transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        d.finish = &t;
    }
    return d;
}

// Leaves the level container unset, because StartLevel supplies it with the level it builds.
TrackTest::TrackTest() : data(TrackData::Make()) {
    config_ = &gametest::NewConfig();
    config_->objectPrefabsAsset = data.prefabs;
    config_->objectColorAsset = data.colors;
}

// Builds a level template from the track entries and starts it. The container must be in the
// config before the scene loads, and the managers exist for subscribing only after the load.
void TrackTest::StartLevel(const std::vector<std::string>& entries, const LevelOptions& options) {
    engine::Template& t = NewTemplate("levels", "Level_Track");
    auto* level = t.root->AddComponent<Level>();
    level->spawnTool = options.spawnTool;
    level->toolPrefab = data.knife;
    level->firstPlateToSpawn = options.firstPlateToSpawn;
    level->objects = entries;
    if (options.withSpawner) {
        auto* s = Child(*t.root, "Spawner")->AddComponent<Spawner>();
        s->boardPlatePrefab = data.board;
        s->finishPrefab = data.finish;
    }
    auto container = std::make_unique<LevelContainer>();
    container->levels.emplace_back(&t);
    config_->levelContainerAsset = &Keep(std::move(container));

    LoadGameplay(config_);
    // Listeners are added after the load, so the record starts empty and misses anything raised
    // while loading. They capture this, which ties them to the fixture's lifetime.
    _GameManager::stageProgressManager()->OnCutEvent.Add([this](std::string r) { cuts.push_back(std::move(r)); });
    _GameManager::stageManager()->OnLevelEndEvent.Add([this](bool) { ++levelEnds; });
    // One frame runs here, so a test body starts after the level's first update and not right
    // after loading.
    engine.Frame(kFrame);
}

void TrackTest::Run(float seconds) {
    // Rounds to the nearest whole frame. Truncation would lose a frame whenever the float division
    // lands just under a whole number, such as 599.99 for 600.
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
}

// Raises the event directly, without any input device. The progress manager must already be
// published, so a level has to be running.
void TrackTest::Tap() { _GameManager::stageProgressManager()->OnTapEvent.Raise(); }

// Searches the scene's roots in order and returns the first match, or null for a level built
// without a spawner. The const_cast lets this const accessor reach the active scene.
Spawner* TrackTest::spawner() const {
    for (auto& r : const_cast<engine::Engine&>(engine).activeScene().roots())
        if (Spawner* s = r->GetComponentInChildren<Spawner>()) return s;
    return nullptr;
}

// Looks at the spawner's direct children only and keeps their order. Without a spawner the list is
// empty.
std::vector<BoardPlate*> TrackTest::boards() const {
    std::vector<BoardPlate*> out;
    if (Spawner* s = spawner())
        for (auto& ch : s->object().children())
            if (BoardPlate* b = ch->GetComponent<BoardPlate>()) out.push_back(b);
    return out;
}

Tool* TrackTest::tool() const {
    for (auto& r : const_cast<engine::Engine&>(engine).activeScene().roots())
        if (Tool* t = r->GetComponentInChildren<Tool>(true)) return t;
    return nullptr;
}

// Needs a knife in the scene, since the result of tool() is dereferenced at once.
engine::Collider& TrackTest::ToolCollider() const { return *tool()->object().GetComponent<engine::Collider>(); }

Tool& TrackTest::PlaceTool() { return *engine::Instantiate(*data.knife)->GetComponent<Tool>(); }

ObjectOnPlate& TrackTest::PlaceObject(const std::string& name, const std::string& color, engine::Vec3 position) {
    // The lookup throws for a kind that TrackData::Make did not build, so a misspelt name ends the
    // test here.
    const engine::Template& t = *data.objects.at(name);
    auto* o = engine::Instantiate(t, position, engine::kIdentityRotation)->GetComponent<ObjectOnPlate>();
    // The name has to be set before the colour, because ChangeColor picks the colour table by it.
    o->objectName = name;
    o->ChangeColor(color);
    return *o;
}

engine::Collider& TrackTest::OwnVolume(ObjectOnPlate& o) { return *o.object().GetComponent<engine::Collider>(); }

// Finds a zone by its state and not by its child's name. If none matches, the test is marked as
// failed and the object's own volume is returned, so the caller still has a valid reference to go
// on with.
engine::Collider& TrackTest::Zone(ObjectOnPlate& o, const std::string& state) {
    for (auto& ch : o.object().children())
        if (auto* z = ch->GetComponent<ObjectCollider>(); z && z->state == state)
            return *ch->GetComponent<engine::Collider>();
    ADD_FAILURE() << "no zone " << state;
    return OwnVolume(o);
}

}  // namespace cuttingtest
