// The images of a data directory together may take at most Texture::kMaxDecodedBytesTotal once
// decoded: the image that would go past it is refused naming it, a refresh that reads an
// image again counts it once, and an image the refreshed data no longer asks for counts no more.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <stb/stb_image_write.h>

#include "engine/assets/asset_database.h"
#include "engine/render/texture.h"
#include "support/temp_dir.h"

namespace {

using engine::AssetDatabase;
using engine::Texture;

TEST(ImageBudget, TheImageThatGoesPastTheTotalIsRefusedNamingIt) {
    TempDir dir;
    // Four images of the largest size one may have fill the budget exactly.
    const int side = 4096;
    static_assert(size_t{4096} * 4096 * 4 * 4 == Texture::kMaxDecodedBytesTotal);
    const std::vector<uint8_t> clear(size_t{side} * side * 4, 0);
    std::filesystem::create_directories(dir / "art");
    ASSERT_NE(stbi_write_png((dir / "art/big0.png").c_str(), side, side, 4, clear.data(), side * 4), 0);
    for (int i = 1; i < 4; ++i)
        std::filesystem::copy_file(dir / "art/big0.png", dir / ("art/big" + std::to_string(i) + ".png"));
    const uint8_t pixel[4] = {1, 2, 3, 4};
    ASSERT_NE(stbi_write_png((dir / "art/small.png").c_str(), 1, 1, 4, pixel, 4), 0);

    AssetDatabase db(dir.path());
    for (int i = 0; i < 4; ++i) EXPECT_NE(db.Load<Texture>("art/big" + std::to_string(i) + ".png"), nullptr);
    try {
        db.Load<Texture>("art/small.png");
        ADD_FAILURE() << "the fifth image was taken";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "art/small.png: (top): the images of the data would take over 256 MiB decoded with this one (256 MiB "
                  "before it)");
    }

    // Read again by a refresh, an image replaces itself in the count.
    db.BeginRefresh({"art/big0.png"});
    EXPECT_NE(db.Load<Texture>("art/big0.png"), nullptr);
    db.EndRefresh(true);
}

// An artist adds a new version of a full-size image and points the data at it, the old one
// staying on disk untouched. A refresh counts what the new data asks for, as a fresh start
// would, not the images it has left behind.
TEST(ImageBudget, ARefreshCountsOnlyTheImagesTheNewDataAsksFor) {
    TempDir dir;
    const int side = 4096;
    const std::vector<uint8_t> clear(size_t{side} * side * 4, 0);
    std::filesystem::create_directories(dir / "art");
    ASSERT_NE(stbi_write_png((dir / "art/bg0.png").c_str(), side, side, 4, clear.data(), side * 4), 0);
    for (int i = 1; i < 8; ++i)
        std::filesystem::copy_file(dir / "art/bg0.png", dir / ("art/bg" + std::to_string(i) + ".png"));
    auto name = [](int i) { return "art/bg" + std::to_string(i) + ".png"; };

    AssetDatabase db(dir.path());
    for (int i = 0; i < 4; ++i) ASSERT_NE(db.Load<Texture>(name(i)), nullptr);
    const Texture* kept = db.Load<Texture>(name(3));

    // Four edits, each moving one of the four images on to a new file; only a scene changed.
    for (int edit = 0; edit < 4; ++edit) {
        db.BeginRefresh({"levels/level_01.json"});
        for (int i = edit + 1; i < edit + 4; ++i) EXPECT_NE(db.Load<Texture>(name(i)), nullptr) << "edit " << edit;
        EXPECT_NE(db.Load<Texture>(name(edit + 4)), nullptr) << "edit " << edit;
        // An image that did not change comes back as it was read, not read again.
        if (edit == 0) {
            EXPECT_EQ(db.Load<Texture>(name(3)), kept);
        }
        db.EndRefresh(true);
    }

    // A refresh that is given up goes back to the images that were there, the full budget again.
    db.BeginRefresh({});
    EXPECT_NE(db.Load<Texture>(name(0)), nullptr);
    db.EndRefresh(false);
    try {
        db.Load<Texture>(name(0));
        ADD_FAILURE() << "a fifth image was taken after a refresh was given up";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("256 MiB before it"), std::string::npos) << e.what();
    }
}

}  // namespace
