#include "engine/render/loaders.h"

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

using namespace engine;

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
    EXPECT_EQ(t->pixels().size(), 16u);
    EXPECT_EQ(t->GetPixel(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(t->GetPixel(1, 0), Color32(0, 255, 0, 255));
    EXPECT_EQ(t->GetPixel(1, 1), Color32(10, 20, 30, 255));
    EXPECT_EQ(t->GetPixel(2, 0), Color32(0, 0, 0, 0));
}

TEST(TextureFile, MissingAndDamagedFilesGiveAnErrorNamingTheFile) {
    render_test::TempDir dir;
    dir.Write("broken.png", "\x89PNG\r\n\x1a\n this is not an image");
    std::string error;
    EXPECT_EQ(LoadTextureFile(dir / "missing.png", error), nullptr);
    EXPECT_EQ(error, dir / "missing.png" + ": no such file");
    EXPECT_EQ(LoadTextureFile(dir / "broken.png", error), nullptr);
    EXPECT_EQ(error.rfind(dir / "broken.png" + ": can't read the image (", 0), 0u) << error;
}

// Bytes of a small PNG written by the encoder, and a way to find and re-seal its chunks.
std::string PngBytes(const render_test::TempDir& dir) {
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    EXPECT_NE(stbi_write_png((dir / "good.png").c_str(), 2, 2, 3, rgb, 2 * 3), 0);
    std::ifstream in(dir / "good.png", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t BigEndian(const std::string& s, size_t at) {
    return (uint32_t{uint8_t(s[at])} << 24) | (uint32_t{uint8_t(s[at + 1])} << 16) |
           (uint32_t{uint8_t(s[at + 2])} << 8) | uint32_t{uint8_t(s[at + 3])};
}

// Where the image data chunk's length field starts.
size_t DataChunk(const std::string& png) {
    size_t at = 8;
    while (at + 8 <= png.size() && png.compare(at + 4, 4, "IDAT") != 0) at += 12 + BigEndian(png, at);
    return at;
}

void Reseal(std::string& png, size_t chunk) {
    const uint32_t length = BigEndian(png, chunk);
    uint32_t c = 0xffffffffu;
    for (size_t i = chunk + 4; i < chunk + 8 + length; ++i) {
        c ^= uint8_t(png[i]);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xffffffffu;
    for (int k = 0; k < 4; ++k) png[chunk + 8 + length + k] = char(c >> (24 - 8 * k));
}

TEST(TextureFile, KnowsItsSizeAtLoadAndDecodesPixelsOnFirstRead) {
    render_test::TempDir dir;
    const std::string png = PngBytes(dir);
    std::string error;
    std::unique_ptr<Texture> t = Texture::LoadPng(dir / "good.png", error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    EXPECT_FALSE(t->decoded());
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
    EXPECT_EQ(viaWrite->mutablePixels()[4 * 3 + 2], 30);
}

TEST(TextureFile, CutOffOrDamagedPngsAreRefusedAtLoad) {
    render_test::TempDir dir;
    const std::string png = PngBytes(dir);
    const size_t idat = DataChunk(png);
    ASSERT_LT(idat, png.size());
    std::string flipped = png;
    flipped[idat + 9] = char(flipped[idat + 9] ^ 0x40);  // a byte of the compressed data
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

TEST(TextureFile, DataThatFailsToDecodeIsLoggedNamingTheFileAndReadsAsClear) {
    render_test::TempDir dir;
    std::string png = PngBytes(dir);
    const size_t idat = DataChunk(png);
    // Damage the compressed stream but keep the chunk's checksum right: only decoding finds it.
    for (size_t i = idat + 8; i < idat + 8 + BigEndian(png, idat); ++i) png[i] = char(0xff);
    Reseal(png, idat);
    dir.Write("sealed.png", png);
    std::string error;
    std::unique_ptr<Texture> t = Texture::LoadPng(dir / "sealed.png", error);
    ASSERT_NE(t, nullptr) << error;
    LogCapture log;
    EXPECT_EQ(t->pixels().size(), 16u);
    EXPECT_EQ(t->GetPixel(0, 0), Color32(0, 0, 0, 0));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text.rfind(dir / "sealed.png" + ": can't read the image (", 0), 0u)
        << log.Lines()[0].text;
}

// A two-primitive glTF written by hand: a textured triangle without indices, then a
// coloured, indexed one (whose indices must be offset past the first's vertices).
struct GltfFixture {
    render_test::TempDir dir;

    static void Put(std::string& bin, const void* p, size_t n) { bin.append(static_cast<const char*>(p), n); }

    std::string Write(uint16_t lastIndex = 2, int posCount = 3) {
        std::string bin;
        const float posA[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const float colA[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0.5f};
        const uint16_t idxA[] = {0, 1, lastIndex, 0};  // the last one pads to 4 bytes
        const float posB[] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
        const float uvB[] = {0, 0, 1, 0, 0, 1};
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
    EXPECT_EQ(m->GetTriangles(0), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(m->GetTriangles(1), (std::vector<uint32_t>{3, 4, 5})) << "indices of later primitives are offset";
    EXPECT_EQ(m->positions[1], Vec3(1, 0, 1));
    EXPECT_EQ(m->positions[4], Vec3(1, 0, 0));
    // Streams only one primitive has are filled with neutral values for the other.
    ASSERT_EQ(m->colors.size(), 6u);
    EXPECT_EQ(m->colors[2], Color::White());
    EXPECT_EQ(m->colors[5], Color(0, 0, 1, 0.5f));
    ASSERT_EQ(m->uvs[0].size(), 6u);
    EXPECT_EQ(m->uvs[0][2], Vec4(0, 1, 0, 0));
    EXPECT_EQ(m->uvs[0][3], Vec4(0.0f));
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
        if (std::string(c.name) == "missing") path = f.dir / "nope.gltf";
        std::string error;
        EXPECT_EQ(LoadMeshFile(path, error), nullptr) << c.name;
        const std::string folder = f.dir / "";
        ASSERT_EQ(error.rfind(folder, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(error.substr(folder.size()).rfind(c.expected, 0), 0u) << c.name << ": " << error;
    }
}

TEST(BuiltinMesh, EveryShapeIsWellFormedAndFacesOutward) {
    for (const char* name : {"builtin:cube", "builtin:quad", "builtin:sphere", "builtin:cylinder"}) {
        std::string error;
        std::unique_ptr<Asset> a = LoadBuiltinMesh(name, error);
        ASSERT_NE(a, nullptr) << error;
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
    EXPECT_EQ(BuiltinMesh("builtin:quad")->normals[0], Vec3(0, 0, -1));
    EXPECT_EQ(BuiltinMesh("builtin:cube"), BuiltinMesh("builtin:cube")) << "one shared copy";
}

TEST(BuiltinMesh, AnUnknownNameIsAnError) {
    std::string error;
    EXPECT_EQ(LoadBuiltinMesh("builtin:teapot", error), nullptr);
    EXPECT_EQ(error.rfind("builtin:teapot: no such built-in mesh", 0), 0u) << error;
    EXPECT_EQ(BuiltinMesh("builtin:teapot"), nullptr);
}

}  // namespace
