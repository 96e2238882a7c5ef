#pragma once
// The level the play tests run instead of the shipped first level (written over
// levels/level_01.json in a copy of the data), so that retuning the shipped levels does not
// move their times.
namespace testing_app {

// Boards move at 0.6 units/s; entry board i starts at z = 2.74 + 1.04 i and the knife is at
// z = 0. An object's "Perfect" zone is under the knife while its centre is between z = 0.2
// and −0.1, so for entry i that is t = (2.54 + 1.04 i) / 0.6 to (2.84 + 1.04 i) / 0.6.
inline const char* const kLevel = R"({
  "name": "Level_01",
  "components": [{
    "type": "Level", "spawnTool": true, "gradientNumber": 0, "toolPrefab": "templates/knife.json",
    "firstPlateToSpawn": 6,
    "objects": ["Line.Tomato.Red", "", "Tomato.Red", "", "", "Tomato.Red", "", "", "Apple.Green", "", "",
                "Tomato.Red", "", "", "Apple.Red", "", "", "Pepper.Green", "", "", "Tomato.Red", "", "",
                "Pepper.Red", "", ""]
  }]
})";
// Perfect windows: entry 2 at 7.70–8.20 s, entry 8 (green) 18.1–18.6 s, entry 17 (green) 33.7–34.2 s.

}  // namespace testing_app
