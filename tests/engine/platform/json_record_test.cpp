/*
 * Fixes the JSON text form of records. A struct lists its members in a static Describe, and ToJson
 * and FromJson both work from that list, so one description serves writing and reading. FromJson
 * gives back an empty result on failure and explains it through an optional error string. Progress
 * keeps the number and message cases short, while Settings adds text, a flag, a float, an enum and
 * a list.
 */
#include "engine/platform/json_record.h"

#include <gtest/gtest.h>

namespace {

// Has to stay an aggregate, because the tests build it as Progress{4}; the static Describe does
// not get in the way of that.
struct Progress {
    int level = 0;
    static void Describe(engine::RecordFields<Progress>& f) { f.Field("level", &Progress::level); }
};

enum class Mode { Easy, Hard };

struct Settings {
    std::string name = "player";
    bool sound = true;
    float volume = 0.5f;
    Mode mode = Mode::Easy;
    std::vector<int> unlocked;
    static void Describe(engine::RecordFields<Settings>& f) {
        // Listed out of alphabetical order on purpose: the text follows this order.
        f.Field("volume", &Settings::volume)
            .Field("name", &Settings::name)
            .Field("sound", &Settings::sound)
            .Field("mode", &Settings::mode)
            .Field("unlocked", &Settings::unlocked);
    }
};

TEST(JsonRecord, WritesCompactTextInDeclarationOrder) {
    EXPECT_EQ(engine::ToJson(Progress{}), "{\"level\":0}");
    EXPECT_EQ(engine::ToJson(Progress{4}), "{\"level\":4}");
    EXPECT_EQ(engine::ToJson(Progress{-12}), "{\"level\":-12}");

    Settings s;
    s.name = "a \"quoted\" name";
    // 0.6f widened to double is about 0.600000024, so the expected 0.6 needs the shortest text
    // that still names the float.
    s.volume = 0.6f;
    s.mode = Mode::Hard;
    s.unlocked = {1, 2};
    EXPECT_EQ(engine::ToJson(s),
              "{\"volume\":0.6,\"name\":\"a \\\"quoted\\\" name\",\"sound\":true,\"mode\":1,\"unlocked\":[1,2]}");
}

TEST(JsonRecord, RoundTrips) {
    // Starts with a non-empty text so that the check below proves a successful parse clears it.
    std::string error = "unset";
    const auto p = engine::FromJson<Progress>(engine::ToJson(Progress{4}), &error);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->level, 4);
    EXPECT_EQ(error, "");

    Settings s;
    // UTF-8 bytes for two accented letters. The l and v that follow are not hex digits, so each
    // escape ends where it should.
    s.name = "\xc3\xa9l\xc3\xa8ve";
    s.sound = false;
    s.volume = 0.25f;
    s.mode = Mode::Hard;
    s.unlocked = {3, 5, 8};
    const auto back = engine::FromJson<Settings>(engine::ToJson(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, s.name);
    EXPECT_EQ(back->sound, false);
    EXPECT_FLOAT_EQ(back->volume, 0.25f);
    EXPECT_EQ(back->mode, Mode::Hard);
    EXPECT_EQ(back->unlocked, s.unlocked);
}

// Unknown members are skipped and 2.0 is taken as the integer 2, because it has no fractional
// part; 1.5 is refused in the next test.
TEST(JsonRecord, IsLenientAboutWhatIsAbsent) {
    struct Case {
        const char* text;
        int level;
    };
    for (const Case& c : std::vector<Case>{
             {"{}", 0},
             {"{\"other\":\"ignored\"}", 0},
             {" { \"level\" : 7 } ", 7},
             {"{\"level\":2.0}", 2},
         }) {
        std::string error;
        const auto p = engine::FromJson<Progress>(c.text, &error);
        ASSERT_TRUE(p) << c.text << ": " << error;
        EXPECT_EQ(p->level, c.level) << c.text;
    }
    // Members left out keep the record's own defaults, not zero.
    const auto s = engine::FromJson<Settings>("{\"sound\":false}");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "player");
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_FALSE(s->sound);
}

// Problems with a member start with its name, while problems with the whole text have no such
// prefix. 99999999999 is above 2147483647, the largest 32-bit int, and must be refused, not
// wrapped.
TEST(JsonRecord, RejectsBadTextWithAMessage) {
    struct Case {
        const char* text;
        const char* errorContains;
    };
    for (const Case& c : std::vector<Case>{
             {"", "empty"},
             {"   ", "empty"},
             {"{\"level\":", "parse error"},
             {"{level:4}", "parse error"},
             {"not json", "parse error"},
             {"[1,2]", "expected an object, found a list"},
             {"4", "expected an object, found an integer"},
             {"null", "expected an object, found null"},
             {"{\"level\":\"4\"}", "level: expected an integer, found a string"},
             {"{\"level\":null}", "level: expected an integer, found null"},
             {"{\"level\":1.5}", "level: expected an integer, found a number with a fraction"},
             {"{\"level\":99999999999}", "level: integer out of range"},
         }) {
        std::string error;
        const auto p = engine::FromJson<Progress>(c.text, &error);
        EXPECT_FALSE(p) << c.text;
        // Matches a part of the message, which leaves the rest of the wording free.
        EXPECT_NE(error.find(c.errorContains), std::string::npos) << c.text << " gave: " << error;
    }
}

// Indexes count from zero, so the bad second element is [1]. The error string is reused for the
// second parse, so the exact match also shows that a new message replaces the old one.
TEST(JsonRecord, NamesTheElementOfAListThatIsWrong) {
    std::string error;
    EXPECT_FALSE(engine::FromJson<Settings>("{\"unlocked\":[1,\"two\"]}", &error));
    EXPECT_EQ(error, "unlocked[1]: expected an integer, found a string");
    EXPECT_FALSE(engine::FromJson<Settings>("{\"sound\":1}", &error));
    EXPECT_EQ(error, "sound: expected true or false, found an integer");
}

TEST(JsonRecord, ErrorIsOptional) {
    // A failing parse has a message to give but nowhere to put it, so the null pointer must be
    // checked before writing.
    EXPECT_FALSE(engine::FromJson<Progress>("{"));
    EXPECT_TRUE(engine::FromJson<Progress>("{}"));
}

}  // namespace
