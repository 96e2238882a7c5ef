#pragma once
// Opens a web address in the user's browser. Only http:// and https:// addresses are opened:
// anything else (a file, a command, a custom scheme) is refused, since the address comes from data.
#include <functional>
#include <string>

namespace engine {

namespace UrlOpener {
// False, with `error` set, when the address is refused or no browser could be started.
bool Open(const std::string& url, std::string& error);
// True for an http:// or https:// address with a host and no spaces or control characters.
bool IsWebAddress(const std::string& url);
// Replaces the system browser (headless runs and tests record the address instead); an empty
// function restores it.
void SetHandler(std::function<bool(const std::string& url)> handler);
}  // namespace UrlOpener

}  // namespace engine
