/*
 * Encodes generated images to PNG and decodes them again, and decodes two JPEG fixtures, one
 * damaged and one good. Pixels are held as four bytes each, row after row, with alpha last. A
 * failed decode has to give an error text and leave the image empty.
 */
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using engine::Image;
using engine::ImageCodec;

// A missing file gives an empty vector rather than an error.
std::vector<unsigned char> readFixture(const std::string& name) {
    std::ifstream in(std::string(RB_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Image gradient(int w, int h, bool opaque) {
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * h * 4);
    // Byte i is i * 7 modulo 256, so neighbouring bytes differ: pixel 0 is 0, 7, 14, 21 and pixel
    // 1 starts at 28. The fourth byte of each pixel is the alpha, which the opaque variant then
    // sets to 255.
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<uint8_t>(i * 7);
    if (opaque) {
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    }
    return image;
}

TEST(ImageCodec, EncodedPngsDecodeToTheSamePixels) {
    for (const bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "with alpha");
        const Image image = gradient(13, 7, opaque);
        std::vector<uint8_t> png;
        ASSERT_TRUE(ImageCodec::encodePng(image, &png));
        Image back;
        std::string error;
        ASSERT_TRUE(ImageCodec::decode(png.data(), png.size(), &back, &error)) << error;
        EXPECT_EQ(back.width, 13);
        EXPECT_EQ(back.height, 7);
        EXPECT_EQ(back.rgba, image.rgba);
    }
    Image empty;
    std::vector<uint8_t> png;
    // An image without pixels cannot be encoded.
    EXPECT_FALSE(ImageCodec::encodePng(empty, &png));
}

// A packaged JPEG mutated by a fuzzer: its Huffman table defines more codes
// than a table holds, which a decoder that trusts the counts reads past.
TEST(ImageCodec, AJpegWithAnOverfullHuffmanTableIsRefusedWithoutReadingPastIt) {
    const std::vector<unsigned char> bytes = readFixture("engine/bad_huffman.jpg");
    // Without this check a missing fixture would also be refused by decode, and the test would
    // pass without reading the damaged table.
    ASSERT_FALSE(bytes.empty());
    Image image;
    std::string error;
    EXPECT_FALSE(ImageCodec::decode(bytes.data(), bytes.size(), &image, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(image.empty());
    EXPECT_TRUE(image.rgba.empty());
}

TEST(ImageCodec, TheFixturePhotoDecodesToItsSize) {
    const std::vector<unsigned char> bytes = readFixture("engine/photo.jpg");
    Image image;
    std::string error;
    ASSERT_TRUE(ImageCodec::decode(bytes.data(), bytes.size(), &image, &error)) << error;
    EXPECT_FALSE(image.empty());
    EXPECT_EQ(image.rgba.size(), static_cast<size_t>(image.width) * image.height * 4);
    // JPEG stores no alpha, so the decoder has to fill it in as opaque.
    EXPECT_EQ(image.pixel(0, 0).a, 255);
}

}  // namespace
