#include "engine/core/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The path the new file replaces: a link is followed to the file it names, so that the link
// stays and its file gets the new content.
bool ResolveTarget(const std::string& path, std::string& target, std::string& error) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        error = ec.message();
        return false;
    }
    if (!fs::is_symlink(own)) {
        target = path;
        return true;
    }
    const fs::path resolved = fs::canonical(path, ec);
    if (ec) {
        error = "a link to nothing that can be written (" + ec.message() + ")";
        return false;
    }
    target = resolved.string();
    return true;
}

}  // namespace

std::string OutputPathProblem(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return ec.message();
    if (!fs::exists(st) || fs::is_regular_file(st)) return {};
    return fs::is_directory(st) ? "a folder, not a file" : "not a regular file";
}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Open(const std::string& path, std::string& error) {
    Discard();
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    if (!ResolveTarget(path, target_, error)) return false;
    if (std::string problem = OutputPathProblem(target_); !problem.empty()) {
        error = std::move(problem);
        return false;
    }
    const fs::path target(target_);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Hidden, and unique to this write: mkstemp makes it new (O_EXCL), so nothing that was
    // already there is opened or, later, removed.
    std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    temporary_ = name;
    // The new file gets the target's permissions, or those a newly made file would have.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        error = std::strerror(errno);
        ::close(fd);
        Discard();
        return false;
    }
    return true;
}

bool ReplacingFile::Commit(std::string& error) {
    if (!file_) {
        error = "nothing is being written";
        return false;
    }
    const bool written = std::ferror(file_) == 0 && std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed) {
        error = "can't write the file";
        Discard();
        return false;
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = std::strerror(errno);
        Discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacingFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace engine
