// Sprites, the texture cache, property lists and sprite-frame atlases.
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/PlistParser.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"

namespace engine {
namespace {

// Covers the path from files to pictures on screen: property lists are parsed into values, atlases
// turn these into named frames, and sprites show either a frame or a whole texture. The texture
// and frame caches are shared by the whole process, so the fixture empties them around each test,
// which lets tests assert exact counts. Log lines go into a member instead of the console, since a
// failed load is expected to return null or false and also to say so in the log. Broken inputs are
// written to temporary directories, apart from the fixtures.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        FileUtils::getInstance()->setSearchPaths({RB_SOURCE_DIR "/tests/fixtures/"});
        // Starts without textures left by an earlier test; otherwise the count of 2 checked below
        // could include someone else's pictures.
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        setLogSink([this](const std::string& line) { logged_.push_back(line); });
        setLogEcho(false);
    }
    void TearDown() override {
        // The sink captured this fixture by pointer, so it has to be detached before the fixture
        // is destroyed, or a later log line would write into a dead object.
        setLogSink(nullptr);
        setLogEcho(true);
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->setSearchPaths({});
        Director::getInstance()->reset();
    }

    std::vector<std::string> logged_;
};

TEST_F(SpriteTest, SpriteFromAFileTakesThePictureSize) {
    Sprite* png = Sprite::create("engine/atlas.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->getContentSize(), Size(64, 32));
    EXPECT_EQ(png->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(png->inspectImage(), "engine/atlas.png");

    Sprite* jpg = Sprite::create("engine/photo.jpg");
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(jpg->getContentSize(), Size(20, 10));

    // Loaded once, shared after.
    EXPECT_EQ(Sprite::create("engine/atlas.png")->getTexture(), png->getTexture());
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 2u);
    EXPECT_TRUE(logged_.empty());

    // Swapping the picture resizes the sprite.
    EXPECT_TRUE(png->setTexture("engine/photo.jpg"));
    EXPECT_EQ(png->getContentSize(), Size(20, 10));
    EXPECT_EQ(png->inspectImage(), "engine/photo.jpg");
}

TEST_F(SpriteTest, MissingOrBrokenPicturesGiveNullAndOneLogLine) {
    // A writable array is required, since mkdtemp replaces the trailing X characters in place with
    // the name it picked.
    char dir[] = "/tmp/rb_sprite_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string notImage = std::string(dir) + "/text.png";
    // The unnamed stream closes at the end of the statement, so the text is completely on disk
    // before a sprite tries to load it.
    std::ofstream(notImage) << "plain text, not a picture";

    for (const std::string& name : {std::string("engine/missing.png"), std::string(""), notImage}) {
        // Cleared for each name, so the count of 1 holds per failure and a name that logs twice
        // can't be hidden by one that stays silent.
        logged_.clear();
        EXPECT_EQ(Sprite::create(name), nullptr) << name;
        EXPECT_EQ(logged_.size(), 1u) << name;
    }
    logged_.clear();
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    EXPECT_EQ(logged_.size(), 1u);

    // A failed swap keeps the current picture.
    Sprite* s = Sprite::create("engine/photo.jpg");
    ASSERT_NE(s, nullptr);
    // Both ways of swapping are tried with bad names; each must return false and leave picture and
    // size as they were.
    EXPECT_FALSE(s->setTexture("engine/missing.png"));
    EXPECT_FALSE(s->setSpriteFrame("no_such_frame.png"));
    EXPECT_EQ(s->inspectImage(), "engine/photo.jpg");
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    // The file goes first because rmdir only removes an empty directory.
    std::remove(notImage.c_str());
    rmdir(dir);
}

TEST_F(SpriteTest, AtlasFramesInEveryFormat) {
    // All three atlases are loaded before any lookup, so their frames must live side by side in
    // one cache under different names.
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("engine/atlas_format2.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("engine/atlas_format3.plist"));
    // No metadata: the texture is the atlas' namesake beside it.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("engine/atlas.plist"));
    EXPECT_TRUE(logged_.empty());

    struct Case {
        const char* name;
        // The size is that of the upright picture even when the frame is stored turned: blue.png
        // keeps 30 × 20 here while the rotated flag tells that its sides are swapped in the
        // texture.
        Rect rect;
        bool rotated;
        Vec2 offset;
        // The picture size before its border was trimmed away. For blue.png that is 32 × 22 around
        // a 30 × 20 frame, and the offset tells where the trimmed part sits.
        Size original;
    };
    const Case cases[] = {
        {"red.png", Rect(0, 0, 30, 20), false, Vec2(0, 0), Size(30, 20)},
        {"blue.png", Rect(32, 0, 30, 20), true, Vec2(1, -1), Size(32, 22)},
        {"red3.png", Rect(0, 0, 30, 20), false, Vec2(0, 0), Size(30, 20)},
        {"red3_alias.png", Rect(0, 0, 30, 20), false, Vec2(0, 0), Size(30, 20)},
        {"blue3.png", Rect(32, 0, 30, 20), true, Vec2(-1, 2), Size(34, 26)},
        {"red0.png", Rect(0, 0, 30, 20), false, Vec2(0.5f, -0.5f), Size(31, 21)},
    };
    for (const Case& c : cases) {
        SpriteFrame* f = cache->getSpriteFrameByName(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->getRect(), c.rect) << c.name;
        EXPECT_EQ(f->isRotated(), c.rotated) << c.name;
        EXPECT_EQ(f->getOffset(), c.offset) << c.name;
        EXPECT_EQ(f->getOriginalSize(), c.original) << c.name;
        // Frames from every atlas format must resolve to the same texture file, whether it was
        // named in the metadata or derived from the atlas name.
        EXPECT_EQ(f->getTexture()->getFileName(), "engine/atlas.png") << c.name;
    }

    // A sprite of a frame takes the frame's original size.
    Sprite* s = Sprite::createWithSpriteFrameName("blue.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(32, 22));
    EXPECT_EQ(s->inspectImage(), "blue.png");
    EXPECT_TRUE(s->isFrameDisplayed(cache->getSpriteFrameByName("blue.png")));
    EXPECT_FALSE(s->isFrameDisplayed(cache->getSpriteFrameByName("red.png")));
    ASSERT_TRUE(s->setSpriteFrame("red.png"));
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_TRUE(s->isFrameDisplayed(s->getSpriteFrame()));
    // Pointer equality: the sprite shows the cached frame object itself and not a copy of it.
    EXPECT_EQ(s->getSpriteFrame(), cache->getSpriteFrameByName("red.png"));

    // The sprite keeps its frame after the atlas is dropped.
    cache->removeSpriteFramesFromFile("engine/atlas_format2.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), nullptr);
    // Dropping one atlas must leave frames of the others alone, even though they share the same
    // texture.
    EXPECT_NE(cache->getSpriteFrameByName("red3.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("engine/atlas_format2.plist"));
    // The name is read from the frame the sprite still holds, as the cache lookup above already
    // gives null.
    EXPECT_EQ(s->getSpriteFrame()->getName(), "red.png");
    EXPECT_EQ(s->inspectImage(), "red.png");
}

TEST_F(SpriteTest, BadAtlasesAddNothing) {
    char dir[] = "/tmp/rb_atlas_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string base(dir);
    // Opens the document up to the point where a frame's rectangle is expected. Each case inserts
    // its own rectangle and closes with the tail, so a case differs from the good file only in its
    // one defect.
    const std::string head = "<plist><dict><key>frames</key><dict><key>f.png</key><dict><key>frame</key>";
    // Names the texture by its full path because the atlas is written to a temporary directory,
    // where no picture lies beside it.
    const std::string tail =
        "</dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>" RB_SOURCE_DIR
        "/tests/fixtures/engine/atlas.png</string></dict></dict></plist>";
    struct Case {
        const char* file;
        std::string content;
    };
    // The cut at 90 characters falls inside the rectangle text, as the head takes 74 and the
    // opening string tag 8 more. The format9 case splices the tail around its first integer,
    // replacing the 2 with 9 and keeping the rest.
    const Case cases[] = {
        {"ok.plist", head + "<string>{{1,2},{3,4}}</string>" + tail},
        {"badrect.plist", head + "<string>{{1,2},{3}}</string>" + tail},
        {"truncated.plist", (head + "<string>{{1,2},{3,4}}</string>" + tail).substr(0, 90)},
        {"notexture.plist",
         "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
         "<integer>2</integer><key>textureFileName</key><string>gone.png</string></dict>"
         "</dict></plist>"},
        {"format9.plist", head + "<string>{{1,2},{3,4}}</string>" + tail.substr(0, tail.find("<integer>2")) +
                              "<integer>9" + tail.substr(tail.find("</integer>"))},
    };
    for (const Case& c : cases) {
        std::ofstream(base + "/" + c.file) << c.content;
    }
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The good file goes first to prove that head, tail and texture path work; without that, the
    // failures below could all stem from a broken template.
    EXPECT_TRUE(cache->addSpriteFramesWithFile(base + "/ok.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("f.png")->getRect(), Rect(1, 2, 3, 4));
    // Empties the cache of the good frame, since the loop expects a count of 0 after each bad
    // file.
    cache->removeSpriteFrames();
    for (const Case& c : cases) {
        if (std::string(c.file) == "ok.plist") continue;
        logged_.clear();
        EXPECT_FALSE(cache->addSpriteFramesWithFile(base + "/" + c.file)) << c.file;
        // A refused atlas must not leave some of its frames behind, so the count is checked and
        // not just the return value.
        EXPECT_EQ(cache->getSpriteFrameCount(), 0u) << c.file;
        // Asks for at least one line and not exactly one, so a failure may be reported at more
        // than one level.
        EXPECT_FALSE(logged_.empty()) << c.file;
    }
    EXPECT_FALSE(cache->addSpriteFramesWithFile(base + "/none.plist"));
    // Every file written above has to go, including the good one, before the directory can be
    // removed.
    for (const Case& c : cases) std::remove((base + "/" + c.file).c_str());
    rmdir(dir);
}

TEST_F(SpriteTest, PlistValuesAndConversions) {
    PlistParser::Value root;
    ASSERT_TRUE(
        PlistParser::parseString("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                 "<key>name</key><string>fire &amp; smoke</string>"
                                 "<key>count</key><integer>-42</integer>"
                                 "<key>speed</key><real>12.5</real>"
                                 "<key>on</key><true/><key>off</key><false/>"
                                 "<key>numeric</key><string>3.75</string>"
                                 "<key>list</key><array><integer>1</integer><dict/><string/></array>"
                                 "<key>empty</key><string></string>"
                                 "</dict></plist>",
                                 &root));
    ASSERT_TRUE(root.isDict());
    EXPECT_EQ(root.size(), 8u);
    EXPECT_EQ(root.keyAt(0), "name");  // file order kept
    EXPECT_EQ(root["name"].asString(), "fire & smoke");
    EXPECT_EQ(root["count"].asInt(), -42);
    EXPECT_FLOAT_EQ(root["count"].asFloat(), -42.0f);
    // Reading a real as an integer drops the fraction, so 12.5 gives 12.
    EXPECT_EQ(root["speed"].asInt(), 12);
    EXPECT_DOUBLE_EQ(root["speed"].asDouble(), 12.5);
    EXPECT_TRUE(root["on"].asBool());
    // The default passed in is only for values that can't be read; a stored false must win over a
    // default of true.
    EXPECT_FALSE(root["off"].asBool(true));
    // A string holding a number converts on request, so callers needn't care which element type
    // the list used.
    EXPECT_FLOAT_EQ(root["numeric"].asFloat(), 3.75f);
    EXPECT_EQ(root["list"].size(), 3u);
    EXPECT_TRUE(root["list"].at(1).isDict());
    EXPECT_EQ(root["list"].at(2).asString(), "");
    EXPECT_EQ(root["empty"].asInt(5), 5);
    EXPECT_TRUE(root["missing"].isNull());
    // A missing key yields a null value that still answers conversions with the caller's default,
    // here 9, so lookups need no check beforehand.
    EXPECT_EQ(root["missing"].asInt(9), 9);
    // Indexing into a string behaves like a missing key as well, which lets chained lookups run
    // through a value of the wrong type.
    EXPECT_EQ(root["name"]["deeper"].asString(), "");

    // The short entries each break one rule: a key without a value, a value without a key, letters
    // after a number, a real that is no number, an unknown element, no value at all. The long run
    // of opening brackets must be refused without trouble too.
    for (const std::string& bad :
         {std::string(""), std::string("garbage"), std::string("<plist><dict><key>a</key></dict></plist>"),
          std::string("<plist><dict><string>x</string></dict></plist>"),
          std::string("<plist><integer>12abc</integer></plist>"),
          std::string("<plist><real>x</real></plist>"), std::string("<plist><unknown/></plist>"),
          std::string("<plist></plist>"), std::string(5000, '<'),
          std::string("<plist>") + std::string(1000, 'a') + "\0<dict>", [] {
              std::string deep;
              // Opening and closing tags balance, so the refusal has to come from the depth of 300
              // levels and not from malformed text.
              for (int i = 0; i < 300; ++i) deep += "<array>";
              for (int i = 0; i < 300; ++i) deep += "</array>";
              return "<plist>" + deep + "</plist>";
          }()}) {
        // Starts with a value in place, so the null check proves that a failed parse clears the
        // result instead of leaving the old content.
        PlistParser::Value v = PlistParser::Value::makeString("stale");
        // Shows just the first 60 characters, as some of these inputs are thousands of characters
        // long.
        EXPECT_FALSE(PlistParser::parseString(bad, &v)) << bad.substr(0, 60);
        EXPECT_TRUE(v.isNull());
    }
}

}  // namespace
}  // namespace engine
