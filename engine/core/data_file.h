#pragma once
// Safe reading of the files a data directory links to. A link is a relative path that stays
// inside its root directory once every "..", "." and symbolic link is resolved; only regular
// files are opened, and no file larger than a limit is read. Error texts never quote a file's
// content, and show names only through FileText and QuoteName (control characters escaped,
// length cut).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Upper bounds of what the data readers accept.
inline constexpr size_t kMaxDataFileBytes = 16u << 20;   // a JSON file: 16 MiB
inline constexpr size_t kMaxBinaryFileBytes = 64u << 20; // an image or a model: 64 MiB
inline constexpr size_t kMaxLinkLength = 1024;           // characters of a link
inline constexpr size_t kMaxLinkNameLength = 255;        // characters of one name of a link
inline constexpr int kMaxJsonDepth = 256;                // nesting of JSON arrays and objects

// Calls `name(part)` with each name of a slash-separated path in turn, the empty ones between
// doubled slashes or after a trailing slash included; stops early and returns false as soon as
// one call does.
template <class Visit>
bool ForEachPathName(std::string_view path, Visit&& name) {
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (!name(path.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

// How much of a text from a file a message shows.
inline constexpr size_t kMaxQuotedChars = 200;

// Text that came from a file (a name, a key, a library's message about it), as a message may
// show it: control characters escaped as \xNN, so it stays on one line and sends nothing to a
// terminal, and past `limit` characters cut, with its whole length said: `abc... (5000000
// characters)`. Every message that shows file content shows it through this or QuoteName.
std::string FileText(std::string_view text, size_t limit = kMaxQuotedChars);
// `name` the same way, between double quotes (and with quotes and backslashes escaped).
std::string QuoteName(std::string_view name, size_t limit = kMaxQuotedChars);

// The fault of a link's text, or "" when it is a well-formed relative link (not empty, no NUL
// or other control character, not absolute, no ".." above its start, names and the whole
// within their length limits). A name with a scheme ("builtin:cube") is checked for its
// characters and length only.
std::string LinkTextProblem(std::string_view link);

// Resolves `link` against `root` (an existing directory). On success returns true and sets
// `full` to the resolved path of an existing regular file inside `root`; otherwise sets
// `error` to what is wrong (no such file, a loop of symbolic links, a name too long, a path
// that leaves the directory, not a regular file).
bool ResolveLink(const std::string& root, std::string_view link, std::string& full, std::string& error);

// Reads a whole regular file of at most `limit` bytes. The file is opened without blocking,
// so a FIFO or a device is refused rather than waited on. On failure sets `error`.
bool ReadRegularFile(const std::string& path, size_t limit, std::string& out, std::string& error);
bool ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error);
// The first `bytes` bytes of a regular file (fewer when it is shorter), opened the same way.
bool ReadRegularFileStart(const std::string& path, size_t bytes, std::string& out, std::string& error);

}  // namespace engine
