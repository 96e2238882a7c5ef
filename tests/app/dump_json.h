#pragma once
// Reading the `dump` command's output of a run: the dumped objects, and the parts of one.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "run_cutboard.h"

namespace testing_app {

// Every "DUMP {json}" line of the run, in order (a dump of a missing object is null).
inline std::vector<nlohmann::json> Dumps(const RunOutput& r) {
    std::vector<nlohmann::json> out;
    for (const auto& l : r.LinesStartingWith("DUMP ")) out.push_back(nlohmann::json::parse(l.substr(5)));
    return out;
}

// The dumped object's first component of `type`, or null.
inline const nlohmann::json& DumpedComponent(const nlohmann::json& o, const std::string& type) {
    for (const auto& c : o["components"])
        if (c["type"] == type) return c;
    static const nlohmann::json none;
    return none;
}

// The dumped object's child named `name`, or null.
inline const nlohmann::json& DumpedChild(const nlohmann::json& o, const std::string& name) {
    for (const auto& c : o["children"])
        if (c["name"] == name) return c;
    static const nlohmann::json none;
    return none;
}

}  // namespace testing_app
