#include "engine/net/PageBuffer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using engine::PageBuffer;

size_t pageSize() {
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// 0 when every page of [data, data + size) is mapped in this process,
// otherwise mincore's error (ENOMEM for a range that is not). pages holds a
// byte per page; it is made by the caller so that nothing is allocated here.
int mappingError(const char* data, size_t size, std::vector<unsigned char>& pages) {
    pages.resize((size + pageSize() - 1) / pageSize());
    return mincore(const_cast<char*>(data), size, pages.data()) == 0 ? 0 : errno;
}

TEST(PageBufferTest, WholeWritablePagesCoverTheRequestedSize) {
    const size_t page = pageSize();
    const struct {
        size_t requested;
        size_t expected;
    } cases[] = {
        {1, page}, {page - 1, page}, {page, page}, {page + 1, 2 * page}, {1024 * 1024, 1024 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        PageBuffer buffer(c.requested);
        ASSERT_NE(buffer.data(), nullptr);
        EXPECT_EQ(buffer.size(), c.expected);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % page, 0u);
        // Fresh pages read as zeros and take writes up to the last byte.
        EXPECT_EQ(buffer.data()[0], 0);
        EXPECT_EQ(buffer.data()[buffer.size() - 1], 0);
        buffer.data()[0] = 'a';
        buffer.data()[buffer.size() - 1] = 'z';
        EXPECT_EQ(buffer.data()[0], 'a');
        EXPECT_EQ(buffer.data()[buffer.size() - 1], 'z');
    }
}

TEST(PageBufferTest, NothingOrTooMuchGivesAnEmptyBuffer) {
    const size_t sizes[] = {0, std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() - 1};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        PageBuffer buffer(size);
        EXPECT_EQ(buffer.data(), nullptr);
        EXPECT_EQ(buffer.size(), 0u);
    }
}

TEST(PageBufferTest, PagesGoBackToTheSystemWithTheBuffer) {
    const size_t kSize = 1024 * 1024;
    std::vector<unsigned char> pages(kSize / pageSize() + 1);
    const char* data = nullptr;
    {
        PageBuffer buffer(kSize);
        ASSERT_NE(buffer.data(), nullptr);
        ASSERT_EQ(buffer.size(), kSize);
        for (size_t i = 0; i < buffer.size(); i += pageSize()) buffer.data()[i] = 1;
        data = buffer.data();
        ASSERT_EQ(mappingError(data, kSize, pages), 0);
    }
    // Unmapped, not kept by an allocator: the range is no longer part of the process.
    EXPECT_EQ(mappingError(data, kSize, pages), ENOMEM);
}

}  // namespace
