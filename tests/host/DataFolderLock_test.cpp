#include "host/DataFolderLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/GameTestEnv.h"

namespace host {
namespace {

TEST(DataFolderLockTest, OneHolderPerFolderUntilReleased) {
    gametest::ScratchDir data("lock");
    gametest::ScratchDir other("lock-other");
    DataFolderLock first;
    std::string error;
    ASSERT_TRUE(first.acquire(data.dir(), &error)) << error;
    EXPECT_TRUE(first.held());

    // A second holder of the same folder is refused at once, with the folder
    // named; another folder is free.
    DataFolderLock second;
    EXPECT_FALSE(second.acquire(data.dir(), &error));
    EXPECT_FALSE(second.held());
    EXPECT_NE(error.find(data.dir()), std::string::npos) << error;
    EXPECT_NE(error.find("another running instance"), std::string::npos) << error;
    DataFolderLock elsewhere;
    EXPECT_TRUE(elsewhere.acquire(other.dir(), &error)) << error;

    first.release();
    EXPECT_FALSE(first.held());
    {
        DataFolderLock scoped;
        EXPECT_TRUE(scoped.acquire(data.dir(), &error)) << error;
        EXPECT_FALSE(second.acquire(data.dir(), &error));
    }
    // The destructor released it.
    EXPECT_TRUE(second.acquire(data.dir(), &error)) << error;
}

TEST(DataFolderLockTest, FailsWithoutTheFolderOrOnALinkInPlaceOfTheLockFile) {
    gametest::ScratchDir data("lock-bad");
    DataFolderLock lock;
    std::string error;
    EXPECT_FALSE(lock.acquire(data.dir() + "/missing", &error));
    EXPECT_NE(error.find("cannot open the lock file"), std::string::npos) << error;

    // A link standing where the lock file goes is not followed (nothing is
    // made at its target).
    const std::string target = data.dir() + "/elsewhere";
    const std::string link = data.dir() + "/" + DataFolderLock::kFileName;
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(lock.acquire(data.dir(), &error));
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace host
