#include "game/core/level_lint.h"

#include "engine/core/data_file.h"
#include "engine/core/object.h"
#include "game/core/game_config.h"
#include "game/core/level.h"

std::string LintFinding::Format() const {
    std::string out = file + ": ";
    if (entry >= 0) out += "entry " + std::to_string(entry) + ": ";
    if (severity == Severity::Warning) out += "warning: ";
    return out + message;
}

std::vector<std::string> SplitEntry(const std::string& entry) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t dot = entry.find('.', start);
        fields.push_back(entry.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return fields;
}

namespace {
const ObjectColors* FindTable(const ObjectColorsContainer* colors, const std::string& name) {
    if (!colors) return nullptr;
    for (const auto& t : colors->objectColorsAsset)
        if (t && t->objectName == name) return t.get();
    return nullptr;
}

bool HasColour(const ObjectColors& table, const std::string& colour) {
    for (const auto& n : table.colorNames)
        if (n == colour) return true;
    return false;
}

const engine::Template* FindPrefab(const ObjectPrefabs* prefabs, const std::string& name) {
    if (!prefabs) return nullptr;
    for (const auto& t : prefabs->objects)
        if (t && t->root && t->root->name == name) return t.get();
    return nullptr;
}
}  // namespace

std::vector<LintFinding> LintLevels(const GameConfig& config) {
    std::vector<LintFinding> out;
    auto error = [&](const std::string& file, int entry, std::string msg) {
        out.push_back({LintFinding::Severity::Error, file, entry, std::move(msg)});
    };
    auto warn = [&](const std::string& file, int entry, std::string msg) {
        out.push_back({LintFinding::Severity::Warning, file, entry, std::move(msg)});
    };
    const ObjectPrefabs* prefabs = config.objectPrefabsAsset.get();
    const ObjectColorsContainer* colors = config.objectColorAsset.get();
    const LevelContainer* container = config.levelContainerAsset.get();
    const std::string configFile = config.path.empty() ? "GameConfig" : config.path;
    if (!prefabs) error(configFile, -1, "objectPrefabsAsset is not set");
    if (!colors) error(configFile, -1, "objectColorAsset is not set");
    if (!container) {
        error(configFile, -1, "levelContainerAsset is not set");
        return out;
    }
    if (container->levels.empty()) error(container->path, -1, "the level container holds no level");

    if (prefabs) {
        for (size_t i = 0; i < prefabs->objects.size(); ++i) {
            const auto& t = prefabs->objects[i];
            if (!t || !t->root) {
                error(prefabs->path, static_cast<int>(i), "empty template slot");
                continue;
            }
            const std::string& name = t->root->name;
            if (name.find("Line") != std::string::npos)
                error(prefabs->path, static_cast<int>(i),
                      "template name " + engine::QuoteName(name) + " contains \"Line\": every entry naming it is read as a line");
            if (colors && !FindTable(colors, name))
                error(prefabs->path, static_cast<int>(i), "no colour table has objectName " + engine::QuoteName(name));
        }
    }
    const BGGradientColors* gradients = colors ? colors->BGGradientColors.get() : nullptr;
    const size_t gradientCount =
        gradients ? std::min(gradients->topColors.size(), gradients->bottomColors.size()) : 0;

    for (size_t li = 0; li < container->levels.size(); ++li) {
        const auto& tmpl = container->levels[li];
        if (!tmpl || !tmpl->root) {
            error(container->path, -1, "levels[" + std::to_string(li) + "] is empty");
            continue;
        }
        const std::string& file = tmpl->path;
        const Level* level = tmpl->root->GetComponent<Level>();
        if (!level) {
            error(file, -1, "the level's root has no Level component");
            continue;
        }
        if (level->firstPlateToSpawn < 1)
            error(file, -1, "firstPlateToSpawn is " + std::to_string(level->firstPlateToSpawn) + ": at least one leading board is needed");
        if (level->firstPlateToSpawn > Level::kMaxLeadingBoards)
            error(file, -1, "firstPlateToSpawn is " + std::to_string(level->firstPlateToSpawn) + ": at most " +
                                std::to_string(Level::kMaxLeadingBoards) + " leading boards");
        if (level->maxObjectsToNotCut < -1)
            error(file, -1, "maxObjectsToNotCut is " + std::to_string(level->maxObjectsToNotCut) +
                                ": a count of allowed misses, or -1 for the configuration's");
        if (level->objects.size() > Level::kMaxEntries)
            error(file, -1, "objects has " + std::to_string(level->objects.size()) + " entries: at most " +
                                std::to_string(Level::kMaxEntries));
        if (level->gradientNumber < 0 || static_cast<size_t>(level->gradientNumber) >= gradientCount)
            error(file, -1, "gradientNumber " + std::to_string(level->gradientNumber) + " is outside the gradient tables (" +
                                std::to_string(gradientCount) + " gradients)");
        if (level->spawnTool && !level->toolPrefab) error(file, -1, "spawnTool is set but toolPrefab is not");

        bool lineSeen = false;
        bool warnedEarlyObject = false;
        for (size_t i = 0; i < level->objects.size(); ++i) {
            const std::string& e = level->objects[i];
            const int n = static_cast<int>(i);
            if (e.empty()) continue;
            const std::vector<std::string> f = SplitEntry(e);
            if (e.find("Line") != std::string::npos) {
                if (f.size() < 3 || f[1].empty() || f[2].empty()) {
                    error(file, n, "line entry " + engine::QuoteName(e) + " needs three fields: Line.<object>.<colour>");
                    continue;
                }
                const ObjectColors* table = FindTable(colors, f[1]);
                if (!table) {
                    error(file, n, "line entry " + engine::QuoteName(e) + ": no colour table named " + engine::QuoteName(f[1]));
                    continue;
                }
                if (!HasColour(*table, f[2])) {
                    error(file, n, "line entry " + engine::QuoteName(e) + ": the " + f[1] + " table has no colour " + engine::QuoteName(f[2]));
                    continue;
                }
                lineSeen = true;
                continue;
            }
            if (!FindPrefab(prefabs, f[0])) {
                error(file, n, "no object template named " + engine::QuoteName(f[0]));
                continue;
            }
            if (f.size() < 2 || f[1].empty()) {
                error(file, n, "object entry " + engine::QuoteName(e) + " needs a colour: <object>.<colour>");
                continue;
            }
            const ObjectColors* table = FindTable(colors, f[0]);
            if (!table) {
                error(file, n, "no colour table for " + engine::QuoteName(f[0]));
                continue;
            }
            if (!HasColour(*table, f[1])) {
                error(file, n, "the " + f[0] + " table has no colour " + engine::QuoteName(f[1]));
                continue;
            }
            if (!lineSeen && !warnedEarlyObject) {
                warn(file, n, "object " + engine::QuoteName(e) + " comes before any line: the knife has no colour yet, so cutting it is a bad cut");
                warnedEarlyObject = true;
            }
        }
    }
    return out;
}
