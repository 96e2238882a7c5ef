#pragma once
// Writing a file that replaces whatever was at its path only once it is whole. The bytes go to
// a new file of its own beside the target (in the same folder, so the rename is atomic), which
// is renamed over the target when every write and the close succeeded; a failed or abandoned
// write removes that new file and nothing else, so the target stays as it was.
//
// A target that exists must be a regular file (or a link to one, whose file is replaced): a
// device takes the bytes and loses them, and a FIFO would block the writer for ever.
#include <cstdio>
#include <string>

namespace engine {

// "" when `path` may be written as a regular file (it is missing, or a regular file or a link
// to one), else what is wrong with it ("not a regular file", "a folder, not a file", ...).
std::string OutputPathProblem(const std::string& path);

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // discards what was written unless Commit succeeded
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Starts the new file for `path`. False, with `error` set to why, when the target is no
    // regular file or the new file can't be made.
    bool Open(const std::string& path, std::string& error);
    // The stream to write to while open; null before Open and after Commit or Discard.
    FILE* stream() const { return file_; }
    // Closes the new file and renames it over the target. False, with `error` set, when a write
    // failed or the close or the rename did; the new file is then removed.
    bool Commit(std::string& error);
    // Removes the new file; the target is left as it was.
    void Discard();

private:
    FILE* file_ = nullptr;
    std::string target_, temporary_;
};

}  // namespace engine
