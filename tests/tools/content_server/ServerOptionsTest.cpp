/*
 * Tests the server's option parsing inside the test process and then the built program as a child
 * process. The parser tests compare the filled fields and the messages for refused input. The
 * program tests start the server through ServerProcess, and the serving test takes the address
 * from its first output line and fetches from it with curlGet. One key serves as the signing key
 * and as the text that must not turn up in messages or logs. The child's collected error output
 * can be checked only after stop() or wait().
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ContentServerTestSupport.h"
#include "tools/content_server/ContentSignature.h"
#include "tools/content_server/ServerOptions.h"

// POSIX leaves this declaration to the program; ServerProcess copies the parent's environment from
// it.
extern char** environ;

namespace {

using rbtools::FaultPlan;
using rbtools::parseFaultPlan;
using rbtools::parseServerOptions;
using rbtools::ServerOptions;

const std::string kSecretKey = "qwertyuiopasdfghjklzxcvbnmqwerty";

TEST(FaultPlanParse, ReadsEveryOptionAndRefusesNonsense) {
    struct Row {
        std::string text;
        std::string path;
        int failTimes, failStatus;
        double stall;
        bool head;
        long long cut;
        int times;
    };
    // Options left out keep their defaults: status 500, and -1 for cut and times. That makes cut=0
    // a value of its own. The second row shows that a path may itself contain a colon:
    // "a:b.txt:fail=1" splits into "a:b.txt" and "fail=1".
    const Row rows[] = {
        {"gequ/1.mp3:fail=3", "gequ/1.mp3", 3, 500, 0, false, -1, -1},
        {"a:b.txt:fail=1,status=503", "a:b.txt", 1, 503, 0, false, -1, -1},
        {"x:stall=1.5", "x", 0, 500, 1.5, false, -1, -1},
        {"x:stallhead=2,times=1", "x", 0, 500, 2, true, -1, 1},
        {"x:cut=0", "x", 0, 500, 0, false, 0, -1},
        {"*:fail=2,cut=1000,times=3", "*", 2, 500, 0, false, 1000, 3},
        {"/time:fail=1", "/time", 1, 500, 0, false, -1, -1},
    };
    for (const Row& row : rows) {
        std::string path, error;
        FaultPlan plan;
        ASSERT_TRUE(parseFaultPlan(row.text, &path, &plan, &error)) << row.text << ": " << error;
        EXPECT_EQ(path, row.path) << row.text;
        EXPECT_EQ(plan.failTimes, row.failTimes) << row.text;
        EXPECT_EQ(plan.failStatus, row.failStatus) << row.text;
        EXPECT_DOUBLE_EQ(plan.stallSeconds, row.stall) << row.text;
        EXPECT_EQ(plan.stallBeforeHeaders, row.head) << row.text;
        EXPECT_EQ(plan.cutBytes, row.cut) << row.text;
        EXPECT_EQ(plan.times, row.times) << row.text;
    }
    // status and times only modify a fault, so neither is accepted alone. The failure status is
    // refused at 200 and at 600, and the two kinds of stall exclude each other.
    for (const char* text : {"x", "x:", ":fail=1", "x:fail=0", "x:fail=-1", "x:fail=1,status=200",
                             "x:fail=1,status=600", "x:stall=0", "x:stall=-1", "x:stall=1e3",
                             "x:stall=1,stallhead=1", "x:explode=1", "x:status=503", "x:times=2", "x:cut="}) {
        // The preset value shows that a refused text leaves the caller's path alone.
        std::string path = "untouched", error;
        FaultPlan plan;
        EXPECT_FALSE(parseFaultPlan(text, &path, &plan, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(path, "untouched") << text;
    }
}

// The time zone is pinned to UTC so that the clock text 2026-12-22T11:00:00 means epoch 1797937200
// on every machine, even when it is read as local time.
TEST(ServerOptionsParse, ReadsTheCommandLine) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::map<std::string, std::string> vars = {{"RHYMBLAST2_CDN_KEY", kSecretKey}, {"OTHER_KEY", "otherkey"}};
    // Stands in for the environment, giving an empty string for a name that is not set.
    auto env = [&vars](const std::string& name) {
        auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    };
    ServerOptions o;
    std::string error;
    ASSERT_TRUE(parseServerOptions({"--root",
                                    "content",
                                    "--port",
                                    "8088",
                                    "--prefix=/rb2/",
                                    "--window-minutes",
                                    "5",
                                    "--clock",
                                    "2026-12-22T11:00:00",
                                    "--frozen-clock",
                                    "--page-key",
                                    "",
                                    "--fault",
                                    "gequ/1.mp3:fail=2",
                                    "--fault",
                                    "/time:stall=3",
                                    "--admin",
                                    "--verbose",
                                    "--time-path",
                                    "/t"},
                                   env, &o, &error))
        << error;
    EXPECT_EQ(o.config.root, "content");
    EXPECT_EQ(o.port, 8088);
    EXPECT_EQ(o.config.prefix, "/rb2/");
    EXPECT_EQ(o.config.timePath, "/t");
    EXPECT_EQ(o.config.windowMinutes, 5);
    ASSERT_TRUE(o.clockEpoch.has_value());
    EXPECT_EQ(*o.clockEpoch, 1797937200);
    EXPECT_TRUE(o.frozenClock);
    // An empty page key that was given differs from one that was not: the optional is set here and
    // unset in the key rows below.
    ASSERT_TRUE(o.pageKey.has_value());
    EXPECT_EQ(*o.pageKey, "");
    EXPECT_EQ(o.key, kSecretKey);
    ASSERT_EQ(o.faults.size(), 2u);
    EXPECT_EQ(o.faults[1].first, "/time");
    EXPECT_TRUE(o.config.admin);
    EXPECT_TRUE(o.verbose);

    struct KeyRow {
        std::vector<std::string> args;
        std::string key;
    };
    // An explicit --key wins over --key-env, which in turn replaces the default variable
    // RHYMBLAST2_CDN_KEY.
    const KeyRow keyRows[] = {
        {{"--root", "d"}, kSecretKey},
        {{"--root", "d", "--key-env", "OTHER_KEY"}, "otherkey"},
        {{"--root", "d", "--key", "direct", "--key-env", "OTHER_KEY"}, "direct"},
    };
    // The same options object is reused on purpose: the page key, the clock and the 5 minute
    // window from the first call must be gone, so each parse has to start from the defaults.
    for (const KeyRow& row : keyRows) {
        ASSERT_TRUE(parseServerOptions(row.args, env, &o, &error)) << error;
        EXPECT_EQ(o.key, row.key);
        EXPECT_FALSE(o.pageKey.has_value());
        EXPECT_FALSE(o.clockEpoch.has_value());
        EXPECT_EQ(o.config.windowMinutes, 30);
    }
    // A plain number is taken as epoch seconds, and the odd 59 seconds are kept.
    ASSERT_TRUE(parseServerOptions({"--root", "d", "--clock", "1797937259"}, env, &o, &error)) << error;
    EXPECT_EQ(*o.clockEpoch, 1797937259);
    EXPECT_FALSE(o.frozenClock);

    struct BadRow {
        std::vector<std::string> args;
        std::string message;
    };
    // The row with an empty --key fails although RHYMBLAST2_CDN_KEY is set, so an explicit empty
    // key does not fall back to the environment. February 30 checks that a date must exist and not
    // just have the right shape.
    const BadRow badRows[] = {
        {{}, "--root"},
        {{"--port", "80"}, "--root"},
        {{"--root", "d", "--key-env", "UNSET_VAR"}, "UNSET_VAR"},
        {{"--root", "d", "--key", ""}, "no signing key"},
        {{"--root", "d", "--port", "70000"}, "--port"},
        {{"--root", "d", "--port"}, "needs a value"},
        {{"--root", "d", "--window-minutes", "-3"}, "--window-minutes"},
        {{"--root", "d", "--clock", "2026-02-30T00:00:00"}, "--clock"},
        {{"--root", "d", "--clock", "soon"}, "--clock"},
        {{"--root", "d", "--frozen-clock"}, "--frozen-clock needs --clock"},
        {{"--root", "d", "--admin=yes"}, "takes no value"},
        {{"--root", "d", "--fault", "x:boom=1"}, "boom"},
        {{"--root", "d", "--keys", kSecretKey}, "unknown option"},
    };
    for (const BadRow& row : badRows) {
        // Cleared so that a message from the row before cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(parseServerOptions(row.args, env, &o, &error)) << row.message;
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
        // Matters most for the last row, where the key follows a misspelled option and must not be
        // echoed in the message.
        EXPECT_EQ(error.find(kSecretKey), std::string::npos) << error;
    }
}

// rb_content_server run as a person would: the key from the environment, a
// free port announced on one line, requests logged, stopped by SIGTERM.
class ServerProcess {
public:
    // When a pipe cannot be made or the spawn fails, pid_ stays or becomes -1 and running() is
    // false, so tests assert running() first. args is taken by value because argv needs writable
    // strings that live until the spawn.
    explicit ServerProcess(std::vector<std::string> args) {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child, in the order added: its standard output and error become
        // the pipes' write ends, then it closes its copies of the read ends.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        args.insert(args.begin(), RB_CONTENT_SERVER_EXE);
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change from here on.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStrings = {"RHYMBLAST2_CDN_KEY=" + kSecretKey, "TZ=UTC"};
        for (char** e = environ; *e; ++e) {
            // 19 is the length of "RHYMBLAST2_CDN_KEY=". An inherited value is left out so that
            // the child sees only the test's key.
            if (std::string(*e).compare(0, 19, "RHYMBLAST2_CDN_KEY=") != 0) envStrings.push_back(*e);
        }
        std::vector<char*> envp;
        // Collected only once envStrings is complete, since growing it could move the strings.
        for (std::string& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        // posix_spawn returns an error number and not -1, hence the comparison with 0.
        if (posix_spawn(&pid_, RB_CONTENT_SERVER_EXE, &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    // Ends a child that was never waited for, for example after a failed ASSERT. The check on pid_
    // is vital: kill with -1 would signal every process the user may signal.
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }

    // The first line of standard output.
    std::string firstLine() {
        // Reads byte by byte so that nothing after the newline is taken from the pipe; the rest is
        // left for drain(). The loop also ends at end of file or after 4096 characters.
        std::string line;
        char c;
        while (line.size() < 4096 && ::read(out_, &c, 1) == 1 && c != '\n') line.push_back(c);
        // Kept so that allStdout() later holds the whole output, this line included.
        stdout_ += line + "\n";
        return line;
    }

    // Stops the process with a signal; its exit status (-1 when it did not exit).
    int stop(int signal) {
        ::kill(pid_, signal);
        // Goes through wait(), so the output is collected here too.
        return wait();
    }
    // Also used directly for a child that ends by itself. Gives -1 when a signal killed the
    // process, as there is no exit status then.
    int wait() {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, 0);
        // The process is reaped and its number may be reused, so the destructor must no longer
        // signal it.
        pid_ = -1;
        stdout_ += drain(out_);
        stderr_ = drain(err_);
        return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // True from a successful spawn until wait() returns, even if the child has already exited in
    // the meantime.
    bool running() const { return pid_ > 0; }
    const std::string& allStdout() const { return stdout_; }
    const std::string& allStderr() const { return stderr_; }

private:
    // Reads to end of file, which comes when no write end is open any more: the constructor closed
    // the parent's, and the child's go when it exits.
    static std::string drain(int fd) {
        std::string all;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof(buf))) > 0) all.append(buf, static_cast<size_t>(n));
        return all;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string stdout_, stderr_;
};

TEST(ContentServerProgram, ServesAContentDirectoryAndNeverShowsTheKey) {
    rbtest::TempTree tree;
    tree.write("content/english/checkList.html", "{\"versionCode\":1}");
    // Port 0 lets the system pick a free port. The frozen clock keeps the server at epoch
    // 1797937200, the time the URLs below are signed for.
    ServerProcess process({"--root", tree.path("content"), "--port", "0", "--prefix", "rb2", "--clock",
                           "2026-12-22T11:00:00", "--frozen-clock", "--verbose", "--fault",
                           "english/checkList.html:fail=1,status=503"});
    ASSERT_TRUE(process.running());
    const std::string line = process.firstLine();
    std::smatch m;
    // Group 1 is the base URL with its closing slash and group 2 the port alone. The prefix was
    // given as "rb2" and must be announced as /rb2/.
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(listening on (http://127\.0\.0\.1:(\d+)/rb2/))")))
        << line;
    const std::string base = m[1];

    const std::string signedUrl =
        base + rbtools::signedContentPath(kSecretKey, 1797937200, "english/checkList.html");
    // The fault plan has fail=1, so the first signed request gets 503 and the same URL then gets
    // 200.
    EXPECT_EQ(rbtest::curlGet(signedUrl).status, 503);
    const rbtest::CurlAnswer a = rbtest::curlGet(signedUrl);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "{\"versionCode\":1}");
    // The path and time are right and only the key differs, so the refusal is down to the
    // signature.
    EXPECT_EQ(
        rbtest::curlGet(base + rbtools::signedContentPath("wrong", 1797937200, "english/checkList.html"))
            .status,
        403);
    // The time path lies outside the prefix and needs no signature; it answers in milliseconds,
    // 1797937200 * 1000.
    EXPECT_EQ(rbtest::curlGet("http://127.0.0.1:" + std::string(m[2]) + "/time").body,
              "{\"data\":{\"t\":\"1797937200000\"}}");

    // Must come before the logs are read, as wait() fills them. Status 0 shows that SIGTERM leads
    // to a normal exit and does not kill the process.
    EXPECT_EQ(process.stop(SIGTERM), 0);
    const std::string& log = process.allStderr();
    EXPECT_NE(log.find("-> 503 fault fail"), std::string::npos) << log;
    EXPECT_NE(log.find("-> 403"), std::string::npos) << log;
    EXPECT_EQ(log.find(kSecretKey), std::string::npos);
    EXPECT_EQ(process.allStdout().find(kSecretKey), std::string::npos);
}

TEST(ContentServerProgram, ExitsWithAMessageOnBadOptions) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // A bad command line exits with 2, while options that parse but name an unusable root exit
    // with 1.
    const Row rows[] = {
        {{"--port", "0"}, 2, "--root"},
        {{"--root", "/nonexistent-dir-of-rb", "--port", "0"}, 1, "not a directory"},
        {{"--root", ".", "--bogus"}, 2, "unknown option"},
    };
    for (const Row& row : rows) {
        ServerProcess process(row.args);
        ASSERT_TRUE(process.running());
        // No signal is sent, so the program has to end by itself.
        EXPECT_EQ(process.wait(), row.status) << row.message;
        EXPECT_NE(process.allStderr().find(row.message), std::string::npos) << process.allStderr();
        EXPECT_EQ(process.allStderr().find(kSecretKey), std::string::npos);
    }
}

}  // namespace
