/*
 * Checks the process-wide file utilities against real files in a scratch directory: decoding on
 * read, lookup order, atomic writes and directory handling. Helpers write raw files, list folders
 * and build scrambled input, which trailerHook turns back when it is registered, noting its calls
 * in two globals. The fixture empties the shared settings before each test and puts the saved
 * paths back afterwards, so no test leans on another.
 */
#include "engine/assets/FileUtils.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using engine::FileUtils;
using Bytes = std::vector<unsigned char>;

const char kTag[] = "dataencrypto";
// The letters of kTag without its closing zero; sizeof(kTag) would give 13.
const unsigned int kTagSize = 12;

// Test hook with the game's trailer rule: a buffer ending in the tag loses the
// tag and is XOR-ed with the key's low byte; anything else stays as it is.
int g_hookCalls = 0;
// Keeps the whole key of the last call, not just the byte in use, so a test can tell which
// extension's key was passed.
int g_lastKey = 0;
void trailerHook(const std::string&, unsigned char* data, unsigned int* size, int key) {
    ++g_hookCalls;
    g_lastKey = key;
    // The size is tested first: below 12 bytes, as with an empty file, the subtraction would point
    // outside the buffer.
    if (*size < kTagSize || std::memcmp(data + *size - kTagSize, kTag, kTagSize) != 0) return;
    *size -= kTagSize;
    // The size no longer includes the tag here, so only the payload is decoded, in place.
    for (unsigned int k = 0; k < *size; ++k) data[k] ^= static_cast<unsigned char>(key & 0xff);
}

// The inverse of trailerHook, since XOR with the same byte twice gives the first value back: 'a'
// (0x61) with key 7 becomes 0x66, and 0x66 with 7 is 0x61 again. The tag itself is appended
// unscrambled, because the hook compares it before decoding.
Bytes scramble(const Bytes& plain, int key) {
    Bytes out;
    for (unsigned char c : plain) out.push_back(static_cast<unsigned char>(c ^ (key & 0xff)));
    out.insert(out.end(), kTag, kTag + kTagSize);
    return out;
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on with the failure
// recorded.
void writeRaw(const std::string& path, const Bytes& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // The data pointer of an empty vector may be null, so fwrite is skipped and opening alone
    // leaves a file of zero bytes.
    if (!data.empty()) {
        ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    }
    std::fclose(f);
}

void writeText(const std::string& path, const std::string& text) {
    writeRaw(path, Bytes(text.begin(), text.end()));
}

// Names come in the order readdir gives, so a caller expecting several has to sort them. A folder
// that cannot be opened looks like an empty one.
std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(d);
    return names;
}

// A scratch directory plus a saved-and-restored FileUtils state, since the
// file utilities are one per process.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X letters, so this has to be a writable array and
        // not a string literal.
        char templ[] = "/tmp/rb_fileutils_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root_ = templ;
        fu_ = FileUtils::getInstance();
        savedSearch_ = fu_->getSearchPaths();
        savedWritable_ = fu_->getWritablePath();
        // Emptied only after the old values are saved, so that a lookup finds nothing but what the
        // test sets up.
        fu_->setSearchPaths({});
        fu_->setWritablePath("");
        fu_->clearDataCrypto();
        g_hookCalls = 0;
    }
    void TearDown() override {
        // The hook and keys were not saved in SetUp, so they are cleared rather than put back.
        fu_->clearDataCrypto();
        fu_->setSearchPaths(savedSearch_);
        fu_->setWritablePath(savedWritable_);
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dir(const std::string& name) {
        const std::string path = root_ + "/" + name;
        // EXPECT, because ASSERT cannot be used in a function that returns a value. Missing
        // parents are made too, as "s2/sub/dir" below needs.
        EXPECT_TRUE(fu_->createDirectory(path));
        return path;
    }

    std::string root_;
    FileUtils* fu_ = nullptr;
    std::vector<std::string> savedSearch_;
    std::string savedWritable_;
};

TEST_F(FileUtilsTest, DecodeHookRestoresTaggedFilesOfRegisteredExtensionsOnly) {
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0,
                       0,    13,  'I', 'H', 'D',  'R',  1,    2,    3, 0xff};
    const Bytes jpg = {0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 0xff, 0xd9};
    const Bytes plist = {'<', 'p', 'l', 'i', 's', 't', '/', '>'};
    const int pngKey = 0x1234A5;  // only the low byte counts
    const int jpgKey = 0x3C;

    const std::string res = dir("res");
    writeRaw(res + "/scrambled.png", scramble(png, pngKey));
    writeRaw(res + "/plain.png", png);
    writeRaw(res + "/scrambled.jpg", scramble(jpg, jpgKey));
    writeRaw(res + "/tagged.plist", scramble(plist, pngKey));
    writeRaw(res + "/tagged", scramble(plist, pngKey));
    writeRaw(res + "/atlas.v2.png", scramble(png, pngKey));
    // Named like a registered extension but without a dot, so it has no extension and must come
    // back still scrambled.
    writeRaw(res + "/png", scramble(plist, pngKey));
    // Too short for a tag, yet its extension is registered: the hook is called and has to leave
    // the empty buffer alone.
    writeRaw(res + "/empty.png", {});
    fu_->setSearchPaths({res});
    fu_->setDataDecodeFun(trailerHook);
    fu_->setEnableDataCrypto("png", pngKey);
    fu_->setEnableDataCrypto("jpg", jpgKey);

    struct Row {
        const char* name;
        Bytes expected;
        int hookCalls;  // the hook runs only for registered extensions
        int key;
    };
    const Row rows[] = {
        {"scrambled.png", png, 1, pngKey},         {"plain.png", png, 1, pngKey},
        {"scrambled.jpg", jpg, 1, jpgKey},         {"tagged.plist", scramble(plist, pngKey), 0, 0},
        {"tagged", scramble(plist, pngKey), 0, 0},  // no extension
        {"atlas.v2.png", png, 1, pngKey},           // the last '.' counts
        {"png", scramble(plist, pngKey), 0, 0},    {"empty.png", {}, 1, pngKey},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_hookCalls = 0;
        g_lastKey = 0;
        Bytes contents;
        ASSERT_TRUE(fu_->getContents(row.name, &contents));
        EXPECT_EQ(contents, row.expected);
        // Checked right after a single read, before the two reads below raise the count again.
        EXPECT_EQ(g_hookCalls, row.hookCalls);
        if (row.hookCalls > 0) {
            EXPECT_EQ(g_lastKey, row.key);
        }
        // The other two readers must decode in the same way as getContents.
        EXPECT_EQ(fu_->getDataFromFile(row.name), row.expected);
        EXPECT_EQ(fu_->getStringFromFile(row.name), std::string(row.expected.begin(), row.expected.end()));
    }
    // Restored byte for byte and exactly one tag shorter than the file.
    EXPECT_EQ(fu_->getFileSize("scrambled.png"), static_cast<long>(png.size() + kTagSize));
    EXPECT_EQ(fu_->getDataFromFile(res + "/scrambled.png"), png);  // absolute names too
}

TEST_F(FileUtilsTest, DecodeNeedsBothHookAndKey) {
    const Bytes plain = {'a', 'b', 'c'};
    const std::string res = dir("res");
    writeRaw(res + "/x.png", scramble(plain, 7));
    fu_->setSearchPaths({res});

    fu_->setEnableDataCrypto("png", 7);  // key without hook
    EXPECT_EQ(fu_->getDataFromFile("x.png"), scramble(plain, 7));
    fu_->setDataDecodeFun(trailerHook);
    EXPECT_EQ(fu_->getDataFromFile("x.png"), plain);
    // Drops both hook and key, so setting the hook again leaves it without any key.
    fu_->clearDataCrypto();
    fu_->setDataDecodeFun(trailerHook);  // hook without key
    EXPECT_EQ(fu_->getDataFromFile("x.png"), scramble(plain, 7));
    // Of the three reads only the middle one had both parts, so the hook ran once.
    EXPECT_EQ(g_hookCalls, 1);
}

TEST_F(FileUtilsTest, LookupTriesWritableThenSearchPathsInOrder) {
    const std::string w = dir("writable");
    const std::string s1 = dir("s1");
    const std::string s2 = dir("s2");
    // Each text names the folder it lies in, so a size gives away the copy found: b.txt is 1 byte
    // in the writable folder and 2 in s1.
    writeText(s1 + "/a.txt", "s1");
    writeText(s2 + "/a.txt", "s2");
    writeText(w + "/b.txt", "w");
    writeText(s1 + "/b.txt", "s1");
    writeText(s2 + "/c.txt", "s2");
    dir("s2/sub/dir");
    writeText(s2 + "/sub/dir/d.txt", "s2");
    fu_->setWritablePath(w);
    // One path is given without a closing slash and one with it; both are stored with exactly one.
    fu_->setSearchPaths({s1, s2 + "/"});
    EXPECT_EQ(fu_->getSearchPaths(), (std::vector<std::string>{s1 + "/", s2 + "/"}));
    EXPECT_EQ(fu_->getWritablePath(), w + "/");

    struct Row {
        std::string name;
        std::string fullPath;  // empty: not found
        long size;
    };
    const Row rows[] = {
        {"a.txt", s1 + "/a.txt", 2},
        {"b.txt", w + "/b.txt", 1},
        {"c.txt", s2 + "/c.txt", 2},
        {"sub/dir/d.txt", s2 + "/sub/dir/d.txt", 2},
        {"missing.txt", "", -1},
        {"sub/dir", "", -1},  // a directory is not a file
        {"", "", -1},
        {s2 + "/a.txt", s2 + "/a.txt", 2},  // absolute names pass through
        {root_ + "/nowhere.txt", "", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fu_->fullPathForFilename(row.name), row.fullPath);
        // A name counts as existing just when the lookup gives a path, so this is derived from the
        // row instead of listed.
        EXPECT_EQ(fu_->isFileExist(row.name), !row.fullPath.empty());
        EXPECT_EQ(fu_->getFileSize(row.name), row.size);
    }
    EXPECT_TRUE(fu_->isDirectoryExist("sub/dir"));
    EXPECT_TRUE(fu_->isDirectoryExist(s1));
    EXPECT_FALSE(fu_->isDirectoryExist("a.txt"));
    EXPECT_TRUE(fu_->isAbsolutePath("/x"));
    EXPECT_FALSE(fu_->isAbsolutePath("x/y"));

    // A path added in front wins; adding it again moves it instead of duplicating it.
    fu_->addSearchPath(s2, true);
    EXPECT_EQ(fu_->getSearchPaths(), (std::vector<std::string>{s2 + "/", s1 + "/"}));
    EXPECT_EQ(fu_->getStringFromFile("a.txt"), "s2");
    // With no writable path the search paths decide. s2 now stands in front but holds no b.txt, so
    // the copy in s1 is found.
    fu_->setWritablePath("");
    EXPECT_EQ(fu_->getStringFromFile("b.txt"), "s1");
}

TEST_F(FileUtilsTest, AtomicWriteReplacesContentAndLeavesNoTemporary) {
    const std::string target = root_ + "/deep/er/state.bin";  // parents are created
    const std::string first = "first version";
    const std::string second(100000, 'x');

    ASSERT_TRUE(fu_->writeStringToFile(first, target));
    EXPECT_EQ(fu_->getStringFromFile(target), first);
    ASSERT_TRUE(fu_->writeFileAtomically(target, second.data(), second.size()));
    EXPECT_EQ(fu_->getStringFromFile(target), second);
    EXPECT_EQ(listDir(root_ + "/deep/er"), std::vector<std::string>{"state.bin"});
    // Writing nothing is a valid write: it leaves an empty file of size 0, where a missing one
    // would report -1.
    ASSERT_TRUE(fu_->writeFileAtomically(target, "", 0));
    EXPECT_EQ(fu_->getFileSize(target), 0);

    // A write that cannot land (a directory stands under the name) fails and
    // cleans up after itself.
    const std::string blocked = dir("blocked");
    writeText(blocked + "/keep.txt", "kept");
    EXPECT_FALSE(fu_->writeStringToFile("new", blocked));
    EXPECT_TRUE(fu_->isDirectoryExist(blocked));
    // A leftover temporary could lie beside the target or inside the folder, so both places are
    // listed.
    std::vector<std::string> left = listDir(root_);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"blocked", "deep"}));
    EXPECT_EQ(listDir(blocked), std::vector<std::string>{"keep.txt"});
    // The path ends in a slash and so names no file to write.
    EXPECT_FALSE(fu_->writeStringToFile("x", root_ + "/ends-with-slash/"));
}

TEST_F(FileUtilsTest, DirectoriesRemoveAndRename) {
    const std::string nested = root_ + "/a/b/c";
    EXPECT_TRUE(fu_->createDirectory(nested));
    EXPECT_TRUE(fu_->createDirectory(nested + "/"));  // existing is fine
    EXPECT_TRUE(fu_->isDirectoryExist(nested));
    writeText(root_ + "/a/file", "1");
    EXPECT_FALSE(fu_->createDirectory(root_ + "/a/file/sub"));  // a file is in the way

    // Source and target lie in different folders, so a rename also moves.
    EXPECT_TRUE(fu_->renameFile(root_ + "/a/file", nested + "/moved"));
    EXPECT_FALSE(fu_->isFileExist(root_ + "/a/file"));
    EXPECT_EQ(fu_->getStringFromFile(nested + "/moved"), "1");
    EXPECT_TRUE(fu_->removeFile(nested + "/moved"));
    // Removing or renaming a file that is already gone is reported as a failure, not passed over.
    EXPECT_FALSE(fu_->removeFile(nested + "/moved"));
    EXPECT_FALSE(fu_->renameFile(nested + "/moved", nested + "/again"));

    // Starts out filled, to show that a failed read empties the buffer and leaves no old bytes for
    // the caller to mistake for content.
    Bytes out = {1, 2, 3};
    EXPECT_FALSE(fu_->getContents("missing.bin", &out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(fu_->getDataFromFile("missing.bin").empty());
    EXPECT_EQ(fu_->getStringFromFile("missing.bin"), "");
}

TEST_F(FileUtilsTest, WritablePathIsCreatedWhenSet) {
    const std::string w = root_ + "/made/for/writing";
    // None of the three folders exists yet, so setting the path has to make the parents too.
    fu_->setWritablePath(w);
    EXPECT_TRUE(fu_->isDirectoryExist(w));
    EXPECT_EQ(fu_->getWritablePath(), w + "/");
}

}  // namespace
