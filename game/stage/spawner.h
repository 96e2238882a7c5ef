#pragma once
// Lays out the whole track of the level once, on start: the tool, a run of empty boards in
// front of it, one board per entry of the level's entry list (an object, a coloured line or
// nothing), the finish line on the board after the last entry, and two boards behind it.
//
// Boards are children of the spawner on one line along world z. Each board after the leading
// run is placed relative to the actual position of the board before it. Entries are consumed
// from the level's own list, so the level copy's list is empty afterwards; the template keeps
// its list because every load copies the template afresh.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"

class BoardPlate;
class ObjectColorsContainer;

class Spawner final : public engine::Component {
public:
    // Editor fields.
    engine::TemplateRef boardPlatePrefab;  // its root carries a BoardPlate
    engine::TemplateRef finishPrefab;

    static void Reflect(engine::TypeBuilder<Spawner>& t) {
        t.Field("boardPlatePrefab", &Spawner::boardPlatePrefab).Field("finishPrefab", &Spawner::finishPrefab);
    }

protected:
    void OnStart() override;

private:
    void Init();
    void SpawnBoardPlate(float z);
    // The front entry for the board just made; the entry is consumed whatever it holds.
    void ProcessSpawningObjectOnPlate();
    void SpawnObject(const std::string& entry);
    void ColorizeBoardPlate(const std::string& entry);
    void ReportError(const std::string& what) const;

    bool spawnTool = false;
    int spawnPlates = 0;        // entry boards: one per entry and one for the finish line
    int firstPlateToSpawn = 0;  // leading empty boards
    static constexpr float distanceBetweenPlates = 1.04f;
    static constexpr float startPosZ = -3.5f;
    engine::Handle<BoardPlate> lastBoardPlate;
    std::vector<std::string>* objects = nullptr;  // the level's own entry list
    size_t consumed_ = 0;                          // entries of it laid so far
    const std::vector<engine::TemplateRef>* objectPrefabs = nullptr;
    const ObjectColorsContainer* objectColorsContainer = nullptr;
};
