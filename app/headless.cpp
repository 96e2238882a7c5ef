#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/autoplay.h"
#include "app/host.h"
#include "app/run_report.h"
#include "app/script.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"

namespace app {

namespace {
void PrintDump(GameHost& host, const std::string& path) {
    engine::Engine& e = host.engine();
    engine::Json doc;
    if (path.empty()) {
        doc = engine::DumpScene(e.activeScene());
        engine::Json persistent = engine::DumpScene(e.persistentScene());
        for (auto& o : persistent["objects"]) doc["objects"].push_back(o);
    } else {
        engine::Object* o = e.Find(path);
        if (!o) {
            engine::Log::Warning("dump: no object " + path);
            doc = nullptr;
        } else {
            doc = engine::DumpObject(*o);
        }
    }
    std::string line = "DUMP " + doc.dump();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}  // namespace

int RunHeadless(GameHost& host) {
    const Options& o = host.options();
    std::vector<ScriptCommand> script;
    if (!o.scriptFile.empty()) {
        std::string error;
        if (!LoadScript(o.scriptFile, script, error)) {
            std::fprintf(stderr, "error: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    engine::Engine& e = host.engine();
    engine::InputSystem& input = host.input();
    const engine::Vec2 centre = input.screenSize() * 0.5f;
    size_t next = 0;
    bool quit = false;
    RunReport report;
    std::unique_ptr<Autoplay> bot;
    if (!o.autoplay.empty())
        bot = std::make_unique<Autoplay>(o.autoplay == "sloppy" ? Autoplay::Style::Sloppy : Autoplay::Style::Perfect, o.seed);
    e.onFrameStart = [&] {
        report.Poll();
        if (bot) bot->Poll(e, input);
        const double now = e.time().time;
        while (next < script.size() && script[next].time <= now + 1e-9) {
            const ScriptCommand& c = script[next++];
            using K = ScriptCommand::Kind;
            using P = engine::PointerEvent::Kind;
            switch (c.kind) {
                case K::Tap:
                    input.Push({P::Down, 0, centre, {}});
                    input.Push({P::Up, 0, centre, {}});
                    break;
                case K::Press: input.Push({P::Down, 0, {c.x, c.y}, {}}); break;
                case K::Move: input.Push({P::Move, 0, {c.x, c.y}, {}}); break;
                case K::Release: input.Push({P::Up, 0, {c.x, c.y}, {}}); break;
                case K::Dump: PrintDump(host, c.path); break;
                case K::Quit: quit = true; break;
            }
        }
    };

    const float dt = static_cast<float>(o.dt);
    int64_t frames;
    if (o.frames)
        frames = *o.frames;
    else if (o.seconds)
        frames = static_cast<int64_t>(std::ceil(*o.seconds / o.dt - 1e-9));
    else
        frames = static_cast<int64_t>(std::ceil(60.0 / o.dt));  // a minute unless the script quits earlier

    for (int64_t i = 0; i < frames && !quit && !e.quitRequested(); ++i) e.Frame(dt);
    e.onFrameStart = nullptr;
    report.Poll();
    const std::string line = "RESULT " + report.Summary(e).dump();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return kExitOk;
}

}  // namespace app
