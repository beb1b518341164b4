// --help answers with every option of the command line (as the driver
// documentation lists them), whatever else is on the line; the window's
// frame delay reads only whole milliseconds in range.
#include "host/HostOptions.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/HostWindow.h"

namespace host {
namespace {

// The options the command-line table of docs/driver.md names.
std::set<std::string> documentedOptions() {
    // RB_SOURCE_DIR is set at build time, so the file is read from the source tree whatever the
    // working directory is.
    std::ifstream in(std::string(RB_SOURCE_DIR) + "/docs/driver.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const size_t from = doc.find("## Command line");
    // Searching from one past the heading finds the next section's heading. If there is none, the
    // huge length makes substr run to the end of the text; if "## Command line" itself is missing,
    // substr throws and the test fails.
    const size_t to = doc.find("\n## ", from + 1);
    const std::string table = doc.substr(from, to - from);
    std::set<std::string> names;
    // The backtick must stand right before the two dashes, and the name ends at the first
    // character that is not a small letter or a dash, so an argument written after the option is
    // left out.
    const std::regex option("`(--[a-z-]+)");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), option); it != std::sregex_iterator();
         ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

TEST(HostOptionsTest, HelpListsEveryDocumentedOptionAndWinsOverTheRest) {
    const std::set<std::string> documented = documentedOptions();
    // Without a least count, a table whose layout no longer matched the pattern would give an
    // empty set and the loop below would pass without checking anything.
    ASSERT_GE(documented.size(), 15u);
    const std::string usage = hostUsage();
    for (const std::string& name : documented) EXPECT_NE(usage.find(name), std::string::npos) << name;

    struct Case {
        std::vector<std::string> args;
        bool parsed;
        bool help;
    };
    for (const Case& c : std::vector<Case>{
             {{"--help"}, true, true},
             {{"-h"}, true, true},
             {{"--headless", "--help", "--bogus"}, true, true},  // nothing after --help counts
             {{"--frame", "12", "--help"}, false, false},        // a malformed option before it does
             {{"--headless"}, true, false},
         }) {
        // Fresh options for each case keep a help flag set by one from showing up in the next.
        HostOptions options;
        std::string error;
        EXPECT_EQ(parseHostOptions(c.args, &options, &error), c.parsed) << c.args.front();
        if (c.parsed) {
            EXPECT_EQ(options.help, c.help) << c.args.front();
        }
    }
}

TEST(HostOptionsTest, TheFrameDelayIsWholeMillisecondsInRange) {
    struct Case {
        const char* value;  // null: unset
        bool ok;
        double seconds;
    };
    // Unset and empty both mean no delay. Milliseconds become seconds, so 40 gives 0.040, and the
    // top of the range, 10000, is itself accepted.
    for (const Case& c : std::vector<Case>{{nullptr, true, 0},
                                           {"", true, 0},
                                           {"40", true, 0.040},
                                           {"0", true, 0},
                                           {"10000", true, 10},
                                           {"10001", false, 0},
                                           {"-5", false, 0},
                                           {"40ms", false, 0},
                                           {"4.5", false, 0},
                                           {"99999999999999999999", false, 0}}) {
        if (c.value) {
            setenv(HostWindow::kFrameDelayVariable, c.value, 1);
        } else {
            unsetenv(HostWindow::kFrameDelayVariable);
        }
        // No case expects -1, so even a delay of 0 has to be written by the call to pass.
        double seconds = -1;
        std::string error;
        EXPECT_EQ(HostWindow::frameDelayFromEnvironment(&seconds, &error), c.ok)
            << (c.value ? c.value : "unset");
        if (c.ok) {
            EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.value;
        } else {
            // The message has to name the variable, so that a user can tell which setting was
            // refused.
            EXPECT_NE(error.find(HostWindow::kFrameDelayVariable), std::string::npos) << error;
        }
    }
    // The environment belongs to the whole process, so the last bad value would otherwise reach
    // later tests that read it.
    unsetenv(HostWindow::kFrameDelayVariable);
}

}  // namespace
}  // namespace host
