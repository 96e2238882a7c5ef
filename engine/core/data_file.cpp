#include "engine/core/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string Escaped(std::string_view text, size_t limit, bool quoted) {
    std::string out = quoted ? "\"" : "";
    const size_t shown = std::min(text.size(), limit);
    for (const char ch : text.substr(0, shown)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else if (quoted && (c == '"' || c == '\\')) {
            out += '\\';
            out += ch;
        } else {
            out += ch;
        }
    }
    if (shown < text.size()) out += "...";
    if (quoted) out += '"';
    if (shown < text.size()) out += " (" + std::to_string(text.size()) + " characters)";
    return out;
}
}  // namespace

std::string FileText(std::string_view text, size_t limit) { return Escaped(text, limit, false); }

std::string QuoteName(std::string_view name, size_t limit) { return Escaped(name, limit, true); }

std::string LinkTextProblem(std::string_view link) {
    if (link.empty()) return "an empty link";
    if (link.size() > kMaxLinkLength)
        return "a link of " + std::to_string(link.size()) + " characters (at most " + std::to_string(kMaxLinkLength) + ")";
    for (const char ch : link) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) return "a link with a NUL character";
        if (c < 0x20 || c == 0x7f) return "a link with a control character";
    }
    // "builtin:cube" names a made asset, not a file: only its characters are checked.
    const size_t colon = link.find(':');
    if (colon != std::string_view::npos && link.substr(0, colon).find('/') == std::string_view::npos) return "";
    if (link.front() == '/') return "an absolute path: a link names a file inside the data directory";
    if (link.front() == '~') return "a link that starts with \"~\": a link names a file inside the data directory";
    int depth = 0;
    std::string problem;
    ForEachPathName(link, [&](std::string_view part) {
        if (part.size() > kMaxLinkNameLength) {
            problem = "a name of " + std::to_string(part.size()) + " characters in the link (at most " +
                      std::to_string(kMaxLinkNameLength) + ")";
        } else if (part == "..") {
            if (--depth < 0) problem = "a link that leaves the data directory (\"..\")";
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        return problem.empty();
    });
    return problem;
}

namespace {
std::string ErrnoText(int e) {
    switch (e) {
        case ENOENT: return "no such file";
        case ENOTDIR: return "no such file (a part of the path is not a folder)";
        case ELOOP: return "symbolic links that go round in a loop";
        case ENAMETOOLONG: return "a name too long for the file system";
        case EACCES:
        case EPERM: return "the file may not be read";
        case EISDIR: return "a folder, not a file";
        default: return "the file cannot be opened";
    }
}

bool Inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}
}  // namespace

namespace {
// The canonical form of a data directory, kept for the next link into it: resolving the
// directory's own path again is most of what a link costs. It is used while the path still
// names the same directory (`fresh` asks for it to be resolved again).
bool CanonicalRoot(const std::string& root, fs::path& base, bool fresh) {
    struct Kept {
        std::string root;
        fs::path base;
        dev_t device = 0;
        ino_t inode = 0;
    };
    thread_local Kept kept;
    struct stat st {};
    if (!fresh && !kept.root.empty() && kept.root == root && ::stat(root.c_str(), &st) == 0 &&
        st.st_dev == kept.device && st.st_ino == kept.inode) {
        base = kept.base;
        return true;
    }
    kept = {};
    std::error_code ec;
    base = fs::canonical(root, ec);
    if (ec || ::stat(base.c_str(), &st) != 0) return false;
    kept = {root, base, st.st_dev, st.st_ino};
    return true;
}

// Resolves a link below a canonical directory one name at a time, as long as no name is a
// symbolic link or "..": then the joined path is already the canonical one. False for
// anything else (the full resolution decides).
bool WalkPlainLink(const fs::path& base, std::string_view link, std::string& full) {
    if (link.empty() || link.front() == '/' || link.back() == '/') return false;
    std::string path = base.string();
    struct stat st {};
    bool any = false;
    const bool plain = ForEachPathName(link, [&](std::string_view part) {
        if (part.empty() || part == ".") return true;
        if (part == "..") return false;
        if (path.empty() || path.back() != '/') path += '/';
        path += part;
        if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
        any = true;
        return true;
    });
    if (!plain || !any || !S_ISREG(st.st_mode)) return false;
    full = std::move(path);
    return true;
}
}  // namespace

bool ResolveLink(const std::string& root, std::string_view link, std::string& full, std::string& error) {
    if (std::string bad = LinkTextProblem(link); !bad.empty()) {
        error = bad;
        return false;
    }
    fs::path base;
    if (!CanonicalRoot(root, base, false)) {
        error = "the data directory cannot be read";
        return false;
    }
    if (WalkPlainLink(base, link, full)) return true;
    // Symbolic links, "..", or a fault: the full resolution, from the directory resolved anew,
    // has the last word.
    if (!CanonicalRoot(root, base, true)) {
        error = "the data directory cannot be read";
        return false;
    }
    std::error_code ec;
    const fs::path target = fs::canonical(base / fs::path(std::string(link)), ec);
    if (ec) {
        error = ErrnoText(ec.value());
        return false;
    }
    if (!Inside(base, target)) {
        error = "a link that leaves the data directory through a symbolic link";
        return false;
    }
    const fs::file_status st = fs::status(target, ec);
    if (ec || !fs::is_regular_file(st)) {
        error = fs::is_directory(st) ? "a folder, not a file" : "not a regular file";
        return false;
    }
    full = target.string();
    return true;
}

namespace {
// Reads straight into `out`, sized by the file's length (and grown if the file grows).
// Opens a regular file for reading without blocking (a FIFO or a device is refused, never
// waited on); -1, with `error` set, when it can't.
int OpenRegular(const std::string& path, struct stat& st, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = ErrnoText(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        return -1;
    }
    return fd;
}

template <class Bytes>
bool ReadInto(const std::string& path, size_t limit, Bytes& out, std::string& error) {
    struct stat st {};
    const int fd = OpenRegular(path, st, error);
    if (fd < 0) return false;
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        error = "a file of " + std::to_string(st.st_size) + " bytes (at most " + std::to_string(limit) + ")";
        return false;
    }
    // One byte more than the file's length, so that the end is seen without a second buffer.
    out.clear();
    out.resize(static_cast<size_t>(st.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == out.size()) {
            if (have > limit) {
                ::close(fd);
                out.clear();
                error = "a file larger than " + std::to_string(limit) + " bytes";
                return false;
            }
            out.resize(std::min(limit + 1, have + std::max<size_t>(have, 65536)));
        }
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            out.clear();
            error = e == EISDIR ? "a folder, not a file" : "the file cannot be read";
            return false;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(have);  // at most `limit`: a longer file fails at the top of the loop
    return true;
}
}  // namespace

bool ReadRegularFileStart(const std::string& path, size_t bytes, std::string& out, std::string& error) {
    struct stat st {};
    const int fd = OpenRegular(path, st, error);
    if (fd < 0) return false;
    out.assign(bytes, '\0');
    size_t have = 0;
    while (have < bytes) {
        const ssize_t n = ::read(fd, out.data() + have, bytes - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            out.clear();
            error = "the file cannot be read";
            return false;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(have);
    return true;
}

bool ReadRegularFile(const std::string& path, size_t limit, std::string& out, std::string& error) {
    return ReadInto(path, limit, out, error);
}

bool ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error) {
    return ReadInto(path, limit, out, error);
}

}  // namespace engine
