/*
 * Runs downloads against an HTTP server inside the test process and checks what lands on disk and
 * what the callbacks report. A test registers its paths, starts the server, sets the callbacks,
 * creates tasks and then pumps the main-thread queue, because callbacks are expected only from
 * inside that pump. Where several tasks run at once, an Events object sorts their reports by task
 * id so that each can be judged alone. Files go below a temporary directory that the fixture makes
 * for each test and removes afterwards.
 */
#include "engine/net/Downloader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/QueuePump.h"

namespace {

namespace fs = std::filesystem;
using engine::Downloader;
using engine::DownloaderHints;
using engine::DownloadTask;
using engine::MainThreadQueue;

// A file that cannot be opened reads as an empty string, just like an empty file, so the tests
// check listFiles as well.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a download can aim at the same name.
    std::ofstream(path, std::ios::binary) << text;
}

// Names of everything below dir, relative to it.
std::vector<std::string> listFiles(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code overload a directory that does not exist gives an end iterator, and so
    // an empty list, instead of an exception.
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Directories are skipped: folders made on the way to a target do not count as leftovers.
        if (!it->is_directory()) names.push_back(fs::relative(it->path(), dir).string());
    }
    // Directory iteration has no defined order, and the callers compare with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string patternBody(size_t size) {
    std::string body(size, '\0');
    // The fixed start value gives the same bytes on each run. The multiplication wraps modulo
    // 2^32, and the top byte is taken because the low bits of such a generator repeat after short
    // periods. Chunks that are lost, doubled or swapped therefore show up in a comparison.
    uint32_t x = 12345;
    for (auto& c : body) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return body;
}

// Everything the callbacks of one downloader reported, per task id.
struct Events {
    // bytes is what one report adds, total the sum so far and expected the full size of the body.
    struct Progress {
        int64_t bytes, total, expected;
    };
    struct Task {
        std::vector<Progress> progress;
        // Counters rather than flags, so that a second end for the same task is noticed.
        int successes = 0;
        int errors = 0;
        int errorCode = 0, errorInternal = 0;
        std::string errorStr;
        bool progressAfterEnd = false;
        // Starts true and is and-ed at each callback, so one wrong delivery is enough to leave it
        // false.
        bool allOnMainThreadInDrain = true;
        std::string identifier;
    };
    std::map<uint64_t, Task> tasks;
    // Ends of either kind, summed over all tasks; the tests pump until it reaches the number of
    // tasks they created.
    int ended = 0;

    // Call this on the main thread, whose id is taken here for later comparison. The callbacks
    // hold a pointer to this object, so it has to stay in place while they can still run.
    void attach(Downloader& d) {
        const auto mainThread = std::this_thread::get_id();
        // Both conditions are needed: a callback made directly from a call into the downloader
        // would also be on the main thread, but not inside a pump.
        auto where = [this, mainThread](Task& t) {
            t.allOnMainThreadInDrain &= rbtest::deliveredByPump() && std::this_thread::get_id() == mainThread;
        };
        d.onTaskProgress = [this, where](const DownloadTask& task, int64_t bytes, int64_t total,
                                         int64_t expected) {
            // The map entry is created by the first callback for an id, so tasks need no
            // registration. A task that never reported reads as zero successes and zero errors.
            Task& t = tasks[task.id];
            where(t);
            if (t.successes + t.errors > 0) t.progressAfterEnd = true;
            t.progress.push_back({bytes, total, expected});
        };
        d.onFileTaskSuccess = [this, where](const DownloadTask& task) {
            Task& t = tasks[task.id];
            where(t);
            t.identifier = task.identifier;
            ++t.successes;
            ++ended;
        };
        d.onTaskError = [this, where](const DownloadTask& task, int code, int internal,
                                      const std::string& text) {
            Task& t = tasks[task.id];
            where(t);
            t.identifier = task.identifier;
            ++t.errors;
            t.errorCode = code;
            t.errorInternal = internal;
            t.errorStr = text;
            ++ended;
        };
    }
};

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rb_downloader_XXXXXX";
        // mkdtemp writes the generated name into its argument, which is why tmpl is an array and
        // not a pointer to a literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Short limits keep the failing rows quick. A test that needs other values changes hints
        // before it builds its downloader.
        hints.transfer.connectTimeoutSeconds = 2;
        hints.transfer.lowSpeedTimeSeconds = 1;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
        // The downloaders are locals of the test body and are gone by now. A transfer still
        // counted here would run on into the next test, since the queue is shared.
        EXPECT_EQ(MainThreadQueue::getInstance()->transfersInFlight(), 0);
    }

    rbtest::LoopbackServer server;
    rbtest::RefusedPort refused;
    fs::path root;
    DownloaderHints hints;
};

TEST_F(DownloaderTest, CompleteFilesAppearUnderTheirNameAfterProgress) {
    // An odd size, so the body is not a whole number of even-sized chunks and a short tail has to
    // be handled.
    const std::string big = patternBody(3 * 1024 * 1024 + 17);
    server.serveBody("/big.bin", &big);
    server.serveRedirect("/moved.bin", "/big.bin");
    server.serveBody("/empty.bin", std::string());
    // The last bytes come soon after the first report, too few and too soon
    // for a report of their own while the transfer runs.
    server.servePieces("/pieces.bin", big.substr(0, 1010), 1000, std::chrono::milliseconds(20));
    ASSERT_TRUE(server.start());

    struct Row {
        const char* name;
        std::string path;
        size_t size;
        bool existingFile;  // something already stands under the final name
    };
    const std::vector<Row> rows = {
        {"plain", "/big.bin", big.size(), false},
        {"redirected", "/moved.bin", big.size(), true},
        {"empty", "/empty.bin", 0, false},
        {"pieces", "/pieces.bin", 1010, false},
    };

    Downloader downloader(hints);
    Events events;
    events.attach(downloader);
    std::vector<std::shared_ptr<const DownloadTask>> tasks;
    for (const Row& row : rows) {
        // Nothing has made the folder "deeper" except in the row with an existing file, so the
        // downloader has to create the missing parents itself.
        const fs::path target = root / row.name / "deeper" / "file.bin";
        if (row.existingFile) writeFile(target, "old contents");
        tasks.push_back(downloader.createDownloadFileTask(server.url(row.path), target.string(), row.name));
    }
    ASSERT_TRUE(rbtest::pumpUntil([&] { return events.ended == static_cast<int>(rows.size()); }));
    // Pumps on after the last end, so that a second end or a late progress report still in the
    // queue is recorded before the checks.
    rbtest::pumpFor(std::chrono::milliseconds(50));

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const Events::Task& t = events.tasks[tasks[i]->id];
        EXPECT_EQ(t.successes, 1);
        EXPECT_EQ(t.errors, 0) << t.errorStr;
        EXPECT_EQ(t.identifier, row.name);
        EXPECT_TRUE(t.allOnMainThreadInDrain);
        EXPECT_FALSE(t.progressAfterEnd);
        // Only the complete file is left: no temporary beside it.
        EXPECT_EQ(listFiles(root / row.name), std::vector<std::string>{"deeper/file.bin"});
        // Each expected body is a prefix of big: all of it, its first 1010 bytes, or nothing for
        // size 0.
        EXPECT_EQ(readFile(root / row.name / "deeper" / "file.bin"), big.substr(0, row.size));

        // With no bytes received there is nothing to report, and the checks below need at least
        // one report.
        if (row.size == 0) {
            EXPECT_TRUE(t.progress.empty());
            continue;
        }
        // The bound below is one report per 64 KiB plus two. The big file has 3145745 bytes, and
        // 3145745 / 65536 is 48, so it may have 50 reports; the 1010 bytes may have 2.
        ASSERT_FALSE(t.progress.empty());
        // Reports are coalesced, not one per chunk.
        EXPECT_LE(t.progress.size(), row.size / (64 * 1024) + 2);
        // Each report must add something and carry the exact running sum. If the pieces arrive as
        // 1000 and then 10 bytes, the totals are 1000 and 1010, and the last one has to equal the
        // full size.
        int64_t sum = 0, last = 0;
        for (const auto& p : t.progress) {
            EXPECT_GT(p.bytes, 0);
            sum += p.bytes;
            EXPECT_EQ(p.total, sum);
            EXPECT_GT(p.total, last);
            last = p.total;
            EXPECT_EQ(p.expected, static_cast<int64_t>(row.size));
        }
        EXPECT_EQ(last, static_cast<int64_t>(row.size));
    }
}

TEST_F(DownloaderTest, FailuresLeaveNoFileAndKeepWhatWasThere) {
    server.serveStatus("/missing.bin", 404);
    server.serveTruncated("/short.bin", 200000, 100000);
    server.serveStall("/stall.bin", 200000, 0);  // silent: libcurl averages the speed over seconds
    server.serveBody("/ok.bin", std::string("payload"));
    ASSERT_TRUE(server.start());
    // A plain file named blocker makes it impossible to create the folder blocker/sub.
    writeFile(root / "blocker", "a file where a directory is needed");
    // Here the final name is itself a directory, so a file cannot take its place.
    fs::create_directories(root / "dir-in-the-way" / "file.bin");

    struct Row {
        const char* name;
        std::string url;
        std::string target;  // below root; empty means the row's own folder
        int code;
        int internal;  // -1: any non-zero errno
        bool existingFile;
    };
    // With code -3, internal is libcurl's own result: 22 for an HTTP error status, 7 for a failed
    // connection, 6 for an unknown host, 18 for a partial body and 28 for a timeout. With code -1
    // it is an errno from the file system. The .invalid domain is reserved and does not resolve.
    const std::vector<Row> rows = {
        {"not found", server.url("/missing.bin"), "", -3, 22, false},
        {"not found over an old file", server.url("/missing.bin"), "", -3, 22, true},
        {"refused", refused.url("/ok.bin"), "", -3, 7, false},
        {"unresolvable", "http://no-such-host.invalid/ok.bin", "", -3, 6, false},
        {"cut short", server.url("/short.bin"), "", -3, 18, true},
        {"stalled", server.url("/stall.bin"), "", -3, 28, false},
        {"empty URL", "", "", -2, 0, false},
        {"parent is a file", server.url("/ok.bin"), "blocker/sub/file.bin", -1, -1, false},
        {"target is a directory", server.url("/ok.bin"), "dir-in-the-way/file.bin", -1, EISDIR, false},
    };

    Downloader downloader(hints);
    Events events;
    events.attach(downloader);
    std::vector<std::shared_ptr<const DownloadTask>> tasks;
    for (const Row& row : rows) {
        // A row without a target gets a folder named after itself, so its leftovers can be told
        // from those of the other rows.
        const fs::path target = row.target.empty() ? root / row.name / "file.bin" : root / row.target;
        if (row.existingFile) writeFile(target, "old contents");
        tasks.push_back(downloader.createDownloadFileTask(row.url, target.string()));
    }
    ASSERT_TRUE(rbtest::pumpUntil([&] { return events.ended == static_cast<int>(rows.size()); }));
    rbtest::pumpFor(std::chrono::milliseconds(50));

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const Events::Task& t = events.tasks[tasks[i]->id];
        EXPECT_EQ(t.successes, 0);
        EXPECT_EQ(t.errors, 1);
        EXPECT_EQ(t.errorCode, row.code);
        if (row.internal == -1) {
            EXPECT_NE(t.errorInternal, 0);
        } else {
            EXPECT_EQ(t.errorInternal, row.internal);
        }
        EXPECT_FALSE(t.errorStr.empty());
        EXPECT_TRUE(t.allOnMainThreadInDrain);
        EXPECT_FALSE(t.progressAfterEnd);
        // Rows with a target of their own are covered by the listings after the loop.
        if (row.target.empty()) {
            if (row.existingFile) {
                EXPECT_EQ(listFiles(root / row.name), std::vector<std::string>{"file.bin"});
                EXPECT_EQ(readFile(root / row.name / "file.bin"), "old contents");
            } else {
                // Also holds when the folder was never made, because listFiles then returns an
                // empty list.
                EXPECT_TRUE(listFiles(root / row.name).empty());
            }
        }
    }
    // The body that was cut short was reported as it arrived.
    const Events::Task& cut = events.tasks[tasks[4]->id];
    // Index 4 is the "cut short" row; a row inserted above it in the table shifts this number.
    ASSERT_FALSE(cut.progress.empty());
    EXPECT_EQ(cut.progress.back().total, 100000);
    EXPECT_EQ(cut.progress.back().expected, 200000);
    EXPECT_EQ(listFiles(root / "dir-in-the-way"), std::vector<std::string>{});
    // The whole tree at the end: the blocker and the two old files. A temporary left anywhere
    // below root would appear here.
    EXPECT_EQ(listFiles(root), (std::vector<std::string>{"blocker", "cut short/file.bin",
                                                         "not found over an old file/file.bin"}));
}

// Both transfers are under way together and aim at one name. Were they to write into the same
// temporary file, their bytes could mix; each must succeed by itself and leave one complete body.
TEST_F(DownloaderTest, SameTargetTwiceAtOnceEndsWithOneWholeFile) {
    const std::string body = patternBody(2 * 1024 * 1024);
    server.serveBody("/f.bin", &body);
    ASSERT_TRUE(server.start());
    Downloader downloader(hints);
    Events events;
    events.attach(downloader);
    const fs::path target = root / "f.bin";
    auto a = downloader.createDownloadFileTask(server.url("/f.bin"), target.string());
    auto b = downloader.createDownloadFileTask(server.url("/f.bin"), target.string());
    ASSERT_TRUE(rbtest::pumpUntil([&] { return events.ended == 2; }));
    EXPECT_EQ(events.tasks[a->id].successes, 1);
    EXPECT_EQ(events.tasks[b->id].successes, 1);
    EXPECT_NE(a->id, b->id);
    EXPECT_EQ(listFiles(root), std::vector<std::string>{"f.bin"});
    // Compared inside EXPECT_TRUE so that a failure does not print 2 MiB of binary data.
    EXPECT_TRUE(readFile(target) == body);
}

TEST_F(DownloaderTest, DestroyedWithTasksInFlightCallsNothingAndCleansUp) {
    hints.transfer.lowSpeedTimeSeconds = 60;  // only the destructor can end the stalled ones
    server.serveStall("/stall.bin", 1 << 20, 300000);
    ASSERT_TRUE(server.start());
    auto downloader = std::make_unique<Downloader>(hints);
    auto reports = std::make_shared<int>(0);
    int ends = 0;
    // The first report destroys the downloader, and with it this callback,
    // from inside the callback, which then still uses what it holds.
    downloader->onTaskProgress = [&downloader, reports](const DownloadTask&, int64_t, int64_t, int64_t) {
        downloader.reset();
        ++*reports;
    };
    downloader->onFileTaskSuccess = [&](const DownloadTask&) { ++ends; };
    downloader->onTaskError = [&](const DownloadTask&, int, int, const std::string&) { ++ends; };
    // With three tasks, reports of the other two may already be queued when the first one destroys
    // the downloader. The count of exactly 1 below shows that those are dropped.
    for (int i = 0; i < 3; ++i) {
        downloader->createDownloadFileTask(server.url("/stall.bin"),
                                           (root / ("f" + std::to_string(i))).string());
    }
    ASSERT_TRUE(rbtest::pumpUntil([&] { return !downloader; }));
    // Aborted transfers need a moment to wind down. The result is not tested here because TearDown
    // checks the same count.
    rbtest::pumpUntil([] { return MainThreadQueue::getInstance()->transfersInFlight() == 0; });
    rbtest::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(*reports, 1);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(listFiles(root).empty());

    // The same without any callback running first: destroyed while stalled.
    {
        Downloader quiet(hints);
        quiet.onTaskProgress = [reports](const DownloadTask&, int64_t, int64_t, int64_t) { ++*reports; };
        quiet.createDownloadFileTask(server.url("/stall.bin"), (root / "quiet").string());
        // Sleeping instead of pumping leaves any report undelivered in the queue when quiet is
        // destroyed at the end of this block.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // A report that outlived its downloader would run now and raise the count above the 1 left
    // from the first part.
    rbtest::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(*reports, 1);
    EXPECT_TRUE(listFiles(root).empty());
}

}  // namespace
