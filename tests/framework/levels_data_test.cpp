// The flow controller's level list: past its end it repeats its tail from loopOffset.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "framework/levels/levels_data.h"

using Kobu::Core::Levels::LevelsData;
using Kobu::Core::Levels::LevelsSetting;

namespace {

// Checks which list entry a level number leads to. Settings owns n blank settings and hands out
// lists that refer to them, so it has to outlive those lists. As the blanks can't be told apart by
// content, a result is turned back into an index by comparing addresses. A table of cases covers
// the looping, and two further tests cover bad offsets, bad numbers and an empty list.
class Settings {
public:
    explicit Settings(int n) {
        for (int i = 0; i < n; ++i) owned_.push_back(std::make_unique<LevelsSetting>());
    }
    LevelsData List(int loopOffset) const {
        std::vector<engine::AssetRef<LevelsSetting>> refs;
        for (auto& s : owned_) refs.emplace_back(s.get());
        return LevelsData(loopOffset, std::move(refs));
    }
    // The index of `s` in the list, or -1.
    int IndexOf(const LevelsSetting* s) const {
        for (size_t i = 0; i < owned_.size(); ++i)
            if (owned_[i].get() == s) return static_cast<int>(i);
        return -1;
    }

private:
    // Held by pointer, so the settings' addresses stay put whenever the vector grows.
    std::vector<std::unique_ptr<LevelsSetting>> owned_;
};

// entry is the expected index. Levels below entries stand for themselves; later ones follow
// loopOffset + (level - entries) % (entries - loopOffset). With 10 entries and offset 3, level 16
// gives 3 + 6 % 7 = 9 and level 17 gives 3 + 7 % 7 = 3.
struct LoopCase {
    int entries, loopOffset, level, entry;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in LoopCase's namespace.
void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.entries << " entries, loopOffset " << c.loopOffset << ", level " << c.level;
}

class GetLevel : public ::testing::TestWithParam<LoopCase> {};

}  // namespace

TEST_P(GetLevel, LoopsOverTheTailOfTheList) {
    const LoopCase c = GetParam();
    const Settings settings(c.entries);
    const LevelsData data = settings.List(c.loopOffset);
    EXPECT_EQ(settings.IndexOf(data.GetLevel(c.level)), c.entry);
}

INSTANTIATE_TEST_SUITE_P(LevelsData, GetLevel,
                         ::testing::Values(
                             // loopOffset 0 repeats the whole list.
                             LoopCase{4, 0, 3, 3}, LoopCase{4, 0, 4, 0}, LoopCase{4, 0, 6, 2},
                             // loopOffset 3 of 10: the first three play once.
                             LoopCase{10, 3, 0, 0}, LoopCase{10, 3, 9, 9}, LoopCase{10, 3, 10, 3},
                             LoopCase{10, 3, 16, 9}, LoopCase{10, 3, 17, 3},
                             // loopOffset n − 1 repeats the last entry for ever.
                             LoopCase{5, 4, 5, 4}, LoopCase{5, 4, 6, 4}, LoopCase{5, 4, 1000, 4},
                             // A single entry.
                             LoopCase{1, 0, 7, 0}));

TEST(LevelsDataErrors, ANumberWithNoValidEntryIsReportedAndGivesNone) {
    struct Case {
        const char* name;
        int entries, loopOffset, level;
    };
    // An offset of 3 in a list of 3 leaves a tail of no entries, and so nothing to take a
    // remainder by.
    for (const Case& c : {Case{"empty list", 0, 0, 0}, Case{"loopOffset at the end", 3, 3, 3},
                          Case{"negative loopOffset", 3, -1, 4}, Case{"negative level", 3, 0, -1}}) {
        SCOPED_TRACE(c.name);
        const Settings settings(c.entries);
        const LevelsData data = settings.List(c.loopOffset);
        // Starts after the list is built, so the single error line counted below comes from
        // GetLevel.
        engine::LogCapture log;
        EXPECT_EQ(data.GetLevel(c.level), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    }
}

TEST(LevelsDataErrors, ABadLoopOffsetStillServesTheFirstPass) {
    const Settings settings(3);
    // Offset 7 lies outside the 3 entries, but level 2 is still in the first pass, where the
    // offset plays no part.
    const LevelsData data = settings.List(7);
    EXPECT_EQ(settings.IndexOf(data.GetLevel(2)), 2);
}
