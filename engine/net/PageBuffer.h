// A buffer of whole anonymous pages, mapped for one use and handed back to
// the system when the buffer goes away. It is for large, short-lived transfer
// buffers on worker threads: a block that size taken from malloc there stays
// resident with the thread's allocator arena after it is freed (glibc gives
// an arena's free space back only above its trim threshold, which rises with
// the largest block freed in the process), so each worker would keep a
// buffer's worth of memory for the rest of the run.
#pragma once

#include <cstddef>

namespace engine {

class PageBuffer {
public:
    // size is rounded up to whole pages. The buffer is empty (null data, size
    // 0) when size is 0 or the system refuses the mapping.
    explicit PageBuffer(size_t size);
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace engine
