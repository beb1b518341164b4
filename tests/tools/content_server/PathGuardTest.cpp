/*
 * Tests the two checks that keep a requested path inside the served directory. isPlainRelativePath
 * judges the text alone, while resolveBelowRoot is also tried against real files and symbolic
 * links in a TempTree. The root goes through canonicalDirectory first, and the expected results
 * are built on what that returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "ContentServerTestSupport.h"
#include "tools/content_server/PathGuard.h"

namespace {

using rbtools::canonicalDirectory;
using rbtools::isPlainRelativePath;
using rbtools::resolveBelowRoot;

TEST(PathGuard, AcceptsOnlyPlainRelativeSegments) {
    struct Row {
        std::string path;
        bool ok;
    };
    // The last row passes its length, 9 + 1 + 4 = 14, so that the zero byte and the ".png" after
    // it stay in the string.
    const Row rows[] = {
        {"checkList.html", true},
        {"english/checkList.html", true},
        {"gequ/shiting/12r.mp3", true},
        {"a..b/c...d", true},
        {"", false},
        {"/etc/passwd", false},
        {"../secret", false},
        {"english/../../secret", false},
        {"english/..", false},
        {"./english/x", false},
        {"english//x", false},
        {"english/", false},
        {"english\\..\\secret", false},
        {std::string("english/x\0.png", 14), false},
    };
    for (const Row& row : rows) EXPECT_EQ(isPlainRelativePath(row.path), row.ok) << row.path;
}

TEST(PathGuard, ResolvesOnlyRegularFilesInsideTheRoot) {
    rbtest::TempTree tree;
    ASSERT_FALSE(tree.dir().empty());
    tree.write("root/english/checkList.html", "{}");
    tree.write("secret.txt", "TOP-SECRET");
    // A bare string comparison would take rootling for something below root.
    tree.write("rootling/x.txt", "sibling whose name extends the root's");
    tree.symlink("../secret.txt", "root/leak.txt");
    // Lets "up/secret.txt" leave the root without any ".." in the request.
    tree.symlink("..", "root/up");
    tree.symlink("../rootling", "root/sib");
    tree.symlink("english/checkList.html", "root/alias.html");
    const std::string root = canonicalDirectory(tree.path("root"));
    ASSERT_FALSE(root.empty());

    EXPECT_EQ(resolveBelowRoot(root, "english/checkList.html"), root + "/english/checkList.html");
    // A link that stays inside is allowed and yields its target's path.
    EXPECT_EQ(resolveBelowRoot(root, "alias.html"), root + "/english/checkList.html");
    for (const char* refused : {"leak.txt", "up/secret.txt", "sib/x.txt", "english", "missing.txt",
                                "../secret.txt", "../rootling/x.txt"}) {
        EXPECT_EQ(resolveBelowRoot(root, refused), "") << refused;
    }
    EXPECT_EQ(canonicalDirectory(tree.path("secret.txt")), "");
    EXPECT_EQ(canonicalDirectory(tree.path("nowhere")), "");
}

}  // namespace
