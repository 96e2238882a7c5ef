#include "engine/platform/file_watcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#if defined(__linux__)
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

class NullFileWatcher final : public FileWatcher {
public:
    bool Start(const std::string&, std::string& error) override {
        error = "this system offers no way to watch files";
        return false;
    }
    FileChanges Poll(double) override { return {}; }
};

#if defined(__linux__)
std::string JoinRelative(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

class InotifyWatcher final : public FileWatcher {
public:
    explicit InotifyWatcher(FileWatchTiming timing) : timing_(timing) {}
    ~InotifyWatcher() override {
        if (fd_ >= 0) close(fd_);
    }

    bool Start(const std::string& folder, std::string& error) override {
        if (fd_ >= 0) {
            error = "the watcher is already watching " + root_.string();
            return false;
        }
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            error = folder + ": not a folder";
            return false;
        }
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            error = std::string("cannot watch files: ") + std::strerror(errno);
            return false;
        }
        root_ = folder;
        if (!AddTree("", nullptr, error)) {
            close(fd_);
            fd_ = -1;
            return false;
        }
        return true;
    }

    FileChanges Poll(double now) override {
        if (fd_ < 0) return {};
        if (ReadEvents()) {
            if (!batchOpen_) firstAt_ = now;
            batchOpen_ = true;
            lastAt_ = now;
        }
        if (!batchOpen_) return {};
        if (now - lastAt_ < timing_.quietSeconds && now - firstAt_ < timing_.maxWaitSeconds) return {};
        FileChanges out;
        out.files.assign(pending_.begin(), pending_.end());
        out.overflowed = overflowed_;
        pending_.clear();
        overflowed_ = false;
        batchOpen_ = false;
        return out;
    }

private:
    static constexpr uint32_t kFolderMask = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                            IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;

    // Watches `rel` (relative to the root) and every folder under it. With `found`, what is
    // already there is added to it: it was made before the watch could see it.
    bool AddTree(const std::string& rel, std::set<std::string>* found, std::string& error) {
        const fs::path full = rel.empty() ? root_ : root_ / rel;
        const int wd = inotify_add_watch(fd_, full.c_str(), kFolderMask);
        if (wd < 0) {
            // A folder that went away again before it could be watched is no error.
            if (errno == ENOENT || errno == ENOTDIR) return true;
            error = full.string() + ": cannot watch the folder: " + std::strerror(errno);
            return false;
        }
        folders_[wd] = rel;
        std::error_code ec;
        for (auto it = fs::directory_iterator(full, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string child = JoinRelative(rel, it->path().filename().string());
            std::error_code kind;
            if (it->is_directory(kind) && !it->is_symlink(kind)) {
                if (found) found->insert(child);
                if (!AddTree(child, found, error)) return false;
            } else if (found) {
                found->insert(child);
            }
        }
        return true;
    }

    // True when any event came in.
    bool ReadEvents() {
        bool any = false;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;  // EAGAIN: nothing more for now
            any = true;
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
                Handle(*ev);
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        return any;
    }

    void Handle(const inotify_event& ev) {
        if (ev.mask & IN_Q_OVERFLOW) {
            overflowed_ = true;
            return;
        }
        const auto folder = folders_.find(ev.wd);
        if (folder == folders_.end()) return;
        if (ev.mask & IN_IGNORED) {  // the folder itself was removed or moved away
            folders_.erase(folder);
            return;
        }
        if (ev.len == 0) return;
        const std::string path = JoinRelative(folder->second, ev.name);
        pending_.insert(path);
        if ((ev.mask & IN_ISDIR) && (ev.mask & (IN_CREATE | IN_MOVED_TO))) {
            std::string error;
            if (!AddTree(path, &pending_, error)) overflowed_ = true;  // can't see inside: assume anything
        }
    }

    FileWatchTiming timing_;
    int fd_ = -1;
    fs::path root_;
    std::map<int, std::string> folders_;  // watch descriptor -> folder relative to the root
    std::set<std::string> pending_;
    bool overflowed_ = false;
    bool batchOpen_ = false;
    double firstAt_ = 0, lastAt_ = 0;
};
#endif

}  // namespace

std::unique_ptr<FileWatcher> CreateFileWatcher(FileWatchTiming timing) {
#if defined(__linux__)
    return std::make_unique<InotifyWatcher>(timing);
#else
    (void)timing;
    return CreateNullFileWatcher();
#endif
}

std::unique_ptr<FileWatcher> CreateNullFileWatcher() { return std::make_unique<NullFileWatcher>(); }

}  // namespace engine
