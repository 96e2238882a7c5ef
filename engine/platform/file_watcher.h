#pragma once
// Watches a folder and every folder under it for files that are written, created, renamed or
// deleted, for live reload of the game's data. Changes come in bursts (an editor writes a
// temporary file and renames it over the old one; a tool rewrites many files): Poll gathers
// them and hands them over as one batch once nothing has changed for a quiet moment.
//
// On Linux the watcher uses inotify; elsewhere, or when inotify is not available, the null
// watcher watches nothing and says so.
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct FileChanges {
    // Paths relative to the watched folder, '/'-separated, sorted, each once.
    std::vector<std::string> files;
    // The system dropped events (its queue overflowed): anything may have changed.
    bool overflowed = false;
    bool empty() const { return files.empty() && !overflowed; }
};

struct FileWatchTiming {
    double quietSeconds = 0.15;  // a batch is handed over once nothing changed for this long
    double maxWaitSeconds = 1.0;  // ... or this long after its first change, whatever comes
};

class FileWatcher {
public:
    virtual ~FileWatcher() = default;
    // Starts watching `folder` and its subfolders (folders made later are watched as they
    // appear). False, with `error` set, when it can't.
    virtual bool Start(const std::string& folder, std::string& error) = 0;
    // Reads the changes that arrived, without waiting. `now` is a steady clock in seconds.
    // Returns the batch once it is complete (see FileWatchTiming), else an empty one.
    virtual FileChanges Poll(double now) = 0;
};

// The system's watcher (inotify), or the null one where there is none.
std::unique_ptr<FileWatcher> CreateFileWatcher(FileWatchTiming timing = {});
// Watches nothing: Start fails with a message, Poll never reports a change.
std::unique_ptr<FileWatcher> CreateNullFileWatcher();

}  // namespace engine
