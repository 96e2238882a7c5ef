#include "app/script.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/decimal.h"
#include "engine/core/data_file.h"

namespace app {

namespace {
bool Number(const std::string& s, double& out) { return ParseDecimal(s, out); }
constexpr size_t kMaxScriptBytes = 1u << 20;
}  // namespace

bool ParseScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& out,
                 std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    std::vector<ScriptCommand> cmds;
    while (std::getline(in, raw)) {
        ++lineNo;
        const size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream ls(raw);
        std::vector<std::string> w;
        for (std::string t; ls >> t;) w.push_back(t);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = fileName + ": line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        ScriptCommand c;
        c.line = lineNo;
        if (!Number(w[0], c.time) || c.time < 0) return fail("expected a time in seconds, found " + engine::QuoteName(w[0]));
        if (w.size() < 2) return fail("missing command after the time");
        const std::string& name = w[1];
        const size_t nargs = w.size() - 2;
        if (name == "tap" || name == "quit" || name == "sounds") {
            if (nargs != 0) return fail(name + " takes no arguments");
            c.kind = name == "tap" ? ScriptCommand::Kind::Tap
                                   : name == "quit" ? ScriptCommand::Kind::Quit : ScriptCommand::Kind::Sounds;
        } else if (name == "press" || name == "move" || name == "release") {
            if (nargs != 2) return fail(name + " takes X Y in screen pixels");
            double x = 0, y = 0;
            if (!Number(w[2], x) || !Number(w[3], y)) return fail(name + ": X and Y must be numbers");
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
            c.kind = name == "press" ? ScriptCommand::Kind::Press
                                     : name == "move" ? ScriptCommand::Kind::Move : ScriptCommand::Kind::Release;
        } else if (name == "dump") {
            if (nargs > 1) return fail("dump takes at most one object path");
            c.kind = ScriptCommand::Kind::Dump;
            if (nargs == 1) c.path = w[2];
        } else if (name == "timings") {
            // The rest of the line, words joined by one space: "timings 100, 200".
            if (nargs < 1) return fail("timings takes the text of the waveform's timings");
            c.kind = ScriptCommand::Kind::Timings;
            for (size_t k = 2; k < w.size(); ++k) c.path += (k > 2 ? " " : "") + w[k];
        } else if (name == "click") {
            // Whether the object exists is known only when the line runs: scenes make objects
            // as they play.
            if (nargs != 1) return fail("click takes one object path, /Root/Child");
            const std::string& p = w[2];
            if (p.size() < 2 || p[0] != '/' || p.back() == '/' || p.find("//") != std::string::npos)
                return fail("click: " + engine::QuoteName(p) + " is not an object path (/Root/Child)");
            c.kind = ScriptCommand::Kind::Click;
            c.path = p;
        } else if (name == "screenshot") {
            if (nargs != 1) return fail("screenshot takes one file name");
            c.kind = ScriptCommand::Kind::Screenshot;
            c.path = w[2];
        } else if (name == "key") {
            // A key press as the window's keyboard gives it.
            if (nargs != 1 || (w[2] != "escape" && w[2] != "f11")) return fail("key takes escape or f11");
            c.kind = ScriptCommand::Kind::Key;
            c.path = w[2];
        } else if (name == "network") {
            if (nargs != 1 || (w[2] != "on" && w[2] != "off")) return fail("network takes on or off");
            c.kind = ScriptCommand::Kind::Network;
            c.online = w[2] == "on";
        } else {
            return fail("unknown command " + engine::QuoteName(name) + " (tap, press, move, release, click, key, dump, sounds, timings, quit, screenshot, network)");
        }
        cmds.push_back(std::move(c));
    }
    // Commands run in time order; lines with the same time keep their order.
    std::stable_sort(cmds.begin(), cmds.end(), [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
    out = std::move(cmds);
    return true;
}

bool LoadScript(const std::string& file, std::vector<ScriptCommand>& out, std::string& error) {
    // A regular file of bounded size: a folder, a device or a FIFO is refused, never waited on.
    std::string text, why;
    if (!engine::ReadRegularFile(file, kMaxScriptBytes, text, why)) {
        error = file + ": cannot read the script (" + why + ")";
        return false;
    }
    return ParseScript(text, file, out, error);
}

}  // namespace app
