#pragma once
// A track built by code: colour tables, object templates (the three zones along the board's
// direction of travel), a knife, a board and a finish template, and a level whose spawner
// lays them out, played through the real bootstrap with real physics and tweens.
//
// Geometry, world units: boards are 1 long (z) and slide towards −z; the knife stands at the
// origin with a thin trigger box (0.02 deep) on a kinematic body. An object's own volume spans
// z −0.3..0.3 of its board; its zones are "Good" −0.3..−0.1, "Perfect" −0.1..0.1 and
// "ReverseGood" 0.1..0.3, so the knife meets them in that order and leaves "ReverseGood" last.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/tween/tween_system.h"
#include "game/core/game_config.h"
#include "game/core/object_colors.h"
#include "game/core/object_colors_container.h"
#include "game/core/object_prefabs.h"

class BoardPlate;
class ObjectOnPlate;
class Spawner;
class Tool;

namespace cuttingtest {

inline constexpr engine::Color32 kRed{230, 57, 70, 255};
inline constexpr engine::Color32 kGreen{82, 184, 74, 255};
inline constexpr engine::Color32 kYellow{255, 210, 63, 255};
inline constexpr engine::Color32 kPurple{120, 40, 160, 255};
inline constexpr engine::Color32 kClear{0, 0, 0, 0};
inline constexpr engine::Color kBoardColor{0.8f, 0.6f, 0.4f, 1.0f};
inline constexpr float kFrame = 1.0f / 60.0f;

// Everything a track needs, made once per test and kept until the program ends (the bootstrap
// publishes the configuration in a static field that outlives each test).
struct TrackData {
    // Colour tables:
    //   Tomato     Red, Green, Yellow   textures: red, (empty), yellow
    //   Pepper     Red, Yellow          textures: red, yellow
    //   Plum       Purple               textures: purple
    //   Lineberry  Red
    //   Radish     Red, Green
    ObjectColorsContainer* colors = nullptr;
    ObjectPrefabs* prefabs = nullptr;
    std::map<std::string, const engine::Texture*> textures;  // "red", "yellow", "purple"
    // Object templates by name. Tomato, Lineberry: ObjectDefault with a full model; Radish:
    // ObjectDefault with only a cut model; Pepper: ObjectForPress by material colour; Plum:
    // ObjectForPress by texture.
    std::map<std::string, const engine::Template*> objects;
    const engine::Template* knife = nullptr;
    const engine::Template* board = nullptr;
    const engine::Template* finish = nullptr;
    const engine::AnimatorController* knifeController = nullptr;   // triggers Move, MoveUnsuccessful
    const engine::AnimatorController* objectController = nullptr;  // bools CutGood, CutPerfect, CutReverseGood

    static TrackData Make();
};

struct LevelOptions {
    bool spawnTool = true;
    int firstPlateToSpawn = 6;
    bool withSpawner = true;
};

class TrackTest : public gametest::GameTest {
protected:
    TrackTest();

    // A configuration with this test's tables and prefabs; change it before StartLevel.
    GameConfig& config() { return *config_; }

    // Plays a level with these entries through the bootstrap and runs its first frame (the
    // spawner lays the track in it, and the boards make their first move).
    void StartLevel(const std::vector<std::string>& entries, const LevelOptions& options = {});
    // Plays a level without spawner and runs its first frame: the tests place what they need.
    void StartBareLevel() { StartLevel({}, LevelOptions{false, 6, false}); }

    // Runs frames of kFrame until `seconds` more have passed.
    void Run(float seconds);
    void Tap();  // an accepted tap, as the tap source raises it

    // The track's parts.
    Spawner* spawner() const;
    std::vector<BoardPlate*> boards() const;  // in creation order
    Tool* tool() const;                       // the first tool in the scene
    engine::Collider& ToolCollider() const;

    // Copies the knife / an object template into the scene, as the spawner does. Objects go
    // well away from the knife by default, so that only the test's own calls reach them.
    Tool& PlaceTool();
    ObjectOnPlate& PlaceObject(const std::string& name, const std::string& color,
                               engine::Vec3 position = {10.0f, 0.0f, 0.0f});
    // An object's volumes: its own and its zones by state.
    static engine::Collider& OwnVolume(ObjectOnPlate& o);
    static engine::Collider& Zone(ObjectOnPlate& o, const std::string& state);

    TrackData data;
    std::vector<std::string> cuts;  // every cut result of the level, in order
    int levelEnds = 0;

    engine::PhysicsWorld physics;  // after the engine: destroyed before it
    engine::TweenSystem tweens;

private:
    GameConfig* config_ = nullptr;
};

}  // namespace cuttingtest
