#include "engine/platform/file_watcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::FileChanges;
using engine::FileWatcher;

// The kernel queues an event before the call that caused it returns, so a Poll right after a
// change sees it: the tests step the watcher's clock by hand.
std::unique_ptr<FileWatcher> Watch(const TempDir& dir) {
    auto w = engine::CreateFileWatcher({0.15, 1.0});
    std::string error;
    EXPECT_TRUE(w->Start(dir.path(), error)) << error;
    return w;
}

using Files = std::vector<std::string>;

TEST(FileWatcher, ABurstOfChangesComesAsOneBatchOnceItIsQuiet) {
    TempDir dir;
    dir.Write("levels/level_01.json", "{}");
    dir.Write("config/a.json", "{}");
    auto w = Watch(dir);
    EXPECT_TRUE(w->Poll(0.0).empty());

    dir.Write("levels/level_01.json", "{\"a\": 1}");
    EXPECT_TRUE(w->Poll(1.0).empty()) << "the burst may not be over yet";
    dir.Write("config/a.json", "{\"b\": 2}");
    dir.Write("levels/level_01.json", "{\"a\": 2}");
    EXPECT_TRUE(w->Poll(1.1).empty()) << "a change 0.1 s after the last is still the same burst";
    const FileChanges batch = w->Poll(1.3);
    EXPECT_EQ(batch.files, (Files{"config/a.json", "levels/level_01.json"}));
    EXPECT_FALSE(batch.overflowed);
    EXPECT_TRUE(w->Poll(5.0).empty()) << "a batch is handed over once";
}

TEST(FileWatcher, ABurstThatNeverSettlesIsHandedOverAfterTheLongestWait) {
    TempDir dir;
    auto w = Watch(dir);
    double t = 0;
    FileChanges got;
    for (int i = 0; i < 20 && got.empty(); ++i, t += 0.1) {
        dir.Write("busy.json", std::to_string(i));
        got = w->Poll(t);
    }
    EXPECT_EQ(got.files, (Files{"busy.json"}));
    EXPECT_GE(t, 1.0);
    EXPECT_LE(t, 1.25);
}

TEST(FileWatcher, SeesFilesInSubfoldersAndInFoldersMadeAfterItStarted) {
    TempDir dir;
    dir.Write("a/b/c/deep.json", "1");
    auto w = Watch(dir);
    dir.Write("a/b/c/deep.json", "2");
    // A folder made now, with a file in it at once: the watch on the new folder comes too
    // late for that file's own event, so the folder's contents are reported as found.
    dir.Write("new/inner/late.json", "x");
    w->Poll(0.0);
    EXPECT_EQ(w->Poll(0.5).files, (Files{"a/b/c/deep.json", "new", "new/inner", "new/inner/late.json"}));
    // And the new folder is watched from now on.
    dir.Write("new/inner/late.json", "y");
    w->Poll(1.0);
    EXPECT_EQ(w->Poll(1.5).files, (Files{"new/inner/late.json"}));
}

TEST(FileWatcher, AnEditorsRenameOverTheFileNamesTheFileAndItsTemporary) {
    TempDir dir;
    dir.Write("levels/level_02.json", "old");
    auto w = Watch(dir);
    // Write a temporary file next to it, then rename it over the original.
    dir.Write("levels/.level_02.json.tmp", "new");
    ASSERT_EQ(std::rename((dir / "levels/.level_02.json.tmp").c_str(), (dir / "levels/level_02.json").c_str()), 0);
    w->Poll(0.0);
    EXPECT_EQ(w->Poll(0.2).files, (Files{"levels/.level_02.json.tmp", "levels/level_02.json"}));
    // The file is watched under its name still: the next edit in place is seen.
    dir.Write("levels/level_02.json", "newer");
    w->Poll(1.0);
    EXPECT_EQ(w->Poll(1.2).files, (Files{"levels/level_02.json"}));
}

TEST(FileWatcher, ReportsDeletedFilesAndNothingWhenNothingChanged) {
    TempDir dir;
    dir.Write("gone.json", "1");
    auto w = Watch(dir);
    EXPECT_TRUE(w->Poll(0.0).empty());
    EXPECT_TRUE(w->Poll(10.0).empty());
    fs::remove(dir / "gone.json");
    w->Poll(11.0);
    EXPECT_EQ(w->Poll(11.2).files, (Files{"gone.json"}));
}

TEST(FileWatcher, RefusesAFolderThatIsNotThereAndTheNullWatcherWatchesNothing) {
    TempDir dir;
    std::string error;
    auto w = engine::CreateFileWatcher();
    EXPECT_FALSE(w->Start(dir / "missing", error));
    EXPECT_NE(error.find("missing: not a folder"), std::string::npos) << error;
    EXPECT_TRUE(w->Poll(1.0).empty());

    auto none = engine::CreateNullFileWatcher();
    error.clear();
    EXPECT_FALSE(none->Start(dir.path(), error));
    EXPECT_FALSE(error.empty());
    dir.Write("x.json", "1");
    EXPECT_TRUE(none->Poll(0.0).empty());
    EXPECT_TRUE(none->Poll(5.0).empty());
}

}  // namespace
