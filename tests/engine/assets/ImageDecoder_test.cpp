/*
 * Builds small PNG and JPEG files in memory with libpng and libjpeg, damages some of them on
 * purpose, and checks what ImageDecoder makes of them. The make helpers give well-formed bytes;
 * the with helpers take a copy and rewrite only the size in its header, so a huge picture can be
 * claimed by a tiny file. Each test then passes the bytes to readHeader, decode or both, and
 * compares size, pixels and error text. Fixtures from the source tree and the large-size cases
 * also go through TextureCache::readImageSize, which has to agree with the decoder.
 */
#include "engine/assets/ImageDecoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "engine/assets/TextureCache.h"

namespace {

using engine::ImageDecoder;
using Bytes = std::vector<unsigned char>;

// A file that can't be opened gives an empty vector rather than an error, so callers must check
// for emptiness before they use the bytes.
Bytes readFixture(const std::string& name) {
    std::ifstream in(std::string(RB_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A w x h RGBA PNG (libpng's writer) whose pixel i is (i, 2i, 3i, 255 - i).
Bytes makePng(int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    // Channel values wrap at 256: 3i first does so at pixel 86 (258 becomes 2). Tests that compare
    // against plain i * 3 must stay below that many pixels.
    for (size_t i = 0; i < pixels.size() / 4; ++i) {
        const auto v = static_cast<uint8_t>(i);
        pixels[i * 4] = v;
        pixels[i * 4 + 1] = static_cast<uint8_t>(v * 2);
        pixels[i * 4 + 2] = static_cast<uint8_t>(v * 3);
        pixels[i * 4 + 3] = static_cast<uint8_t>(255 - v);
    }
    png_image image;
    // libpng's simplified API expects a zeroed png_image with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no output buffer, this call only works out how many bytes are needed; the second one
    // writes them. A row stride of 0 means that the rows are tightly packed.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call stores the number of bytes really written in size, so the vector is trimmed
    // to it.
    out.resize(size);
    return out;
}

// PNG stores its integers with the highest byte first. The caller must make sure that at + 3 lies
// inside the bytes.
void putBigEndian32(Bytes& bytes, size_t at, uint32_t v) {
    bytes[at] = static_cast<unsigned char>(v >> 24);
    bytes[at + 1] = static_cast<unsigned char>(v >> 16);
    bytes[at + 2] = static_cast<unsigned char>(v >> 8);
    bytes[at + 3] = static_cast<unsigned char>(v);
}

// The PNG with its header's size replaced (and the header's CRC made right
// again, so only the size is wrong).
Bytes withPngSize(Bytes png, uint32_t w, uint32_t h) {
    // The 8-byte signature, 4-byte chunk length and 4-byte type put the width at 16 and the height
    // at 20. Five more header bytes follow, so the CRC sits at 29. It covers type and data, 4 + 13
    // = 17 bytes from offset 12, and so has to be computed after both sizes are written.
    putBigEndian32(png, 16, w);
    putBigEndian32(png, 20, h);
    putBigEndian32(png, 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

// A w x h JPEG from libjpeg's writer: colour (or CMYK when given four
// components), baseline or progressive.
Bytes makeJpeg(int w, int h, int components, bool progressive, const uint8_t* pixel) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates the output itself and leaves it to the caller to
    // free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = components;
    // jpeg_set_defaults chooses the file's colour space from this field, so it must be set first.
    // The progression script depends on that choice in turn and comes after the defaults.
    cinfo.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * components);
    // One row of a single repeated pixel serves for every scanline, which makes the picture flat.
    // pixel must hold at least as many bytes as there are components.
    for (int x = 0; x < w; ++x) std::memcpy(&row[static_cast<size_t>(x) * components], pixel, components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Only finishing flushes the last data and sets the final buffer and size, so the copy into
    // out has to wait until after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The JPEG with the size of its frame header (SOF0 or SOF2) replaced.
Bytes withJpegSize(Bytes jpeg, uint16_t w, uint16_t h) {
    // The search begins behind the two-byte start marker, and its bound keeps i + 8 inside the
    // data. After marker (2), length (2) and precision (1) come the height at i + 5 and the width
    // at i + 7, each 16 bits, so no side can exceed 65535.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
            jpeg[i + 5] = static_cast<unsigned char>(h >> 8);
            jpeg[i + 6] = static_cast<unsigned char>(h);
            jpeg[i + 7] = static_cast<unsigned char>(w >> 8);
            jpeg[i + 8] = static_cast<unsigned char>(w);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

TEST(ImageDecoder, HeaderAndPixelsAgreeForThePicturesOfTheFixtures) {
    for (const char* name : {"engine/photo.jpg", "engine/atlas.png", "data/pictures/plain.png",
                             "data/pictures/plain.jpg", "data/pictures/mask9.png"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = readFixture(name);
        // A missing fixture shows up here as empty bytes, before the decoder could be blamed for
        // it.
        ASSERT_FALSE(bytes.empty());
        int hw = 0, hh = 0, w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string error;
        ASSERT_TRUE(ImageDecoder::readHeader(bytes.data(), bytes.size(), &hw, &hh, &error)) << error;
        ASSERT_TRUE(ImageDecoder::decode(bytes.data(), bytes.size(), &w, &h, &rgba, &error)) << error;
        EXPECT_EQ(w, hw);
        EXPECT_EQ(h, hh);
        EXPECT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
        int tw = 0, th = 0;
        EXPECT_TRUE(engine::TextureCache::readImageSize(bytes.data(), bytes.size(), &tw, &th));
        EXPECT_EQ(tw, w);
        EXPECT_EQ(th, h);
    }
}

TEST(ImageDecoder, PngPixelsComeOutExactlyWithTheirAlpha) {
    const Bytes png = makePng(5, 3);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ImageDecoder::decode(png.data(), png.size(), &w, &h, &rgba));
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 3);
    // The 15 pixels reach only i = 14, giving 14, 28, 42 and 241, so nothing wraps and the plain
    // products can be compared.
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(rgba[i * 4], i);
        EXPECT_EQ(rgba[i * 4 + 1], i * 2);
        EXPECT_EQ(rgba[i * 4 + 2], i * 3);
        EXPECT_EQ(rgba[i * 4 + 3], 255 - i);
    }
}

TEST(ImageDecoder, JpegColourSpacesAndScanModesDecodeToTheirColour) {
    struct Case {
        const char* name;
        int components;
        bool progressive;
        // makeJpeg reads only as many of these bytes as there are components; the fourth is
        // padding in the three-component cases.
        uint8_t in[4];
        uint8_t expected[3];
    };
    // libjpeg marks CMYK files as Adobe's, whose inks are stored inverted:
    // 255 everywhere is no ink at all.
    const Case cases[] = {
        {"baseline colour", 3, false, {200, 40, 90, 0}, {200, 40, 90}},
        {"progressive colour", 3, true, {20, 180, 250, 0}, {20, 180, 250}},
        {"cmyk without ink", 4, false, {255, 255, 255, 255}, {255, 255, 255}},
        {"cmyk full black", 4, false, {255, 255, 255, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = makeJpeg(16, 8, c.components, c.progressive, c.in);
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string error;
        ASSERT_TRUE(ImageDecoder::decode(jpeg.data(), jpeg.size(), &w, &h, &rgba, &error)) << error;
        ASSERT_EQ(w, 16);
        ASSERT_EQ(h, 8);
        // Row 4, column 8 of the 16-wide picture: pixel 72, byte 288.
        const size_t centre = (4 * 16 + 8) * 4;
        // JPEG is lossy even for a flat colour, hence the tolerance of 3 per channel.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgba[centre + k], c.expected[k], 3) << k;
        EXPECT_EQ(rgba[3], 255);
    }
}

TEST(ImageDecoder, SizesBeyondTheLimitsAreRefusedFromTheHeader) {
    const uint8_t grey[3] = {128, 128, 128};
    const Bytes png = makePng(4, 4);
    const Bytes jpeg = makeJpeg(8, 8, 3, false, grey);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The square cases also probe the arithmetic: 60000 x 60000 is 3,600,000,000, which is
    // negative in a signed 32-bit int, and 100000 x 100000 doesn't fit 32 bits at all. A wrapped
    // product could slip under a pixel limit.
    const Case cases[] = {
        {"png wider than the side limit", withPngSize(png, ImageDecoder::kMaxSide + 1, 4)},
        {"png over the pixel limit", withPngSize(png, 4097, 4096)},
        {"png of 100000 square", withPngSize(png, 100000, 100000)},
        {"jpeg taller than the side limit", withJpegSize(jpeg, 8, ImageDecoder::kMaxSide + 1)},
        {"jpeg of 60000 square", withJpegSize(jpeg, 60000, 60000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 shows that a refusal itself sets the width to 0.
        int w = -1, h = -1;
        std::string error;
        EXPECT_FALSE(ImageDecoder::readHeader(c.bytes.data(), c.bytes.size(), &w, &h, &error));
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
        EXPECT_EQ(w, 0);
        // The vector starts with seven bytes, so finding it empty proves that a refused decode
        // clears old contents.
        std::vector<uint8_t> rgba(7);
        EXPECT_FALSE(ImageDecoder::decode(c.bytes.data(), c.bytes.size(), &w, &h, &rgba, &error));
        EXPECT_TRUE(rgba.empty());
        EXPECT_FALSE(engine::TextureCache::readImageSize(c.bytes.data(), c.bytes.size(), &w, &h));
    }
    // The largest allowed size still reads.
    const Bytes edge = withPngSize(png, ImageDecoder::kMaxSide, 2048);
    int w = 0, h = 0;
    // Only the header is read here, because the pixel data behind it is still that of a 4 x 4
    // picture.
    EXPECT_TRUE(ImageDecoder::readHeader(edge.data(), edge.size(), &w, &h));
    EXPECT_EQ(w, ImageDecoder::kMaxSide);
}

TEST(ImageDecoder, BrokenBytesAreRefusedAndACutJpegDecodesAsFarAsItGoes) {
    const Bytes png = makePng(6, 6);
    const uint8_t grey[3] = {128, 128, 128};
    const Bytes jpeg = makeJpeg(32, 32, 3, false, grey);
    Bytes badCrc = png;
    // Byte 20 is the top byte of the height, so 6 turns into 16,777,222 while the stored CRC still
    // belongs to 6.
    badCrc[20] ^= 1;  // the header's size, now against its CRC
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The PNG cuts follow its layout: 8 bytes are the signature, 20 end just after the width, and
    // 33 (8 + 4 + 4 + 13 + 4) end exactly after the header chunk's CRC.
    const Case refused[] = {
        {"empty", {}},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
        {"png signature only", Bytes(png.begin(), png.begin() + 8)},
        {"png cut inside its header", Bytes(png.begin(), png.begin() + 20)},
        {"png header with a wrong crc", badCrc},
        {"png without its pixel data", Bytes(png.begin(), png.begin() + 33)},
        {"jpeg start marker only", {0xff, 0xd8, 0xff}},
        {"jpeg cut before its frame header", Bytes(jpeg.begin(), jpeg.begin() + 30)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string error;
        EXPECT_FALSE(ImageDecoder::decode(c.bytes.data(), c.bytes.size(), &w, &h, &rgba, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(rgba.empty());
    }
    // A JPEG cut right after the header of its scan still gives a whole
    // picture.
    size_t scan = 0;
    // Stops at the first start-of-scan marker. Since the search begins at 2, a scan of 0 can stand
    // for "not found".
    for (size_t i = 2; i + 3 < jpeg.size() && scan == 0; ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) scan = i;
    }
    ASSERT_GT(scan, 0u);
    // The segment's big-endian length counts its own two bytes but not the marker, hence the extra
    // 2. For three components the length is 12, so scanHeader is 14, and the cut below keeps just
    // one byte of compressed data.
    const size_t scanHeader = 2 + (static_cast<size_t>(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
    const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<long>(scan + scanHeader + 1));
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    EXPECT_TRUE(ImageDecoder::decode(cut.data(), cut.size(), &w, &h, &rgba, &error)) << error;
    EXPECT_EQ(rgba.size(), 32u * 32u * 4u);
}

TEST(ImageDecoder, AJpegOfMoreScansThanTheLimitIsRefused) {
    const uint8_t colour[3] = {10, 200, 30};
    const Bytes jpeg = makeJpeg(16, 16, 3, true, colour);
    // The last scan again and again before the end marker: each repeat is a
    // scan of its own (libjpeg only warns about the odd progression).
    size_t lastScan = 0;
    // With no early exit the last match wins, as a progressive file holds several scans.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) lastScan = i;
    }
    ASSERT_GT(lastScan, 0u);
    // Runs from the marker of the last scan up to the two-byte end marker, which repeated puts
    // back once after all the copies.
    const Bytes scan(jpeg.begin() + static_cast<long>(lastScan), jpeg.end() - 2);
    const auto repeated = [&](int times) {
        Bytes out(jpeg.begin(), jpeg.end() - 2);
        for (int i = 0; i < times; ++i) out.insert(out.end(), scan.begin(), scan.end());
        out.push_back(0xff);
        out.push_back(0xd9);
        return out;
    };
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    const Bytes few = repeated(10);
    EXPECT_TRUE(ImageDecoder::decode(few.data(), few.size(), &w, &h, &rgba, &error)) << error;
    // The copies come on top of the scans the file already has, so this count is over the limit
    // however many those are.
    const Bytes many = repeated(ImageDecoder::kMaxJpegScans + 10);
    EXPECT_FALSE(ImageDecoder::decode(many.data(), many.size(), &w, &h, &rgba, &error));
    EXPECT_EQ(error, "too many scans");
}

}  // namespace
