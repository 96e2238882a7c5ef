// The track's layout: leading boards, one board per entry and one for the finish line, two
// trailing boards; what each kind of entry puts on its board.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cutting_test_support.h"
#include "engine/physics/box_collider.h"
#include "engine/render/decal_projector.h"
#include "game/core/_game_manager.h"
#include "game/core/level.h"
#include "game/cutting/object_on_plate.h"
#include "game/cutting/tool.h"
#include "game/stage/board_plate.h"
#include "game/stage/spawner.h"

using cuttingtest::TrackTest;

namespace {

// Looks only at the board's direct children and returns the first that carries an ObjectOnPlate,
// found by component and not by name, or null when none does.
const ObjectOnPlate* ObjectOn(const BoardPlate& b) {
    for (auto& ch : b.object().children())
        if (const auto* o = ch->GetComponent<ObjectOnPlate>()) return o;
    return nullptr;
}
// The finish has no component to search for here, so it is recognised by its object's name; null
// means this board doesn't carry it.
const engine::Object* FinishOn(const BoardPlate& b) {
    for (auto& ch : b.object().children())
        if (ch->name == "Finish") return ch.get();
    return nullptr;
}
// Reads the decal object's own active flag, so a board counts as having a line only while that
// object is switched on.
bool HasLine(const BoardPlate& b) { return b.lineDecal->object().activeSelf(); }
// Needs a BoxCollider on the board object itself, not on a child, because the result of the lookup
// is dereferenced directly.
bool TriggerEnabled(const BoardPlate& b) { return b.object().GetComponent<engine::BoxCollider>()->enabled(); }

}  // namespace

// Three empty entries are enough to check spacing, since even an entry that places nothing takes
// up a board.
TEST_F(TrackTest, BoardsStartAtMinusThreePointFiveAndFollowEachOtherAtOnePointZeroFour) {
    config().speed = 0;  // the boards stay where they were laid
    StartLevel({"", "", ""});
    const std::vector<BoardPlate*> b = boards();
    // Six leading boards, three entries plus the finish, two trailing: 12. The assertion is fatal
    // because the loops below index into the vector.
    ASSERT_EQ(b.size(), 6u + 4u + 2u);
    const float leading[] = {-3.5f, -2.46f, -1.42f, -0.38f, 0.66f, 1.70f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i]->transform().position().z, leading[i], 1e-4f) << "board " << i;
    // Board 6 continues the same row: -3.5 + 6 * 1.04 = 2.74. The last one, board 11, is then at
    // 2.74 + 5 * 1.04 = 7.94.
    for (size_t i = 6; i < b.size(); ++i)
        EXPECT_NEAR(b[i]->transform().position().z, 2.74f + 1.04f * static_cast<float>(i - 6), 1e-4f) << "board " << i;
    for (BoardPlate* p : b) {
        EXPECT_EQ(p->transform().position().x, 0.0f);
        EXPECT_EQ(p->transform().position().y, 0.0f);
        EXPECT_EQ(p->transform().rotation(), engine::kIdentityRotation);
    }
}

// With six leading boards, the entries land on boards 6 to 8 in their order, the finish on 9, and
// boards 10 and 11 trail behind it.
TEST_F(TrackTest, ThreeEntriesLayTwelveBoardsWithLineObjectNothingAndTheFinish) {
    config().speed = 0;
    StartLevel({"Line.Tomato.Green", "Tomato.Yellow", ""});
    const std::vector<BoardPlate*> b = boards();
    ASSERT_EQ(b.size(), 12u);

    EXPECT_TRUE(HasLine(*b[6]));
    EXPECT_EQ(b[6]->lineColor(), cuttingtest::kGreen);
    EXPECT_EQ(ObjectOn(*b[6]), nullptr);

    // The second entry, "Tomato.Yellow", splits into the object's name and its colour; the object
    // sits exactly at its board's position and brings no line with it.
    const ObjectOnPlate* tomato = ObjectOn(*b[7]);
    ASSERT_NE(tomato, nullptr);
    EXPECT_EQ(tomato->object().name, "Tomato");
    EXPECT_EQ(tomato->objectName, "Tomato");
    EXPECT_EQ(tomato->objectColor, cuttingtest::kYellow);
    EXPECT_EQ(tomato->transform().position(), b[7]->transform().position());
    EXPECT_FALSE(HasLine(*b[7]));

    // Board 8 belongs to the empty entry, 9 to the finish, and 10 and 11 are the trailing pair;
    // none may hold an object or a line.
    for (int i : {8, 9, 10, 11}) {
        EXPECT_EQ(ObjectOn(*b[i]), nullptr) << "board " << i;
        EXPECT_FALSE(HasLine(*b[i])) << "board " << i;
    }
    for (size_t i = 0; i < b.size(); ++i)
        if (i != 9) {
            EXPECT_EQ(FinishOn(*b[i]), nullptr) << "board " << i;
        }
    const engine::Object* finish = FinishOn(*b[9]);
    ASSERT_NE(finish, nullptr);
    // Measured relative to the board, so the check doesn't depend on where board 9 lies: the
    // finish stands 0.25 above it.
    const engine::Vec3 offset = finish->transform().position() - b[9]->transform().position();
    EXPECT_NEAR(offset.x, 0.0f, 1e-5f);
    EXPECT_NEAR(offset.y, 0.25f, 1e-5f);
    EXPECT_NEAR(offset.z, 0.0f, 1e-5f);
    EXPECT_NEAR(finish->transform().eulerAngles().y, 90.0f, 1e-3f);  // the finish template's own rotation

    // Only the board whose line was set before its start listens for the knife.
    for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(TriggerEnabled(*b[i]), i == 6) << "board " << i;
}

// The finish doesn't depend on there being entries: it moves up to board 6, the first after the
// leading run, and the last board, 8, is at 2.74 + 2.08 = 4.82.
TEST_F(TrackTest, ALevelWithoutEntriesLaysTheLeadingBoardsTheFinishBoardAndTwoMore) {
    config().speed = 0;
    StartLevel({});
    const std::vector<BoardPlate*> b = boards();
    ASSERT_EQ(b.size(), 6u + 1u + 2u);
    EXPECT_NEAR(b[6]->transform().position().z, 2.74f, 1e-4f);
    EXPECT_NE(FinishOn(*b[6]), nullptr);
    EXPECT_NEAR(b[8]->transform().position().z, 2.74f + 2 * 1.04f, 1e-4f);
}

TEST_F(TrackTest, TheLeadingRunFollowsTheLevel) {
    config().speed = 0;
    // The second setting is the number of leading boards. With 2 of them, the single entry gets
    // board 2, at -3.5 + 2 * 1.04 = -1.42, and the finish board 3.
    StartLevel({"Tomato.Red"}, {true, 2, true});
    const std::vector<BoardPlate*> b = boards();
    ASSERT_EQ(b.size(), 2u + 2u + 2u);
    EXPECT_NEAR(b[1]->transform().position().z, -2.46f, 1e-4f);
    EXPECT_NEAR(b[2]->transform().position().z, -1.42f, 1e-4f);
    EXPECT_NE(ObjectOn(*b[2]), nullptr);
    EXPECT_NE(FinishOn(*b[3]), nullptr);
}

// Laying the track empties the list of the running level. The template has to keep its own list,
// or a later start of the same level would find no entries to lay.
TEST_F(TrackTest, TheEntriesAreConsumedFromTheLevelCopyNotFromItsTemplate) {
    StartLevel({"Tomato.Red", ""});
    EXPECT_TRUE(_GameManager::level()->objects.empty());
    const Level* templateLevel = config().levelContainerAsset->levels[0]->root->GetComponent<Level>();
    // The parentheses around the vector are needed: the preprocessor doesn't treat braces as
    // grouping, so the comma between the strings would split the macro's arguments.
    EXPECT_EQ(templateLevel->objects, (std::vector<std::string>{"Tomato.Red", ""}));
}

// Relies on StartLevel's default settings asking for the tool. The copy has no parent and keeps
// the template's position, 0.3 above the origin.
TEST_F(TrackTest, TheToolIsCopiedAtItsTemplatePlaceOnlyWhenTheLevelAsksForIt) {
    StartLevel({});
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(tool()->object().parent(), nullptr);
    EXPECT_EQ(tool()->transform().position(), engine::Vec3(0.0f, 0.3f, 0.0f));
}

TEST_F(TrackTest, NoToolIsCopiedWhenTheLevelSaysSo) {
    // The first setting turns the tool off. The track is laid all the same: 6 leading, 1 entry, 1
    // finish and 2 trailing boards make 10.
    StartLevel({"Tomato.Red"}, {false, 6, true});
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(boards().size(), 10u);
}

namespace {

struct EntryCase {
    const char* entry;
    std::optional<engine::Color32> line;  // the board's line, if any
    const char* object;                   // the object on the board, "" for none
    // Compared only when an object is expected, so rows without one leave it as {}.
    engine::Color32 objectColor;
    bool error;  // a data error is reported
};

// GoogleTest finds this through the type's namespace, so it must stay beside EntryCase; a failing
// case is then shown by its entry text.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << '"' << c.entry << '"'; }

// TrackTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EntryKinds : public TrackTest, public ::testing::WithParamInterface<EntryCase> {};

}  // namespace

TEST_P(EntryKinds, AnEntryPutsALineAnObjectOrNothingOnItsBoard) {
    const EntryCase c = GetParam();
    config().speed = 0;
    // Must exist before the level starts, because the entries are read, and the errors reported,
    // while the track is laid.
    engine::LogCapture log;
    // The second entry is a marker: finding its red tomato on board 7 proves that the entry under
    // test took up exactly one board, whatever became of it.
    StartLevel({c.entry, "Tomato.Red"});
    const std::vector<BoardPlate*> b = boards();
    ASSERT_EQ(b.size(), 6u + 3u + 2u);
    const BoardPlate& board = *b[6];

    EXPECT_EQ(HasLine(board), c.line.has_value());
    EXPECT_EQ(TriggerEnabled(board), c.line.has_value());
    // A board without a line reports the clear colour, which is what value_or supplies for those
    // rows.
    EXPECT_EQ(board.lineColor(), c.line.value_or(cuttingtest::kClear));
    if (c.line) {
        // The colour must also have reached the decal's material, which is what gets drawn, and
        // not just the board's own record.
        EXPECT_EQ(engine::ToColor32(board.lineDecal->renderer()->material()->color()), *c.line);
    }

    const ObjectOnPlate* o = ObjectOn(board);
    // Tests the first character: an empty string starts with its terminator, so "" takes the
    // branch that expects no object.
    if (*c.object) {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->objectName, c.object);
        EXPECT_EQ(o->objectColor, c.objectColor);
    } else {
        EXPECT_EQ(o, nullptr);
    }
    // Compared in both directions, so a row that expects no error also fails if the spawner logs
    // one.
    EXPECT_EQ(gametest::GameTest::Logged(log, engine::LogLevel::Error, "Spawner"), c.error);

    // Whatever the entry held, it used its board only: the next entry is on the next board.
    ASSERT_NE(ObjectOn(*b[7]), nullptr);
    EXPECT_EQ(ObjectOn(*b[7])->objectColor, cuttingtest::kRed);
}

// Each row runs as a separate test with a fresh fixture. Only "Lineberry.Red" expects an error,
// having the line marker but too few parts; unknown names and colours are passed over without one.
INSTANTIATE_TEST_SUITE_P(
    Spawner, EntryKinds,
    ::testing::Values(
        EntryCase{"Line.Tomato.Green", cuttingtest::kGreen, "", {}, false},
        EntryCase{"Line.Pepper.Yellow", cuttingtest::kYellow, "", {}, false},
        EntryCase{"Tomato.Yellow", std::nullopt, "Tomato", cuttingtest::kYellow, false},
        EntryCase{"Pepper.Red", std::nullopt, "Pepper", cuttingtest::kRed, false},
        EntryCase{"", std::nullopt, "", {}, false},
        // A name that matches no template consumes its board, which stays empty.
        EntryCase{"Melon.Red", std::nullopt, "", {}, false},
        // Lines whose table or colour is unknown leave the board without a line.
        EntryCase{"Line.Tomato.Blue", std::nullopt, "", {}, false},
        EntryCase{"Line.Melon.Red", std::nullopt, "", {}, false},
        // "Line" anywhere makes a line entry, so a template named with it can't be placed.
        EntryCase{"Lineberry.Lineberry.Red", cuttingtest::kRed, "", {}, false},
        EntryCase{"Lineberry.Red", std::nullopt, "", {}, true},
        // An object whose colour the table doesn't list keeps the clear colour.
        EntryCase{"Tomato.Blue", std::nullopt, "Tomato", cuttingtest::kClear, false}));

namespace {

std::string Text(engine::Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// What a board carries: "finish", "line <colour>", "<object> <colour>" or nothing.
std::string Carried(const BoardPlate& b) {
    if (FinishOn(b)) return "finish";
    if (HasLine(b)) return "line " + Text(b.lineColor());
    if (const ObjectOnPlate* o = ObjectOn(b)) return o->objectName + " " + Text(o->objectColor);
    return "";
}

// Entries that never end the level on their own: the knife only ever takes a line's green,
// and no object is green, so nothing passing uncut costs a miss. Beside each, what it puts on
// its board.
const char* const kPattern[] = {"Tomato.Red", "", "Line.Tomato.Green", "Pepper.Yellow", ""};
const std::string kPatternCarried[] = {"Tomato " + Text(cuttingtest::kRed), "", "line " + Text(cuttingtest::kGreen),
                                       "Pepper " + Text(cuttingtest::kYellow), ""};
std::vector<std::string> LongEntries(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(kPattern[i % 5]);
    return out;
}

}  // namespace

TEST_F(TrackTest, ALongTrackIsLaidAsItComesIntoReachAndIsTheTrackAWholeLayingMakes) {
    constexpr int kEntries = 700;
    constexpr int kBoards = 6 + kEntries + 1 + 2;
    constexpr int kReach = Spawner::kBoardsInReach;
    // 0.4 units a frame: a board comes into reach every two or three frames, and the first board
    // is still there after the first frame.
    config().speed = 24;
    StartLevel(LongEntries(kEntries));

    // Every board of the track in the order it was laid: its place against the board before it
    // at that moment, and what it carries.
    std::vector<std::string> carried;
    std::vector<float> gaps;
    size_t most = 0;
    engine::Handle<BoardPlate> newest;
    auto take = [&] {
        const std::vector<BoardPlate*> b = boards();
        most = std::max(most, b.size());
        size_t from = 0;
        if (newest) from = static_cast<size_t>(std::find(b.begin(), b.end(), newest.get()) - b.begin()) + 1;
        for (size_t i = from; i < b.size(); ++i) {
            carried.push_back(Carried(*b[i]));
            if (i > 0) gaps.push_back(b[i]->transform().position().z - b[i - 1]->transform().position().z);
        }
        if (!b.empty()) newest = b.back();
    };
    take();
    for (int frame = 0; frame < 3000 && carried.size() < static_cast<size_t>(kBoards); ++frame) {
        engine.Frame(cuttingtest::kFrame);
        take();
    }
    ASSERT_EQ(carried.size(), static_cast<size_t>(kBoards));
    EXPECT_LE(most, static_cast<size_t>(kReach));
    EXPECT_EQ(levelEnds, 0);

    for (size_t i = 0; i < carried.size(); ++i) {
        const std::string want = i < 6 ? "" : i < 6 + kEntries ? kPatternCarried[(i - 6) % 5] : i == 6 + kEntries ? "finish" : "";
        ASSERT_EQ(carried[i], want) << "board " << i;
    }
    // A board laid during play moves with the others from the next frame on: one frame late or
    // early would leave it 0.4 units off.
    ASSERT_EQ(gaps.size(), carried.size() - 1);
    for (size_t i = 0; i < gaps.size(); ++i) ASSERT_NEAR(gaps[i], 1.04f, 1e-3f) << "between boards " << i << " and " << i + 1;
    EXPECT_TRUE(_GameManager::level()->objects.empty());
}

TEST_F(TrackTest, ALongTrackStartsWithTheBoardsInReachAndStandingStillIsLaidNoFurther) {
    config().speed = 0;
    StartLevel(LongEntries(1000));
    const size_t reach = Spawner::kBoardsInReach;
    for (int second = 0; second < 2; ++second) {
        const std::vector<BoardPlate*> b = boards();
        ASSERT_EQ(b.size(), reach) << "after " << second << " s";
        EXPECT_NEAR(b.back()->transform().position().z, -3.5f + 1.04f * static_cast<float>(reach - 1), 1e-3f);
        EXPECT_EQ(FinishOn(*b.back()), nullptr);
        // The entries not laid yet wait in the level's list, in their order.
        const std::vector<std::string>& rest = _GameManager::level()->objects;
        ASSERT_EQ(rest.size(), 1000u - (reach - 6));
        EXPECT_EQ(rest.front(), kPattern[(reach - 6) % 5]);
        Run(1.0f);
    }
}
