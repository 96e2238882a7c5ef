#pragma once
// The component on the root of every level template: what the track of that level holds.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class Level final : public engine::Component {
public:
    // What a level may ask for: more is refused by lint and cut short, with an error, in play.
    static constexpr int kMaxLeadingBoards = 100;
    static constexpr size_t kMaxEntries = 100000;

    bool spawnTool = true;
    int gradientNumber = 0;  // index into both gradient tables of BGGradientColors
    engine::TemplateRef toolPrefab;
    int firstPlateToSpawn = 6;  // empty boards before the first entry's board; at least 1
    // Objects of the knife's colour this level lets pass before it is lost (as the
    // configuration's maxObjectsToNotCut); -1 takes the configuration's.
    int maxObjectsToNotCut = -1;
    // One board per entry, in track order: "" (empty board), "<any>.<object>.<colour>" when
    // the entry contains "Line" (a coloured line), else "<template>.<colour>" (an object).
    std::vector<std::string> objects;

    static void Reflect(engine::TypeBuilder<Level>& t) {
        t.Field("spawnTool", &Level::spawnTool)
            .Field("gradientNumber", &Level::gradientNumber)
            .Field("toolPrefab", &Level::toolPrefab)
            .Field("firstPlateToSpawn", &Level::firstPlateToSpawn)
            .Field("maxObjectsToNotCut", &Level::maxObjectsToNotCut)
            .Field("objects", &Level::objects);
    }
};
