// Reference counting and the autorelease pool, geometry, random numbers, the
// clock, strings and the device language.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "engine/base/AffineTransform.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Device.h"
#include "engine/base/Random.h"
#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefString.h"

namespace engine {
namespace {

// Counts its own destruction.
class Tracked : public Ref {
public:
    // Counts into an int owned by the test, so that int must outlive the object.
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// A new object starts with one reference, and autorelease() leaves the count alone until clear()
// drops it. So kept goes 1, then 2 on retain(), then back to 1 at the clear, while loose goes from
// 1 to 0 and dies.
TEST(RefTest, AutoreleasedObjectsLiveUntilThePoolIsCleared) {
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    // The pool is one shared instance, so leftovers from earlier tests are dropped before anything
    // is counted.
    pool->clear();
    int destroyed = 0;
    auto* loose = new Tracked(&destroyed);
    loose->autorelease();
    auto* kept = new Tracked(&destroyed);
    kept->autorelease();
    kept->retain();
    EXPECT_TRUE(pool->contains(loose));
    EXPECT_EQ(destroyed, 0);

    pool->clear();
    EXPECT_EQ(destroyed, 1);  // only the unowned one
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(pool->getObjectCount(), 0u);
    kept->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(RefTest, ObjectsAutoreleasedByDestructorsWaitForTheNextClear) {
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    pool->clear();
    int destroyed = 0;
    // Its destructor adds to the pool while the pool is being cleared, which is the case under
    // test: clear() has to cope with new entries arriving during its own loop.
    struct Chained : Ref {
        Chained(int* d, Ref* next) : d(d), next(next) {}
        ~Chained() override {
            ++*d;
            if (next) next->autorelease();
        }
        int* d;
        Ref* next;
    };
    auto* second = new Tracked(&destroyed);
    (new Chained(&destroyed, second))->autorelease();
    // Only the Chained object dies here, giving 1. The object it autoreleased on the way out stays
    // in the pool until the second clear makes it 2.
    pool->clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(pool->contains(second));
    pool->clear();
    EXPECT_EQ(destroyed, 2);
}

// The raw pointer keeps the creator's reference throughout, so the inner block starts at 1 and
// each live RefPtr adds one. A copy raises the count, a move passes the reference on and leaves
// the source empty, and reset() gives it back.
TEST(RefTest, RefPtrHoldsOneReference) {
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    {
        RefPtr<Tracked> a(object);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        RefPtr<Tracked> b = a;
        EXPECT_EQ(object->getReferenceCount(), 3u);
        RefPtr<Tracked> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(object->getReferenceCount(), 3u);
        c.reset();
        EXPECT_EQ(object->getReferenceCount(), 2u);
        // An assignment that released the old pointer before retaining the new one could destroy
        // the object if this were the last reference.
        a = a;  // self-assignment keeps it
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);

    // autorelease() hands the held reference to the pool and lets go.
    AutoreleasePool::getInstance()->clear();
    // The count goes to 2 here and back to 1 when the creator releases. autorelease() then empties
    // owner without changing the count, so the pool's pending release is the last one and the next
    // clear destroys the object. On an empty owner it returns null.
    RefPtr<Tracked> owner(object);
    object->release();  // the creator's reference
    EXPECT_EQ(owner.autorelease(), object);
    EXPECT_FALSE(owner);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(owner.autorelease(), nullptr);
}

TEST(RefStringTest, TextLivesUntilTheEndOfTheFrame) {
    AutoreleasePool::getInstance()->clear();
    // The string comes back already in the pool, so the pointer is valid only until the next clear
    // unless someone retains it.
    RefString* s = RefString::createWithFormat("SongBestTiles%d", 12);
    EXPECT_STREQ(s->getCString(), "SongBestTiles12");
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(s));
    EXPECT_EQ(RefString::create("")->length(), 0u);
    AutoreleasePool::getInstance()->clear();
}

// The rectangle spans x from 10 to 40 and y from 20 to 60, and both ends of each span belong to
// it. That makes the corner (40, 60) inside and x = 9.99 outside.
TEST(GeometryTest, RectEdgesCountAsInside) {
    const Rect r(10, 20, 30, 40);
    EXPECT_FLOAT_EQ(r.getMidX(), 25);
    EXPECT_FLOAT_EQ(r.getMaxY(), 60);
    struct Case {
        Vec2 p;
        bool inside;
    };
    for (const Case& c : {Case{{10, 20}, true}, Case{{40, 60}, true}, Case{{25, 40}, true},
                          Case{{9.99f, 30}, false}, Case{{25, 60.01f}, false}}) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    struct Pair {
        Rect other;
        bool hits;
    };
    // Touching counts as a hit: the first rectangle shares only the corner (40, 60). The second
    // starts at x = 41, one past the right edge, and the last at y = 61, one past the top. Each
    // pair is checked both ways because the test must be symmetric.
    for (const Pair& c : {Pair{Rect(40, 60, 5, 5), true}, Pair{Rect(41, 20, 5, 5), false},
                          Pair{Rect(0, 0, 100, 100), true}, Pair{Rect(15, 61, 1, 1), false}}) {
        EXPECT_EQ(r.intersectsRect(c.other), c.hits);
        EXPECT_EQ(c.other.intersectsRect(r), c.hits);
    }
    // The union covers both rectangles and the gap between them, from (0, 0) to the far corner
    // (40, 60).
    EXPECT_EQ(r.unionWithRect(Rect(0, 0, 5, 5)), Rect(0, 0, 40, 60));
}

TEST(GeometryTest, AffineTransformsComposeAndInvert) {
    // Clockwise rotation with y up: the x axis turns towards -y.
    const Vec2 turned = AffineTransform::rotation(90).applyToPoint({1, 0});
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, -1, 1e-6);

    // The point (7, -4) is scaled to (14, -12), turned 30 degrees clockwise to about (6.12,
    // -17.39), then moved to about (106.12, 32.61). Composing in the other order would give
    // another point.
    const AffineTransform t = AffineTransform::translation(100, 50)
                                  .concat(AffineTransform::rotation(30))
                                  .concat(AffineTransform::scaling(2, 3));
    const Vec2 p(7, -4);
    const Vec2 q = t.applyToPoint(p);
    const Vec2 back = t.invert().applyToPoint(q);
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    // concat applies the right-hand transform first.
    const Vec2 manual = AffineTransform::translation(100, 50).applyToPoint(
        AffineTransform::rotation(30).applyToPoint(AffineTransform::scaling(2, 3).applyToPoint(p)));
    EXPECT_NEAR(q.x, manual.x, 1e-4);
    EXPECT_NEAR(q.y, manual.y, 1e-4);

    // Turning by 90 degrees maps (x, y) to (y, -x), so the far corner (10, 20) lands on (20, -10).
    // The result is the upright box around the turned corners, with width and height swapped and
    // the origin at the new lowest corner.
    const Rect box = AffineTransform::rotation(90).applyToRect(Rect(0, 0, 10, 20));
    EXPECT_NEAR(box.origin.x, 0, 1e-5);
    EXPECT_NEAR(box.origin.y, -10, 1e-5);
    EXPECT_NEAR(box.size.width, 20, 1e-5);
    EXPECT_NEAR(box.size.height, 10, 1e-5);
    // Scaling x by 0 cannot be undone, so invert() answers the identity instead of dividing by a
    // zero determinant.
    EXPECT_TRUE(AffineTransform::scaling(0, 1).invert().isIdentity());
}

TEST(RandomTest, SplitMix64ReferenceSequence) {
    // Reference outputs of SplitMix64 from seed 0: the same on every platform.
    Random r(0);
    EXPECT_EQ(r.nextU64(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(r.nextU64(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(r.nextU64(), 0x06C45D188009454FULL);
}

TEST(RandomTest, SameSeedSameDrawsDifferentSeedOtherDraws) {
    Random a(12345), b(12345), c(12346);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.integer(0, 1000000);
        EXPECT_EQ(x, b.integer(0, 1000000));
        // The |= operator evaluates its right side even once differs is true, so c draws in step
        // with a. One difference in 100 draws is enough, since single draws from two seeds may
        // coincide.
        differs |= x != c.integer(0, 1000000);
    }
    EXPECT_TRUE(differs);
    a.seed(7);
    b.seed(7);
    EXPECT_EQ(a.real(), b.real());
}

// discard(n) must leave the same state as n calls of nextU64(), including n = 0, which changes
// nothing. Comparing three further draws shows that the two generators stay in step.
TEST(RandomTest, DiscardLeavesTheGeneratorWhereTheDrawsWouldHave) {
    for (uint64_t count : {0ULL, 1ULL, 3ULL, 20ULL, 1000ULL}) {
        SCOPED_TRACE(count);
        Random drawn(42), skipped(42);
        for (uint64_t i = 0; i < count; ++i) drawn.nextU64();
        skipped.discard(count);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(skipped.nextU64(), drawn.nextU64());
    }
}

TEST(RandomTest, IntegersStayInTheirInclusiveRange) {
    struct Case {
        int lo, hi;
    };
    // Reversed bounds such as 7 and 3 mean the same range as 3 to 7, hence the min and max below.
    // The full int range holds 2^32 values, a count that overflows int, and the cases at INT_MIN
    // and INT_MAX catch overflow at either end.
    Random r(99);
    for (const Case& c : {Case{1, 2}, Case{-5, 5}, Case{0, 0}, Case{7, 3}, Case{INT_MIN, INT_MAX},
                          Case{INT_MAX - 1, INT_MAX}, Case{INT_MIN, INT_MIN + 2}}) {
        const int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        for (int i = 0; i < 2000; ++i) {
            const int v = r.integer(c.lo, c.hi);
            ASSERT_GE(v, lo) << c.lo << ".." << c.hi;
            ASSERT_LE(v, hi) << c.lo << ".." << c.hi;
        }
    }
    // Both ends of a small range come up, each about equally often.
    std::map<int, int> counts;
    // Eleven values share 60000 draws, about 5455 each with a standard deviation near 70. The
    // limits 4800 and 6100 lie some nine deviations away, so only a real bias trips them. The size
    // is asserted first because a value never drawn has no map entry to check.
    for (int i = 0; i < 60000; ++i) ++counts[r.integer(-5, 5)];
    ASSERT_EQ(counts.size(), 11u);
    for (const auto& kv : counts) {
        EXPECT_GT(kv.second, 4800) << kv.first;
        EXPECT_LT(kv.second, 6100) << kv.first;
    }
}

TEST(RandomTest, RealsAreInTheHalfOpenUnitInterval) {
    Random r(3);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        const double x = r.real();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        sum += x;
    }
    // The mean of 20000 uniform draws has a standard error of about 0.002, so 0.02 leaves ample
    // room.
    EXPECT_NEAR(sum / 20000, 0.5, 0.02);
}

// The time zone and the clock mode are process-wide, so each test starts in UTC and ends with the
// real clock and UTC restored. tzset() must follow setenv() for the C library to pick up the new
// zone.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        Clock::useRealTime();
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(ClockTest, BrokenDownFields) {
    struct Case {
        double epoch;
        DateTime expected;
    };
    // Weekdays count from Sunday = 0 and yearDay from 0, so 31 December of the leap year 2024 is
    // day 365. The .75 in the third case is dropped, not rounded up.
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 4, 0}},
        {951782400, {2000, 2, 29, 0, 0, 0, 2, 59}},
        {1797966005.75, {2026, 12, 22, 19, 0, 5, 2, 355}},
        {1735689599, {2024, 12, 31, 23, 59, 59, 2, 365}},
        {1672574400, {2023, 1, 1, 12, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // With the zone set to UTC both conversions must agree. Weekday and yearDay are compared
        // on their own because the ISO text does not carry them.
        for (const DateTime& t : {Clock::toUtc(c.epoch), Clock::toLocal(c.epoch)}) {
            EXPECT_EQ(Clock::formatIso(t), Clock::formatIso(c.expected)) << c.epoch;
            EXPECT_EQ(t.weekday, c.expected.weekday) << c.epoch;
            EXPECT_EQ(t.yearDay, c.expected.yearDay) << c.epoch;
        }
    }
}

TEST_F(ClockTest, LocalTimeFollowsTheTimeZone) {
    // POSIX zone strings give the offset to add to local time to reach UTC, so east is negative.
    // 19:00:05 UTC becomes 02:00:05 on the next day, a Wednesday.
    setenv("TZ", "ICT-7", 1);  // seven hours east of UTC
    tzset();
    const DateTime local = Clock::toLocal(1797966005);
    EXPECT_EQ(Clock::formatIso(local), "2026-12-23T02:00:05");
    EXPECT_EQ(local.weekday, 3);
    EXPECT_EQ(Clock::formatIso(Clock::toUtc(1797966005)), "2026-12-22T19:00:05");
    double epoch = 0;
    ASSERT_TRUE(Clock::parseLocal("2026-12-23T02:00:05", &epoch));
    EXPECT_EQ(epoch, 1797966005);
}

TEST_F(ClockTest, FixedStartAdvancesOnlyWhenTold) {
    double start = 0;
    ASSERT_TRUE(Clock::parseLocal("2026-12-22T18:59:30", &start));
    Clock::setFixedStart(start);
    EXPECT_TRUE(Clock::isFixed());
    EXPECT_EQ(Clock::now(), start);
    EXPECT_EQ(Clock::now(), start);  // no drift between frames
    // 60 * 31 steps of 1/60 s make 31 s, taking 18:59:30 to 19:00:01. Near 1.8e9 a double resolves
    // only about 2.4e-7 s, so adding each step straight to the epoch would lose about 3e-5 s in
    // total and miss the 1e-6 tolerance.
    for (int i = 0; i < 60 * 31; ++i) Clock::advance(1.0 / 60.0);
    EXPECT_NEAR(Clock::now(), start + 31, 1e-6);
    EXPECT_EQ(Clock::formatIso(Clock::utcTime()), "2026-12-22T19:00:01");
    EXPECT_EQ(Clock::formatIso(Clock::localTime()), "2026-12-22T19:00:01");

    Clock::useRealTime();
    const double real = static_cast<double>(std::time(nullptr));
    EXPECT_NEAR(Clock::now(), real, 2.0);
    Clock::advance(1000);  // ignored by the real clock
    EXPECT_NEAR(Clock::now(), real, 2.0);
}

// The accepted form is exactly date, T and time to the second. The cases cover missing parts,
// month 13, a day that February lacks, hour 24, and extra characters at either end.
TEST_F(ClockTest, ParseLocalRejectsMalformedMoments) {
    for (const char* bad :
         {"", "2026-12-22", "2026-12-22T19:00", "2026-13-01T00:00:00", "2026-02-30T00:00:00",
          "2026-12-22T24:00:00", "2026-12-22T19:00:05Z", "x026-12-22T19:00:05"}) {
        double epoch = -1;
        EXPECT_FALSE(Clock::parseLocal(bad, &epoch)) << bad;
    }
}

TEST(DeviceTest, LanguageCodeKeepsTwoLowerCaseLetters) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Input that does not start with two letters falls back to "en", as with "1x" and the single
    // letter "e". Anything after the second letter, such as a region or script, is cut off.
    for (const Case& c : {Case{"vi", "vi"}, Case{"pt_BR", "pt"}, Case{"DE", "de"}, Case{"zh-Hans", "zh"},
                          Case{"C", "en"}, Case{"", "en"}, Case{"1x", "en"}, Case{"e", "en"}}) {
        Device::setLanguageCode(c.in);
        EXPECT_EQ(Device::getLanguageCode(), c.out) << c.in;
    }
    // The language is process-wide, so it is put back for the tests that follow.
    Device::setLanguageCode("en");
}

}  // namespace
}  // namespace engine
