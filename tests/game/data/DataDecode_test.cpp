/*
 * Checks the hooks that restore scrambled files as they are read. A scrambled file holds its plain
 * bytes, each XORed with the low byte of the key, followed by the 12-character tag dataencrypto.
 * When the tag ends the buffer, the hook restores the bytes in place and lowers the size;
 * otherwise it changes nothing. The tests run it through FileUtils, for registered extensions, and
 * directly on buffers.
 */
#include "Classes/data/DataDecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "engine/assets/FileUtils.h"

namespace {

using datatest::fixtureDir;
using engine::FileUtils;

// The fixtures were scrambled with this key; only its low byte (0x5A) counts.
constexpr int kKey = 0x1234565A;

std::vector<unsigned char> rawBytes(const std::string& path) {
    // A read without the hook: the hook applies only to registered extensions.
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> data;
    // A file that cannot be opened gives an empty vector, which is why the picture test first
    // asserts that the plain file has content.
    if (f == nullptr) return data;
    // An int, because EOF must stay distinct from the byte 0xFF, which JPEG files contain.
    int c;
    while ((c = std::fgetc(f)) != EOF) data.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return data;
}

// The start-up registration of the game: the hook, then png and jpg.
class ScrambledFiles : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setDataDecodeFun(ozk_DataDecodeFun);
        FileUtils::getInstance()->setEnableDataCrypto("png", kKey);
        FileUtils::getInstance()->setEnableDataCrypto("jpg", kKey);
    }
    // FileUtils is one shared instance, so a hook left registered would also act on files read by
    // later tests.
    void TearDown() override { FileUtils::getInstance()->clearDataCrypto(); }
};

TEST_F(ScrambledFiles, PicturesAreRestoredByteForByte) {
    for (const char* ext : {"png", "jpg"}) {
        const std::vector<unsigned char> plain = rawBytes(fixtureDir(std::string("pictures/plain.") + ext));
        const std::string scrambledPath = fixtureDir(std::string("pictures/scrambled.") + ext);
        ASSERT_FALSE(plain.empty());
        ASSERT_EQ(rawBytes(scrambledPath).size(), plain.size() + 12);
        std::vector<unsigned char> read;
        ASSERT_TRUE(FileUtils::getInstance()->getContents(scrambledPath, &read));
        EXPECT_EQ(read, plain) << ext;
    }
}

TEST_F(ScrambledFiles, PlainPicturesAndOtherExtensionsPassUnchanged) {
    // The two pictures have a registered extension and must pass for lack of a tag; plist is not
    // registered here, so no hook applies to it.
    for (const char* name : {"pictures/plain.png", "pictures/plain.jpg", "pictures/tagged.plist"}) {
        std::vector<unsigned char> read;
        ASSERT_TRUE(FileUtils::getInstance()->getContents(fixtureDir(name), &read));
        EXPECT_EQ(read, rawBytes(fixtureDir(name))) << name;
    }
}

TEST(DataDecode, BufferRules) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::string tag = "dataencrypto";
    const Case cases[] = {
        {std::string("\x1b\x18\x19", 3) + tag, "ABC"},  // 'A' ^ 0x5A == 0x1b
        {tag, ""},                                      // empty payload
        {"ataencrypto", "ataencrypto"},                 // shorter than the tag
        {"", ""},
        {"plain data, no tag", "plain data, no tag"},
        {"xdataencryptoy", "xdataencryptoy"},  // tag not at the end
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> buffer(c.input.begin(), c.input.end());
        // It also makes the buffer non-empty for the empty input, so data() has a byte to point
        // at.
        buffer.push_back('#');  // a byte beyond the size must stay untouched
        unsigned int size = static_cast<unsigned int>(c.input.size());
        ozk_DataDecodeFun("ignored.png", buffer.data(), &size, kKey);
        // The hook lowers size, from 15 to 3 in the first case, so only the restored part is
        // compared.
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + size), c.expected) << c.input;
        EXPECT_EQ(buffer.back(), '#');
    }
}

TEST(DataDecode, PlistVariantTerminatesTheRestoredText) {
    std::string input = "\x1b\x18\x19";  // "ABC" scrambled
    input += "dataencrypto";
    std::vector<unsigned char> buffer(input.begin(), input.end());
    unsigned int size = static_cast<unsigned int>(buffer.size());
    ozk_DataDecodeFun_plist("a.plist", buffer.data(), &size, kKey);
    ASSERT_EQ(size, 3u);
    // The terminator stands at index 3, where the tag began, so it fits inside the buffer. Without
    // it the string would run on into the tag.
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data()), "ABC");

    // An unscrambled buffer gets no terminator.
    std::vector<unsigned char> plain = {'x', 'y', 'z'};
    unsigned int plainSize = 3;
    // The three bytes fill the whole buffer, so a terminator would land past its end.
    ozk_DataDecodeFun_plist("a.plist", plain.data(), &plainSize, kKey);
    EXPECT_EQ(plainSize, 3u);
    EXPECT_EQ(plain, (std::vector<unsigned char>{'x', 'y', 'z'}));
}

}  // namespace
