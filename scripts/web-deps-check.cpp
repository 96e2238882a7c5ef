// A quick check of the web build's C libraries, built by scripts/web-deps.sh and run under
// node: each library is linked and made to do one real piece of its work, so a library that
// was built with the wrong options, is missing a part, or does not link with the game's
// flags fails here instead of in the game.
#include <btBulletDynamicsCommon.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <ogg/ogg.h>
#include <sqlite3.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

// A sphere dropped from 10 m falls about 4.9 m in a second of 60 Hz steps.
void CheckBullet() {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));

    btSphereShape shape(0.5f);
    btVector3 inertia(0, 0, 0);
    shape.calculateLocalInertia(1.0f, inertia);
    btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(0, 10, 0)));
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1.0f, &motion, &shape, inertia));
    world.addRigidBody(&body);
    for (int i = 0; i < 60; ++i) world.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    const btScalar y = body.getWorldTransform().getOrigin().getY();
    world.removeRigidBody(&body);
    Require(sizeof(btScalar) == sizeof(float), "Bullet is not built in single precision");
    Require(y > 4.5f && y < 5.5f, "Bullet: a falling sphere ended at y=" + std::to_string(y));
}

// The game's display face (embedded at /font.otf when linking) opens, and a letter renders
// both plain and stroked into grey pixels, as the game's text atlas makes them.
void CheckFreeType() {
    FT_Library library = nullptr;
    Require(FT_Init_FreeType(&library) == 0, "FreeType: FT_Init_FreeType failed");
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> libraryOwner(library, FT_Done_FreeType);
    FT_Face face = nullptr;
    Require(FT_New_Face(library, "/font.otf", 0, &face) == 0, "FreeType: cannot open /font.otf");
    Require(FT_Set_Pixel_Sizes(face, 0, 48) == 0, "FreeType: cannot set a pixel size");
    Require(FT_Load_Char(face, 'A', FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0, "FreeType: cannot load 'A'");

    FT_Glyph plain = nullptr, stroked = nullptr;
    Require(FT_Get_Glyph(face->glyph, &plain) == 0 && FT_Get_Glyph(face->glyph, &stroked) == 0,
            "FreeType: cannot copy the glyph");
    FT_Stroker stroker = nullptr;
    Require(FT_Stroker_New(library, &stroker) == 0, "FreeType: cannot make a stroker");
    FT_Stroker_Set(stroker, 3 * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    const FT_Error strokeError = FT_Glyph_StrokeBorder(&stroked, stroker, 0, 1);
    FT_Stroker_Done(stroker);

    auto inked = [](FT_Glyph& glyph, unsigned& width) {
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) return 0u;
        const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap;
        width = bitmap.width;
        unsigned count = 0;
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x)
                count += bitmap.buffer[y * static_cast<unsigned>(bitmap.pitch) + x] > 128;
        return count;
    };
    unsigned plainWidth = 0, strokedWidth = 0;
    const unsigned plainInk = inked(plain, plainWidth);
    const unsigned strokedInk = strokeError == 0 ? inked(stroked, strokedWidth) : 0;
    FT_Done_Glyph(plain);
    FT_Done_Glyph(stroked);
    FT_Done_Face(face);
    Require(plainInk > 100, "FreeType: 'A' rendered " + std::to_string(plainInk) + " inked pixels");
    Require(strokeError == 0 && strokedInk > plainInk && strokedWidth > plainWidth,
            "FreeType: the stroked 'A' is not wider than the plain one");
}

int Exec(sqlite3* db, const char* sql, std::string* result = nullptr) {
    return sqlite3_exec(
        db, sql,
        [](void* out, int, char** values, char**) {
            if (out && values[0]) *static_cast<std::string*>(out) = values[0];
            return 0;
        },
        result, nullptr);
}

// An in-memory query, and a file database in write-ahead-log mode as the game keeps its
// stores, written, closed and read back.
void CheckSqlite() {
    Require(sqlite3_threadsafe() == 0, "SQLite is built with threads");
    Require(sqlite3_compileoption_used("OMIT_LOAD_EXTENSION") == 1, "SQLite can load extensions");

    sqlite3* db = nullptr;
    Require(sqlite3_open(":memory:", &db) == SQLITE_OK, "SQLite: cannot open a memory database");
    std::string sum;
    const int rc = Exec(db,
                        "CREATE TABLE t(x INTEGER); INSERT INTO t VALUES (20), (22);"
                        "SELECT sum(x) FROM t;",
                        &sum);
    sqlite3_close(db);
    Require(rc == SQLITE_OK && sum == "42", "SQLite: the memory query gave '" + sum + "'");

    const char* path = "/tmp/web-deps-check.db";
    Require(sqlite3_open(path, &db) == SQLITE_OK, "SQLite: cannot create a file database");
    std::string mode;
    int wrc = Exec(db, "PRAGMA journal_mode=WAL", &mode);
    if (wrc == SQLITE_OK) wrc = Exec(db, "CREATE TABLE kv(k TEXT PRIMARY KEY, v TEXT); INSERT INTO kv VALUES ('a', 'b');");
    sqlite3_close(db);
    Require(wrc == SQLITE_OK && mode == "wal",
            "SQLite: write-ahead log: rc " + std::to_string(wrc) + ", mode '" + mode + "'");
    Require(sqlite3_open(path, &db) == SQLITE_OK, "SQLite: cannot reopen the file database");
    std::string value;
    const int rrc = Exec(db, "SELECT v FROM kv WHERE k = 'a'", &value);
    sqlite3_close(db);
    std::remove(path);
    Require(rrc == SQLITE_OK && value == "b", "SQLite: the file database gave '" + value + "'");
}

// A fixed zlib stream (level 9) inflates to its text.
void CheckZlib() {
    static const unsigned char stream[] = {0x78, 0xda, 0x73, 0x2e, 0x2d, 0x49, 0xca, 0x4f, 0x2c,
                                           0x4a, 0x51, 0x28, 0x4f, 0x4d, 0x52, 0x48, 0xce, 0x48,
                                           0x4d, 0xce, 0x06, 0x00, 0x40, 0x22, 0x06, 0xb1};
    const char expected[] = "Cutboard web check";
    char out[64] = {};
    uLongf size = sizeof out;
    Require(uncompress(reinterpret_cast<Bytef*>(out), &size, stream, sizeof stream) == Z_OK,
            "zlib: uncompress failed");
    Require(size == std::strlen(expected) && std::memcmp(out, expected, size) == 0,
            "zlib: the stream inflated to something else");
}

struct Memory {
    std::vector<unsigned char> bytes;
    size_t at = 0;
};

// An Ogg stream made with libogg whose first packet is not a Vorbis header: vorbisfile reads
// it through callbacks and must refuse it as not Vorbis (not as a read or framing error).
void CheckVorbis() {
    ogg_stream_state stream;
    Require(ogg_stream_init(&stream, 1234) == 0, "libogg: ogg_stream_init failed");
    unsigned char data[30];
    std::memset(data, 'x', sizeof data);
    ogg_packet packet{};
    packet.packet = data;
    packet.bytes = sizeof data;
    packet.b_o_s = 1;
    packet.e_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    Memory memory;
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        memory.bytes.insert(memory.bytes.end(), page.header, page.header + page.header_len);
        memory.bytes.insert(memory.bytes.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&stream);
    Require(!memory.bytes.empty(), "libogg: no page was made");

    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        auto& m = *static_cast<Memory*>(source);
        const size_t n = std::min(size * count, m.bytes.size() - m.at);
        std::memcpy(out, m.bytes.data() + m.at, n);
        m.at += n;
        return size ? n / size : 0;
    };
    OggVorbis_File file;
    const int rc = ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
    if (rc == 0) ov_clear(&file);
    Require(rc == OV_ENOTVORBIS, "vorbisfile: a non-Vorbis stream gave " + std::to_string(rc));
    Require(memory.at > 0, "vorbisfile: the read callback was not used");
}

}  // namespace

int main() {
    const struct {
        const char* name;
        void (*check)();
    } checks[] = {{"bullet", CheckBullet}, {"freetype", CheckFreeType}, {"sqlite3", CheckSqlite},
                  {"zlib", CheckZlib},     {"vorbis", CheckVorbis}};
    int failed = 0;
    for (const auto& c : checks) {
        try {
            c.check();
            std::printf("ok %s\n", c.name);
        } catch (const std::exception& e) {
            std::printf("FAILED %s: %s\n", c.name, e.what());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
