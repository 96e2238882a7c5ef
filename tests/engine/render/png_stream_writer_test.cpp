// The screenshot's PNG writer: images written in bands of any height read back exactly
// through the texture loader; short, long and unwritable images are errors that leave no file.
#include "engine/render/png_stream_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <random>
#include <vector>

#include "engine/render/render_test_support.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

TEST(PngStreamWriter, ImagesWrittenInBandsReadBackExactly) {
    struct Case {
        int width, height, band;
        bool noise;  // incompressible: the data spans several chunks of the file
    };
    const Case cases[] = {{1, 1, 1, false}, {3, 5, 2, false}, {17, 9, 9, false}, {64, 40, 7, false}, {300, 200, 64, true}};
    render_test::TempDir dir;
    std::mt19937 random(7);
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height) + " in bands of " + std::to_string(c.band);
        std::vector<uint8_t> image(static_cast<size_t>(c.width) * c.height * 4);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = c.noise ? static_cast<uint8_t>(random()) : static_cast<uint8_t>((i * 7 + i / 13) & 0xFF);
        const std::string path = dir / "image.png";
        PngStreamWriter png;
        std::string error;
        ASSERT_TRUE(png.Open(path, c.width, c.height, error)) << at << ": " << error;
        for (int top = 0; top < c.height; top += c.band) {
            const int rows = std::min(c.band, c.height - top);
            ASSERT_TRUE(png.WriteRows(&image[static_cast<size_t>(top) * c.width * 4], rows, error)) << at << ": " << error;
        }
        ASSERT_TRUE(png.Finish(error)) << at << ": " << error;
        std::unique_ptr<Texture> back = Texture::LoadPng(path, error);
        ASSERT_NE(back, nullptr) << at << ": " << error;
        ASSERT_EQ(back->width(), c.width) << at;
        ASSERT_EQ(back->height(), c.height) << at;
        EXPECT_EQ(back->pixels(), image) << at;
    }
}

TEST(PngStreamWriter, AnImageWithTheWrongNumberOfRowsOrNoPlaceToGoIsAnErrorAndLeavesNoFile) {
    render_test::TempDir dir;
    const std::vector<uint8_t> row(4 * 4, 200);
    const std::string path = dir / "short.png";
    std::string error;
    {
        PngStreamWriter png;
        ASSERT_TRUE(png.Open(path, 4, 3, error));
        ASSERT_TRUE(png.WriteRows(row.data(), 1, error));
        EXPECT_FALSE(png.Finish(error));
        EXPECT_EQ(error, path + ": the image has fewer rows than its size");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        PngStreamWriter png;
        ASSERT_TRUE(png.Open(path, 4, 1, error));
        EXPECT_FALSE(png.WriteRows(row.data(), 2, error));
        EXPECT_EQ(error, path + ": more rows than the image has");
        EXPECT_FALSE(png.Finish(error));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        // Given up half-way: nothing is left behind either.
        PngStreamWriter png;
        ASSERT_TRUE(png.Open(path, 4, 2, error));
        ASSERT_TRUE(png.WriteRows(row.data(), 1, error));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    PngStreamWriter png;
    const std::string nowhere = dir / "no-such-folder/x.png";
    EXPECT_FALSE(png.Open(nowhere, 4, 1, error));
    EXPECT_EQ(error, nowhere + ": can't write the image (" + std::strerror(ENOENT) + ")") << "the reason is said";
}

// The image replaces its target only once it is whole, and never what is no regular file.
TEST(PngStreamWriter, AnExistingFileIsReplacedOnlyByAWholeImageAndAFifoIsRefused) {
    render_test::TempDir dir;
    const std::vector<uint8_t> row(4 * 4, 200);
    const std::string path = dir / "old.png";
    const auto write = [&](const std::string& text) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    const auto read = [&] {
        std::string text;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        for (int c; f && (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        if (f) std::fclose(f);
        return text;
    };
    write("an older picture");
    std::string error;
    {
        PngStreamWriter png;
        ASSERT_TRUE(png.Open(path, 4, 3, error)) << error;
        ASSERT_TRUE(png.WriteRows(row.data(), 1, error));
        EXPECT_FALSE(png.Finish(error));
    }
    EXPECT_EQ(read(), "an older picture");
    {
        PngStreamWriter png;
        ASSERT_TRUE(png.Open(path, 4, 1, error)) << error;
        ASSERT_TRUE(png.WriteRows(row.data(), 1, error));
        ASSERT_TRUE(png.Finish(error)) << error;
    }
    EXPECT_EQ(read().substr(1, 3), "PNG");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    PngStreamWriter png;
    EXPECT_FALSE(png.Open(fifo, 4, 1, error));
    EXPECT_EQ(error, fifo + ": not a regular file");
    EXPECT_FALSE(png.Finish(error));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

}  // namespace
