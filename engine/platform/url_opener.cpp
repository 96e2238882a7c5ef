#include "engine/platform/url_opener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include "engine/platform/sdl_library.h"
#endif

namespace engine::UrlOpener {

namespace {
std::function<bool(const std::string&)>& Handler() {
    static std::function<bool(const std::string&)> h;
    return h;
}
}  // namespace

bool IsWebAddress(const std::string& url) {
    size_t hostStart = 0;
    if (url.rfind("https://", 0) == 0)
        hostStart = 8;
    else if (url.rfind("http://", 0) == 0)
        hostStart = 7;
    else
        return false;
    if (url.size() <= hostStart || url[hostStart] == '/') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    return true;
}

bool Open(const std::string& url, std::string& error) {
    if (!IsWebAddress(url)) {
        error = "not a web address: refused to open it";
        return false;
    }
    if (Handler()) {
        if (Handler()(url)) return true;
        error = "the link could not be opened";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A new tab that cannot reach back into the game's page. With "noopener" the browser
    // hands back no window, so a blocked pop-up cannot be told from an opened one.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    return true;
#else
    std::string loadError;
    const SdlLibrary* sdl = LoadSdl(loadError);
    if (!sdl) {
        error = "no browser could be started (" + loadError + ")";
        return false;
    }
    if (sdl->OpenURL(url.c_str()) != 0) {
        error = std::string("no browser could be started (") + sdl->GetError() + ")";
        return false;
    }
    return true;
#endif
}

void SetHandler(std::function<bool(const std::string&)> handler) { Handler() = std::move(handler); }

}  // namespace engine::UrlOpener
