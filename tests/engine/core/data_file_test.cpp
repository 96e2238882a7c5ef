// Links into a data directory: what they resolve to and what they are refused for, whether the
// link's names are plain (resolved name by name) or pass through symbolic links and "..".
#include "engine/core/data_file.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct LinkTree {
    TempDir dir;
    std::string data, outside;
    LinkTree() {
        data = dir / "data";
        outside = dir / "outside";
        dir.Write("data/a.json", "{}");
        dir.Write("data/sub/b.json", "{}");
        dir.Write("data/sub/deeper/c.json", "{}");
        dir.Write("outside/secret.json", "{}");
        fs::create_directories(data + "/empty");
        fs::create_symlink("sub/b.json", data + "/to_b.json");
        fs::create_symlink("sub", data + "/sublink");
        fs::create_symlink(outside + "/secret.json", data + "/escape.json");
        fs::create_symlink("loop2", data + "/loop1");
        fs::create_symlink("loop1", data + "/loop2");
        mkfifo((data + "/fifo.json").c_str(), 0644);
    }
};

TEST(ResolveLink, ResolvesInsideTheDirectoryAndRefusesTheRest) {
    LinkTree t;
    const std::string root = fs::canonical(t.data).string();
    const struct {
        const char* link;
        const char* resolved;  // below the data directory, or null when refused
        const char* error;
    } cases[] = {
        {"a.json", "a.json", ""},
        {"sub/b.json", "sub/b.json", ""},
        {"./sub//deeper/c.json", "sub/deeper/c.json", ""},
        {"sub/deeper/../b.json", "sub/b.json", ""},
        {"to_b.json", "sub/b.json", ""},
        {"sublink/deeper/c.json", "sub/deeper/c.json", ""},
        {"missing.json", nullptr, "no such file"},
        {"sub/missing/c.json", nullptr, "no such file"},
        {"a.json/c.json", nullptr, "no such file (a part of the path is not a folder)"},
        {"a.json/", nullptr, "no such file (a part of the path is not a folder)"},
        {"empty", nullptr, "a folder, not a file"},
        {"sub/.", nullptr, "a folder, not a file"},
        {"fifo.json", nullptr, "not a regular file"},
        {"escape.json", nullptr, "a link that leaves the data directory through a symbolic link"},
        {"loop1", nullptr, "symbolic links that go round in a loop"},
        {"../outside/secret.json", nullptr, "a link that leaves the data directory (\"..\")"},
    };
    // Twice: the second round finds the directory's resolved form kept from the first.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.link);
            std::string full, error;
            const bool ok = ResolveLink(t.data, c.link, full, error);
            EXPECT_EQ(ok, c.resolved != nullptr) << error;
            if (c.resolved)
                EXPECT_EQ(full, root + "/" + c.resolved);
            else
                EXPECT_EQ(error, c.error);
        }
    }
}

TEST(ResolveLink, ADirectoryReachedThroughALinkFollowsTheLinkWhenItMoves) {
    LinkTree t;
    TempDir other;
    other.Write("a.json", "{}");
    const std::string root = t.dir / "current";
    fs::create_symlink(t.data, root);
    std::string full, error;
    ASSERT_TRUE(ResolveLink(root, "a.json", full, error)) << error;
    EXPECT_EQ(full, fs::canonical(t.data).string() + "/a.json");
    fs::remove(root);
    fs::create_symlink(other.path(), root);
    ASSERT_TRUE(ResolveLink(root, "a.json", full, error)) << error;
    EXPECT_EQ(full, fs::canonical(other.path()).string() + "/a.json");
    EXPECT_FALSE(ResolveLink(root, "sub/b.json", full, error));
    EXPECT_EQ(error, "no such file");
    fs::remove(root);
    EXPECT_FALSE(ResolveLink(root, "a.json", full, error));
    EXPECT_EQ(error, "the data directory cannot be read");
}

}  // namespace
