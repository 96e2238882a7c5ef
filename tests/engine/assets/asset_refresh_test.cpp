// Live reload's side of the asset database: a refresh reads the data files again, keeps the
// other files unless they changed, goes back to the old assets when the new data is refused,
// and never frees an asset that live objects may still point at.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/asset_database.h"
#include "engine/ui/font.h"
#include "engine/ui/register_ui_types.h"
#include "support/temp_dir.h"

namespace {

using engine::AssetDatabase;
using engine::Font;

std::string FontFile(const std::string& family) { return R"({"type": "Font", "family": ")" + family + "\"}"; }

class AssetRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterUiTypes();
        dir.Write("ui/font.json", FontFile("First"));
        dir.Write("ui/other.json", FontFile("Other"));
    }
    TempDir dir;
};

TEST_F(AssetRefresh, KeepingTheRefreshReadsTheDataAgainAndTheOldAssetsStayAlive) {
    AssetDatabase db(dir.path());
    const Font* before = db.Load<Font>("ui/font.json");
    dir.Write("ui/font.json", FontFile("Second"));
    EXPECT_EQ(db.Load<Font>("ui/font.json"), before) << "read once until a refresh";

    db.BeginRefresh({"ui/font.json"});
    const Font* after = db.Load<Font>("ui/font.json");
    db.EndRefresh(true);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->family, "Second");
    EXPECT_EQ(before->family, "First") << "the old asset is still there for whoever points at it";
    EXPECT_EQ(db.Load<Font>("ui/font.json"), after);
}

TEST_F(AssetRefresh, ARefusedRefreshGoesBackToTheOldAssets) {
    AssetDatabase db(dir.path());
    const Font* font = db.Load<Font>("ui/font.json");
    const Font* other = db.Load<Font>("ui/other.json");
    dir.Write("ui/font.json", "{ broken");
    dir.Write("ui/other.json", FontFile("Changed"));

    db.BeginRefresh({"ui/font.json"});
    EXPECT_THROW(db.Load<Font>("ui/font.json"), engine::DataError);
    const Font* otherFresh = db.Load<Font>("ui/other.json");
    EXPECT_EQ(otherFresh->family, "Changed");
    db.EndRefresh(false);

    EXPECT_EQ(db.Load<Font>("ui/font.json"), font);
    EXPECT_EQ(db.Load<Font>("ui/other.json"), other) << "all of the old data comes back, not a mix";
    EXPECT_EQ(otherFresh->family, "Changed") << "what was read in the refused refresh is not freed either";
}

TEST_F(AssetRefresh, FilesOtherThanDataAreReadAgainOnlyWhenTheyChanged) {
    std::filesystem::create_directories(dir / "art");
    std::filesystem::copy_file(std::string(CUTBOARD_SOURCE_DATA_DIR) + "/art/checker.png", dir / "art/pixel.png");
    AssetDatabase db(dir.path());
    const engine::Asset* image = db.Load("art/pixel.png", typeid(engine::Asset));

    db.BeginRefresh({"ui/font.json"});
    EXPECT_EQ(db.Load("art/pixel.png", typeid(engine::Asset)), image);
    db.EndRefresh(true);

    db.BeginRefresh({"art/pixel.png"});
    const engine::Asset* again = db.Load("art/pixel.png", typeid(engine::Asset));
    db.EndRefresh(true);
    EXPECT_NE(again, image);
}

}  // namespace
