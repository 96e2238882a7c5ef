/*
 * Writes small PNG and glTF files into a temporary folder, loads them back, and checks either the
 * decoded contents or the text of the error. The image tests start from one 2x2 PNG made by the
 * encoder, then damage its bytes, and where a fault must lie behind a sound checksum they re-seal
 * the chunk afterwards. The mesh tests start from a two-primitive glTF, whose files must be
 * written before its buffer can be embedded in the text as base64. Loading the same model from a
 * buffer file and from embedded data must give equal meshes. The built-in shapes need no files and
 * are checked for winding, normals, size and sharing.
 */
#include "engine/render/loaders.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <stb/stb_image_write.h>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh.h"
#include "engine/render/render_test_support.h"
#include "engine/render/texture.h"
#include "support/png_chunks.h"

using namespace engine;
using png_chunks::BigEndian;
using png_chunks::DataChunk;
using png_chunks::Reseal;

namespace {

TEST(TextureFile, ReadsAPngIntoRgba8RowsFromTheTop) {
    render_test::TempDir dir;
    // 2 × 2, RGB without alpha: the loader must add opaque alpha.
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    ASSERT_NE(stbi_write_png((dir / "tile.png").c_str(), 2, 2, 3, rgb, 2 * 3), 0);

    std::string error;
    std::unique_ptr<Asset> a = LoadTextureFile(dir / "tile.png", error);
    ASSERT_NE(a, nullptr) << error;
    auto* t = dynamic_cast<Texture*>(a.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    // 2 × 2 pixels at 4 bytes each, although the file holds only 3 bytes a pixel.
    EXPECT_EQ(t->pixels().size(), 16u);
    EXPECT_EQ(t->GetPixel(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(t->GetPixel(1, 0), Color32(0, 255, 0, 255));
    EXPECT_EQ(t->GetPixel(1, 1), Color32(10, 20, 30, 255));
    // x = 2 is one past the right edge: such a read gives clear black and doesn't run on into the
    // next row.
    EXPECT_EQ(t->GetPixel(2, 0), Color32(0, 0, 0, 0));
}

TEST(TextureFile, MissingAndDamagedFilesGiveAnErrorNamingTheFile) {
    render_test::TempDir dir;
    // The eight signature bytes are right, so the refusal has to come from what follows them.
    dir.Write("broken.png", "\x89PNG\r\n\x1a\n this is not an image");
    std::string error;
    EXPECT_EQ(LoadTextureFile(dir / "missing.png", error), nullptr);
    EXPECT_EQ(error, dir / "missing.png" + ": no such file");
    EXPECT_EQ(LoadTextureFile(dir / "broken.png", error), nullptr);
    // rfind with position 0 can only match at the very start, so this asks whether the error
    // begins with the text. The reason inside the bracket is left open; the missing file's message
    // above is compared whole.
    EXPECT_EQ(error.rfind(dir / "broken.png" + ": can't read the image (", 0), 0u) << error;
}

// Bytes of a small PNG written by the encoder, and a way to find and re-seal its chunks.
std::string PngBytes(const render_test::TempDir& dir) {
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string can't do.
    EXPECT_NE(stbi_write_png((dir / "good.png").c_str(), 2, 2, 3, rgb, 2 * 3), 0);
    std::ifstream in(dir / "good.png", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


TEST(TextureFile, KnowsItsSizeAtLoadAndDecodesPixelsOnFirstRead) {
    render_test::TempDir dir;
    // The call is needed for the file it leaves behind, good.png, which the loads below open.
    const std::string png = PngBytes(dir);
    std::string error;
    std::unique_ptr<Texture> t = Texture::LoadPng(dir / "good.png", error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    EXPECT_FALSE(t->decoded());
    // Taken before the first pixel read, so that the comparison after it would show a decode that
    // counted as a change.
    const uint64_t version = t->version();
    EXPECT_EQ(t->GetPixel(1, 1), Color32(10, 20, 30, 255));
    EXPECT_TRUE(t->decoded());
    EXPECT_EQ(t->version(), version) << "decoding is not a change to send again";
    EXPECT_EQ(t->pixels().size(), 16u);

    // Each reader decodes on its own when it comes first.
    std::unique_ptr<Texture> viaPixels = Texture::LoadPng(dir / "good.png", error);
    ASSERT_NE(viaPixels, nullptr);
    EXPECT_EQ(viaPixels->pixels(), t->pixels());
    std::unique_ptr<Texture> viaWrite = Texture::LoadPng(dir / "good.png", error);
    ASSERT_NE(viaWrite, nullptr);
    EXPECT_EQ(viaWrite->mutablePixels()[0], 255);
    // Byte 4 * 3 + 2 = 14 is the blue of the fourth pixel, (10, 20, 30).
    EXPECT_EQ(viaWrite->mutablePixels()[4 * 3 + 2], 30);

    // Released pixels are decoded from the file's bytes again, unchanged and not a change to
    // send; pixels written in place, or made at run time, are never released.
    EXPECT_TRUE(t->ReleasePixels());
    EXPECT_FALSE(t->decoded());
    // The result tells whether pixels were dropped, so a second call in a row gives false.
    EXPECT_FALSE(t->ReleasePixels()) << "nothing left to release";
    EXPECT_EQ(t->GetPixel(1, 1), Color32(10, 20, 30, 255));
    EXPECT_EQ(t->pixels(), viaPixels->pixels());
    EXPECT_EQ(t->version(), version);
    // No MarkChanged follows, and the release must still be refused: decoding the file again would
    // bring back 255 and lose the 7.
    viaWrite->mutablePixels()[0] = 7;
    EXPECT_FALSE(viaWrite->ReleasePixels());
    EXPECT_EQ(viaWrite->pixels()[0], 7);
    // This texture has no file bytes to decode again, so releasing its pixels would lose them for
    // good.
    const Texture made(1, 1, {1, 2, 3, 4});
    EXPECT_FALSE(made.ReleasePixels());
    EXPECT_EQ(made.GetPixel(0, 0), Color32(1, 2, 3, 4));
}

TEST(TextureFile, CutOffOrDamagedPngsAreRefusedAtLoad) {
    render_test::TempDir dir;
    const std::string png = PngBytes(dir);
    // The offset of the chunk's length field: four bytes of length, four of type, then the data
    // from idat + 8, and a four-byte checksum after it.
    const size_t idat = DataChunk(png);
    ASSERT_LT(idat, png.size());
    std::string flipped = png;
    // Flipping one bit changes the byte whatever it was. The chunk isn't re-sealed, so its
    // checksum no longer fits.
    flipped[idat + 9] = char(flipped[idat + 9] ^ 0x40);  // a byte of the compressed data
    // The end chunk carries no data, so it is 12 bytes: length, type and checksum, 4 each.
    std::string noEnd = png.substr(0, png.size() - 12);  // the end chunk is gone
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut.png", png.substr(0, idat + 10)},
        {"flipped.png", flipped},
        {"noend.png", noEnd},
        {"empty.png", ""},
    };
    for (const auto& c : cases) {
        dir.Write(c.name, c.bytes);
        std::string error;
        EXPECT_EQ(Texture::LoadPng(dir / c.name, error), nullptr) << c.name;
        EXPECT_EQ(error.rfind(dir / c.name + ": can't read the image (", 0), 0u) << error;
    }
}

// Faults behind sound checksums, and files the decoder would take for something else: each
// is refused when it loads, naming the file and the fault, so nothing reaches drawing.
TEST(TextureFile, ImagesThatWouldNotDecodeOrAreTooLargeAreRefusedAtLoad) {
    render_test::TempDir dir;
    const std::string png = PngBytes(dir);
    const size_t idat = DataChunk(png);
    // The compressed stream damaged, its chunk's checksum kept right: only decoding finds it.
    std::string sealed = png;
    // Overwrites just the data, its length read from the chunk itself, so the chunk structure
    // around it stays sound.
    for (size_t i = idat + 8; i < idat + 8 + BigEndian(png, idat); ++i) sealed[i] = char(0xff);
    Reseal(sealed, idat);
    // An empty image data chunk before the real one.
    std::string emptyData = png;
    // The length 12 must be given, since a string made from the bare literal would end at its
    // first zero byte. The last four zeros hold the place of the checksum.
    emptyData.insert(idat, std::string("\0\0\0\0IDAT\0\0\0\0", 12));
    // The new chunk now starts at idat, so this seals the empty one; the real chunk moved along
    // with its own checksum still right.
    Reseal(emptyData, idat);
    // A header that promises a size: the file stays tiny.
    auto sized = [&](uint32_t w, uint32_t h) {
        // The header chunk starts at 8, after the signature, so its data starts at 16: width in
        // bytes 16 to 19, height in 20 to 23, highest byte first. A height of 4097 becomes 0, 0,
        // 16, 1. Without the re-seal the checksum would be at fault and not the size.
        std::string b = png;
        for (int k = 0; k < 4; ++k) {
            b[16 + k] = char(w >> (24 - 8 * k));
            b[20 + k] = char(h >> (24 - 8 * k));
        }
        Reseal(b, 8);
        return b;
    };
    const std::string gif("GIF89a\1\0\1\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35);
    // The sizes sit on both sides of the message's rounding: 16384 × 16384 × 4 bytes are exactly
    // 1024 MiB, while 4096 × 4097 × 4 are 64 MiB and 16 KiB, which would read as 64 in whole MiB
    // and so is worded "over 64 MiB".
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"sealed.png", sealed, "the image data can't be decoded"},
        {"empty_data.png", emptyData, "an empty image data chunk"},
        {"huge.png", sized(16384, 16384), "16384x16384 pixels take 1024 MiB decoded (at most 64 MiB an image)"},
        {"over.png", sized(4096, 4097), "4096x4097 pixels take over 64 MiB decoded (at most 64 MiB an image)"},
        {"gif.png", gif, "not a PNG file"},
        {"bmp.png", "BM" + std::string(60, '\0'), "not a PNG file"},
    };
    for (const auto& c : cases) {
        dir.Write(c.name, c.bytes);
        std::string error;
        LogCapture log;
        EXPECT_EQ(Texture::LoadPng(dir / c.name, error), nullptr) << c.name;
        // The closing bracket is left out of the expected text, so the message may add detail
        // after the reason.
        EXPECT_EQ(error.rfind(dir / c.name + ": can't read the image (" + c.why, 0), 0u) << error;
        // The fault is reported through the error string alone; a line in the log as well would
        // fail the case.
        EXPECT_TRUE(log.Lines().empty()) << c.name;
    }
    // The largest image of the budget loads, and nothing is kept decoded.
    const std::vector<uint8_t> black(size_t{4096} * 4096 * 4, 0);
    // 4096 × 4096 × 4 bytes are exactly 64 MiB, so the limit itself is still allowed; one more
    // row, as in over.png, is not.
    ASSERT_NE(stbi_write_png((dir / "largest.png").c_str(), 4096, 4096, 4, black.data(), 4096 * 4), 0);
    std::string error;
    const std::unique_ptr<Texture> largest = Texture::LoadPng(dir / "largest.png", error);
    ASSERT_NE(largest, nullptr) << error;
    EXPECT_FALSE(largest->decoded());
    // The decoded size is known from the header, even though no pixels are held.
    EXPECT_EQ(largest->decodedBytes(), Texture::kMaxDecodedBytes);
}

// The PNG of PngBytes (2x2, RGB, 8 bits) with its image data replaced by `raw`, the inflated
// rows themselves, stored uncompressed in a zlib stream: rows whose filters and count the test
// chooses.
std::string WithRawRows(const std::string& png, const std::string& raw) {
    // The Adler-32 checksum that ends a zlib stream: a starts at 1 and sums the bytes, b sums the
    // values of a, both modulo 65521. The cast to uint8_t matters where char is signed: 0xff would
    // otherwise count as -1.
    uint32_t a = 1, b = 0;
    for (char c : raw) {
        a = (a + uint8_t(c)) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = (b << 16) | a;
    // A stored block has a 16-bit length, so raw may be at most 65535 bytes.
    const auto n = static_cast<uint16_t>(raw.size());
    // Two bytes of zlib header, one that marks a final stored block, then the length and its
    // complement, low byte first. For the 14 bytes of two rows these are 0e 00 f1 ff.
    std::string z = {char(0x78), char(0x01), char(0x01), char(n & 0xff), char(n >> 8), char(~n & 0xff),
                     char((~n >> 8) & 0xff)};
    z += raw;
    // Highest byte first, unlike the block length above.
    for (int k = 0; k < 4; ++k) z += char(adler >> (24 - 8 * k));
    const size_t idat = DataChunk(png);
    std::string chunk(4, '\0');
    for (int k = 0; k < 4; ++k) chunk[k] = char(z.size() >> (24 - 8 * k));
    // The four zeros are room for the chunk's checksum, which Reseal fills in once the chunk is in
    // place.
    chunk += "IDAT" + z + std::string(4, '\0');
    // Cuts out the whole old chunk, its data plus 12 bytes of length, type and checksum, and keeps
    // the header before it and the end chunk after it.
    std::string out = png.substr(0, idat) + chunk + png.substr(idat + 12 + BigEndian(png, idat));
    Reseal(out, idat);
    return out;
}

// The load inflates the image data without building pixels: the rows it counts and the
// filters it reads must be the ones the decoder would take, no more and no fewer.
TEST(TextureFile, TheRowsOfTheImageDataAreCheckedAtLoadWithoutDecoding) {
    render_test::TempDir dir;
    const std::string png = PngBytes(dir);
    // A row is one filter byte and two RGB pixels, 7 bytes, so the image needs exactly 14. The
    // short case has 7 and the long one 21.
    const std::string row0("\0\xff\0\0\0\xff\0", 7), row1("\0\0\0\xff\x0a\x14\x1e", 7);
    std::string badFilter = row1;
    // PNG defines the row filters 0 to 4 only.
    badFilter[0] = 7;
    const struct {
        const char* name;
        std::string raw;
        const char* why;  // null: it loads
    } cases[] = {
        {"stored.png", row0 + row1, nullptr},
        {"filter.png", row0 + badFilter, "the image data can't be decoded (an unknown row filter)"},
        {"short.png", row0, "the image data can't be decoded (fewer rows than the header says)"},
        {"long.png", row0 + row1 + row1, "the image data can't be decoded (more data than the image's rows)"},
    };
    for (const auto& c : cases) {
        dir.Write(c.name, WithRawRows(png, c.raw));
        std::string error;
        LogCapture log;
        const std::unique_ptr<Texture> t = Texture::LoadPng(dir / c.name, error);
        if (!c.why) {
            ASSERT_NE(t, nullptr) << c.name << ": " << error;
            // The good case is also decoded, which shows that the hand-made stream is valid and
            // that the other cases fail for their one change.
            EXPECT_EQ(t->GetPixel(1, 1), (Color32{10, 20, 30, 255}));
            EXPECT_EQ(t->GetPixel(0, 0), (Color32{255, 0, 0, 255}));
        } else {
            EXPECT_EQ(t, nullptr) << c.name;
            EXPECT_EQ(error, dir / c.name + ": can't read the image (" + c.why + ")");
        }
        EXPECT_TRUE(log.Lines().empty()) << c.name;
    }
}

// A two-primitive glTF written by hand: a textured triangle without indices, then a
// coloured, indexed one (whose indices must be offset past the first's vertices).
struct GltfFixture {
    render_test::TempDir dir;

    // Appends the bytes as they lie in memory. glTF buffers are little-endian, so the fixture
    // counts on a little-endian machine.
    static void Put(std::string& bin, const void* p, size_t n) { bin.append(static_cast<const char*>(p), n); }

    // The defaults give a valid model. lastIndex changes the third index of the indexed triangle;
    // posCount changes only the count that accessor 0 claims, not the data, so 30 asks for 360
    // bytes of a 152-byte buffer. Returns the path of the glTF file.
    std::string Write(uint16_t lastIndex = 2, int posCount = 3) {
        std::string bin;
        // A and B are the order in the buffer, not in the mesh: the JSON lists the primitive made
        // of B first, so B becomes submesh 0 with vertices 0 to 2 and A becomes submesh 1 with
        // vertices 3 to 5.
        const float posA[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const float colA[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0.5f};
        const uint16_t idxA[] = {0, 1, lastIndex, 0};  // the last one pads to 4 bytes
        const float posB[] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
        const float uvB[] = {0, 0, 1, 0, 0, 1};
        // The numbers beside these calls are byte offsets and must agree with the byteOffset
        // values in the JSON below. The last stream ends at 128 + 24 = 152, the buffer's
        // byteLength.
        Put(bin, posA, sizeof posA);  // 0
        Put(bin, colA, sizeof colA);  // 36
        Put(bin, idxA, sizeof idxA);  // 84
        Put(bin, posB, sizeof posB);  // 92
        Put(bin, uvB, sizeof uvB);    // 128
        dir.Write("tri.bin", bin);
        const std::string gltf = R"({
  "asset": {"version": "2.0"},
  "buffers": [{"uri": "tri.bin", "byteLength": 152}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 36},
    {"buffer": 0, "byteOffset": 36, "byteLength": 48},
    {"buffer": 0, "byteOffset": 84, "byteLength": 6},
    {"buffer": 0, "byteOffset": 92, "byteLength": 36},
    {"buffer": 0, "byteOffset": 128, "byteLength": 24}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": )" + std::to_string(posCount) + R"(, "type": "VEC3"},
    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC4"},
    {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"},
    {"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC3"},
    {"bufferView": 4, "componentType": 5126, "count": 3, "type": "VEC2"}],
  "meshes": [{"name": "Blade", "primitives": [
    {"attributes": {"POSITION": 3, "TEXCOORD_0": 4}},
    {"attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": 2}]}]
})";
        dir.Write("tri.gltf", gltf);
        return dir / "tri.gltf";
    }
};

TEST(MeshFile, ReadsEveryPrimitiveAsASubmeshWithSharedStreams) {
    GltfFixture f;
    std::string error;
    std::unique_ptr<Asset> a = LoadMeshFile(f.Write(), error);
    ASSERT_NE(a, nullptr) << error;
    auto* m = dynamic_cast<Mesh*>(a.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, "Blade");
    ASSERT_EQ(m->vertexCount(), 6u);
    ASSERT_EQ(m->submeshCount(), 2u);
    // This primitive has no indices in the file; the loader numbers its vertices in order.
    EXPECT_EQ(m->GetTriangles(0), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(m->GetTriangles(1), (std::vector<uint32_t>{3, 4, 5})) << "indices of later primitives are offset";
    // Vertex 1 comes from posB and vertex 4 from posA. The coordinates arrive as written, with no
    // axis flipped.
    EXPECT_EQ(m->positions[1], Vec3(1, 0, 1));
    EXPECT_EQ(m->positions[4], Vec3(1, 0, 0));
    // Streams only one primitive has are filled with neutral values for the other.
    ASSERT_EQ(m->colors.size(), 6u);
    // White is the neutral colour, and zero the neutral texture coordinate further down.
    EXPECT_EQ(m->colors[2], Color::White());
    EXPECT_EQ(m->colors[5], Color(0, 0, 1, 0.5f));
    ASSERT_EQ(m->uvs[0].size(), 6u);
    // The file's two components are widened to four with zeros, and v is not turned over.
    EXPECT_EQ(m->uvs[0][2], Vec4(0, 1, 0, 0));
    EXPECT_EQ(m->uvs[0][3], Vec4(0.0f));
    // A stream that no primitive has stays empty and is not filled.
    EXPECT_TRUE(m->normals.empty());
    EXPECT_TRUE(m->uvs[1].empty());
    EXPECT_EQ(m->Validate(), "");
}

TEST(MeshFile, BadFilesGiveAClearError) {
    struct Case {
        const char* name;
        uint16_t lastIndex;
        int posCount;
        const char* file;  // written instead of the fixture when set
        const char* expected;
    };
    // In the third case the message quotes index 7 as the file has it, not 10, which it would be
    // after the offset of 3 for the first primitive's vertices.
    const Case cases[] = {
        {"missing", 2, 3, nullptr, "nope.gltf: no such file"},
        {"not json", 2, 3, "{ this is not json", "bad.gltf: not a readable glTF file ("},
        {"index out of range", 7, 3, nullptr, "tri.gltf: mesh \"Blade\" primitive 1: index 7 is past the 3 vertices"},
        {"accessor past its buffer", 2, 30, nullptr,
         "tri.gltf: mesh \"Blade\" primitive 1: accessor 0 reaches past the end of its buffer"},
        {"no mesh", 2, 3, R"({"asset": {"version": "2.0"}})", "bad.gltf: the file holds no mesh"},
    };
    for (const Case& c : cases) {
        GltfFixture f;
        std::string path = f.Write(c.lastIndex, c.posCount);
        if (c.file) {
            f.dir.Write("bad.gltf", c.file);
            path = f.dir / "bad.gltf";
        }
        // Compared as a std::string because == on two char pointers would compare addresses. The
        // fixture's files exist here too; only the path points elsewhere.
        if (std::string(c.name) == "missing") path = f.dir / "nope.gltf";
        std::string error;
        EXPECT_EQ(LoadMeshFile(path, error), nullptr) << c.name;
        const std::string folder = f.dir / "";
        // Fatal, because the next line cuts off the folder's length and substr throws if the
        // message is shorter than that.
        ASSERT_EQ(error.rfind(folder, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(error.substr(folder.size()).rfind(c.expected, 0), 0u) << c.name << ": " << error;
    }
}

std::string Base64(const std::string& bytes, bool pad) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = 0;
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        // Packs up to three bytes into 24 bits, with zeros for the missing ones. The cast keeps
        // bytes above 127 from turning negative and spilling over the others.
        for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes need n + 1 characters, and the rest of the group is padding. The single byte
        // 0x4d gives "TQ==" with padding and "TQ" without.
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : (pad ? '=' : '\0');
    }
    // Zero marks the padding left out. It isn't in the alphabet, so erasing it can't remove data.
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

std::string ReadText(const std::string& path) {
    // Binary, so that no line ending is translated: the tests read tri.bin through this too.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ExpectSameMesh(const Mesh& a, const Mesh& b) {
    // Exact comparison, with no tolerance: both meshes come from the same bytes, so even the
    // floats must match.
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.colors, b.colors);
    for (int c = 0; c < Mesh::kUvChannels; ++c) EXPECT_EQ(a.uvs[c], b.uvs[c]);
    // Fatal, since the loop below asks b for as many submeshes as a has. It ends only this helper,
    // not the test that called it.
    ASSERT_EQ(a.submeshCount(), b.submeshCount());
    for (size_t s = 0; s < a.submeshCount(); ++s) EXPECT_EQ(a.GetTriangles(s), b.GetTriangles(s));
}

// The fixture's model with its buffer embedded in the text instead of tri.bin.
std::string Embedded(GltfFixture& f, const std::string& uri) {
    // Needs an earlier f.Write(), which creates the file read here.
    std::string text = ReadText(f.dir / "tri.gltf");
    const size_t at = text.find("\"tri.bin\"");
    // 9 is the length of "tri.bin" with its quotes. The byteLength stays 152, so the data put in
    // must decode to that many bytes.
    text.replace(at, 9, "\"" + uri + "\"");
    return text;
}

TEST(MeshFile, AnEmbeddedBufferReadsAsTheSameBytesInAFile) {
    GltfFixture f;
    std::string error;
    const std::unique_ptr<Mesh> fromFile = Mesh::LoadGltf(f.Write(), error);
    ASSERT_NE(fromFile, nullptr) << error;
    const std::string bin = ReadText(f.dir / "tri.bin");
    const std::string b64 = Base64(bin, true), bare = Base64(bin, false);
    // 152 = 50 × 3 + 2, so the padded text ends in one "=". If the two were equal, the unpadded
    // case would test nothing new.
    ASSERT_NE(b64, bare) << "152 bytes end in a partial group";
    // An escaped "/" in the data must be read as "/": the fixture's data has one.
    const size_t slash = b64.find('/');
    ASSERT_NE(slash, std::string::npos);
    const std::string octet = "data:application/octet-stream;base64,";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"padded", Embedded(f, octet + b64)},
        {"unpadded", Embedded(f, octet + bare)},
        {"gltf-buffer kind", Embedded(f, "data:application/gltf-buffer;base64," + b64)},
        // Texts read without cutting the buffer out: the same mesh.
        {"escaped slash in the data", Embedded(f, octet + b64.substr(0, slash) + "\\/" + b64.substr(slash + 1))},
        {"a % elsewhere", Embedded(f, octet + b64).insert(1, "\"extras\": \"100%\", ")},
        {"escaped key", [&] {
             std::string t = Embedded(f, octet + b64);
             t.replace(t.find("\"uri\""), 5, "\"\\u0075ri\"");
             return t;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.dir.Write("embedded.gltf", c.text);
        const std::unique_ptr<Mesh> m = Mesh::LoadGltf(f.dir / "embedded.gltf", error);
        ASSERT_NE(m, nullptr) << error;
        ExpectSameMesh(*m, *fromFile);
    }
}

// Triangles of `vertices` positions, from a buffer file and embedded. The positions come after
// 0, 4 or 8 other bytes and end the buffer, so that its base64 text ends in a whole group, a
// group of three characters or one of two (padded or not), each after the decoder's blocks.
TEST(MeshFile, EmbeddedBuffersOfEveryLengthDecodeExactly) {
    render_test::TempDir dir;
    // A fixed start value, so each run tests the same numbers.
    uint32_t seed = 12345;
    for (int vertices = 3; vertices <= 60; vertices += 3) {
        SCOPED_TRACE(vertices);
        std::string bin;
        for (int i = 0; i < vertices * 3; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly and land in -128 to just under 128. Floats
            // made from arbitrary bits could be NaN, which is unequal even to itself and would
            // break the comparison of positions.
            const float f = static_cast<float>(seed >> 8) / 65536.0f - 128.0f;
            bin.append(reinterpret_cast<const char*>(&f), 4);
        }
        // Measured before the leading bytes go in, since the view covers the positions only. 3
        // vertices get 4 leading bytes, 40 in all, leaving one byte over; 6 get 8, 80 in all,
        // leaving two; 9 get none, 108 in all, leaving nothing. Steps of 4 keep the floats
        // aligned.
        const std::string view = std::to_string(bin.size()), offset = std::to_string(vertices / 3 % 3 * 4);
        bin.insert(0, static_cast<size_t>(vertices / 3 % 3 * 4), 'x');
        const std::string len = std::to_string(bin.size());
        auto model = [&](const std::string& uri) {
            return R"({"asset": {"version": "2.0"}, "buffers": [{"uri": ")" + uri + R"(", "byteLength": )" + len +
                   R"(}], "bufferViews": [{"buffer": 0, "byteOffset": )" + offset + R"(, "byteLength": )" + view +
                   R"(}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
                   std::to_string(vertices) + R"(, "type": "VEC3"}], "meshes": [{"name": "M", "primitives": [{"attributes": {"POSITION": 0}}]}]})";
        };
        dir.Write("m.bin", bin);
        dir.Write("file.gltf", model("m.bin"));
        // Padding goes with even vertex counts. The endings repeat every three steps and the
        // padding every two, so each kind of ending turns up both ways.
        dir.Write("embedded.gltf", model("data:application/octet-stream;base64," + Base64(bin, vertices % 2 == 0)));
        std::string error;
        const std::unique_ptr<Mesh> a = Mesh::LoadGltf(dir / "file.gltf", error);
        ASSERT_NE(a, nullptr) << error;
        const std::unique_ptr<Mesh> b = Mesh::LoadGltf(dir / "embedded.gltf", error);
        ASSERT_NE(b, nullptr) << error;
        EXPECT_EQ(a->positions, b->positions);
        // One character outside the alphabet, early, in the middle or in the last few: refused.
        const std::string b64 = Base64(bin, true);
        // The last place is size - 3 because a padded text may end in "==": the second character
        // of the last group is always data.
        for (const size_t at : {size_t{3}, b64.size() / 2, b64.size() - 3}) {
            std::string broken = b64;
            broken[at] = '.';
            dir.Write("broken.gltf", model("data:application/octet-stream;base64," + broken));
            EXPECT_EQ(Mesh::LoadGltf(dir / "broken.gltf", error), nullptr) << "a '.' at " << at;
        }
    }
}

TEST(MeshFile, ABrokenEmbeddedBufferIsNamedWithoutQuotingItsData) {
    GltfFixture f;
    // Called for the files it writes, which ReadText and Embedded read below.
    f.Write();
    const std::string b64 = Base64(ReadText(f.dir / "tri.bin"), true);
    const std::string octet = "data:application/octet-stream;base64,";
    std::string longer = Embedded(f, octet + b64);
    // The model now claims one byte more than its data decodes to.
    longer.replace(longer.find("152"), 3, "153");
    // A syntax fault after the data on the same line: its column counts the data's characters.
    std::string after = Embedded(f, octet + b64);
    // The search starts at the data and base64 has no brackets, so this finds the end of the
    // buffers list. + 2 steps to the comma, and the insertion makes "}] x,".
    const size_t fault = after.find("}],", after.find(octet)) + 2;
    after.insert(fault, " x");
    const size_t lineStart = after.rfind('\n', fault) + 1;
    // Lines and columns count from 1. The space goes in at fault and the x after it, so the column
    // is (fault + 1 - lineStart) + 1.
    const std::string place = "JSON line " + std::to_string(std::count(after.begin(), after.begin() + fault, '\n') + 1) +
                              ", column " + std::to_string(fault - lineStart + 2);
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"a character outside base64", Embedded(f, octet + b64.substr(0, 7) + "*" + b64.substr(8)), "embedded data"},
        {"a byteLength one more than the data", longer, "embedded data"},
        {"a control character in the data", Embedded(f, octet + b64.substr(0, 7) + "\x02" + b64.substr(8)), "JSON line 3"},
        {"a syntax fault after the data", after, place},
        {"unterminated data", Embedded(f, octet + b64).substr(0, 200), "JSON line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.dir.Write("embedded.gltf", c.text);
        std::string error;
        EXPECT_EQ(Mesh::LoadGltf(f.dir / "embedded.gltf", error), nullptr);
        EXPECT_EQ(error.rfind(f.dir / "embedded.gltf: not a readable glTF file (", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Characters 8 to 31 of the data are intact in each case, even where character 7 is
        // replaced or the text is cut at 200, so a message that quoted the data would be caught.
        EXPECT_EQ(error.find(b64.substr(8, 24)), std::string::npos) << "the data is not quoted: " << error;
        EXPECT_EQ(error.find('\x02'), std::string::npos) << error;
    }
}

TEST(BuiltinMesh, EveryShapeIsWellFormedAndFacesOutward) {
    for (const char* name : {"builtin:cube", "builtin:quad", "builtin:sphere", "builtin:cylinder"}) {
        std::string error;
        std::unique_ptr<Asset> a = LoadBuiltinMesh(name, error);
        ASSERT_NE(a, nullptr) << error;
        // A cast to a reference throws if the asset is no Mesh, so no null check is needed.
        const Mesh& m = dynamic_cast<const Mesh&>(*a);
        EXPECT_EQ(m.Validate(), "") << name;
        ASSERT_EQ(m.submeshCount(), 1u) << name;
        ASSERT_FALSE(m.GetTriangles(0).empty()) << name;
        EXPECT_EQ(m.normals.size(), m.vertexCount()) << name;
        EXPECT_EQ(m.uvs[0].size(), m.vertexCount()) << name;
        const auto& idx = m.GetTriangles(0);
        int inward = 0, degenerate = 0;
        for (size_t i = 0; i < idx.size(); i += 3) {
            const Vec3 a0 = m.positions[idx[i]], b = m.positions[idx[i + 1]], c = m.positions[idx[i + 2]];
            // The cross product gives the direction that the vertex order faces, and its length is
            // twice the area. The dot product with the first corner's normal must be positive; a
            // triangle with no area gives 0 and counts as inward as well.
            const Vec3 face = glm::cross(b - a0, c - a0);
            if (glm::length(face) < 1e-7f) ++degenerate;
            if (glm::dot(face, m.normals[idx[i]]) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << name;
        EXPECT_EQ(degenerate, 0) << name;
        for (const Vec3& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f) << name;
    }
}

TEST(BuiltinMesh, ShapesHaveTheirDocumentedSizes) {
    auto extent = [](const Mesh& m) {
        // Starts inside out, so that the first vertex sets both corners.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vec3& p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return hi - lo;
    };
    const Vec3 cube = extent(*BuiltinMesh("builtin:cube"));
    EXPECT_NEAR(cube.x, 1, 1e-6f);
    EXPECT_NEAR(cube.y, 1, 1e-6f);
    EXPECT_NEAR(cube.z, 1, 1e-6f);
    EXPECT_NEAR(extent(*BuiltinMesh("builtin:cylinder")).y, 2, 1e-6f);
    EXPECT_NEAR(extent(*BuiltinMesh("builtin:sphere")).y, 1, 1e-6f);
    // The quad faces towards negative z.
    EXPECT_EQ(BuiltinMesh("builtin:quad")->normals[0], Vec3(0, 0, -1));
    // Compares pointers: repeated calls return the same mesh, so a change made through one would
    // show for the others.
    EXPECT_EQ(BuiltinMesh("builtin:cube"), BuiltinMesh("builtin:cube")) << "one shared copy";
}

TEST(BuiltinMesh, AnUnknownNameIsAnError) {
    std::string error;
    EXPECT_EQ(LoadBuiltinMesh("builtin:teapot", error), nullptr);
    EXPECT_EQ(error.rfind("builtin:teapot: no such built-in mesh", 0), 0u) << error;
    // The lookup without an error string answers an unknown name with null, so a caller must check
    // before using the result.
    EXPECT_EQ(BuiltinMesh("builtin:teapot"), nullptr);
}

}  // namespace
