#include "app/web_state.h"

#include <string>

#include <emscripten.h>

#include "engine/core/reflect.h"

#include "app/autoplay.h"
#include "app/host.h"
#include "engine/services/consent_dialog.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/core/_game_manager.h"
#include "game/cutting/tool.h"
#include "game/ui/u_lose.h"
#include "game/ui/u_quit_confirm.h"
#include "game/ui/u_win.h"

namespace app {

namespace {
GameHost* g_host = nullptr;
float g_width = 1, g_height = 1;

// The centre of a panel's button in CSS pixels from the top left; false when none shows.
bool ButtonCentre(const engine::Object* panel, float& x, float& y) {
    if (!panel || !panel->activeInHierarchy()) return false;
    const engine::Button* button = panel->GetComponentInChildren<engine::Button>();
    if (!button || !button->interactable) return false;
    const auto* rt = button->object().GetComponent<engine::RectTransform>();
    if (!rt) return false;
    const engine::Vec2 c = rt->ScreenRect().center();
    x = c.x;
    y = g_height - c.y;
    return true;
}
}  // namespace

void SetStateHost(GameHost* host) { g_host = host; }

void SetScreenForState(float width, float height) {
    g_width = width;
    g_height = height;
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE const char* cutboard_state() {
    static std::string out;
    engine::Json s = engine::Json::object();
    if (!app::g_host) {
        s["scene"] = "";
        out = s.dump();
        return out.c_str();
    }
    engine::Engine& e = app::g_host->engine();
    s["scene"] = e.activeScene().name();
    s["level"] = _GameManager::currentLevel + 1;  // as the menu shows it
    s["menu"] = UQuitConfirm::MenuShown();
    s["frames"] = e.time().frameCount;
    std::string panel = "none";
    engine::Json buttons = engine::Json::object();
    const Tool* tool = nullptr;
    for (auto& root : e.activeScene().roots()) {
        float x = 0, y = 0;
        if (const UWin* win = root->GetComponentInChildren<UWin>(true))
            if (app::ButtonCentre(win->winObj(), x, y)) {
                panel = "win";
                buttons["NEXT"] = {x, y};
            }
        if (const ULose* lose = root->GetComponentInChildren<ULose>(true))
            if (app::ButtonCentre(lose->loseObj(), x, y)) {
                panel = "lose";
                buttons["RETRY"] = {x, y};
            }
        if (!tool) tool = root->GetComponentInChildren<Tool>();
    }
    if (UQuitConfirm::Open()) panel = "quit";
    if (auto dialog = engine::ConsentDialog::Current(); dialog && dialog->shown()) panel = "consent";
    s["panel"] = panel;
    s["buttons"] = buttons;
    s["playing"] = UQuitConfirm::LevelInPlay() && panel == "none";
    s["cutNow"] = tool && app::PerfectMoment(*tool);
    s["screen"] = {app::g_width, app::g_height};
    out = s.dump();
    return out.c_str();
}
