/*
 * Maps a nonzero request as private anonymous pages and unmaps the same rounded length on
 * destruction.
 */
#include "engine/net/PageBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

namespace engine {

PageBuffer::PageBuffer(size_t size) {
    if (size == 0) return;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
    if (size > static_cast<size_t>(-1) - pageSize) return;
    // With 4096-byte pages, 5000 gives 9095 / 4096 * 4096 = 8192; the check above keeps the sum
    // from wrapping.
    const size_t rounded = (size + pageSize - 1) / pageSize * pageSize;
    void* pages = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    data_ = static_cast<char*>(pages);
    size_ = rounded;
}

PageBuffer::~PageBuffer() {
    if (data_) munmap(data_, size_);
}

}  // namespace engine
