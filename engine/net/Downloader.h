// Downloads files to disk on worker threads and reports on the main thread.
//
// A task streams the body into a temporary file beside its storage path
// ("<storagePath>.XXXXXX.tmp", unique per task; missing parent directories
// are created) and renames it onto the storage path only once the whole body
// has arrived and been written out. So no partial file ever stands under the
// final name, a failed task leaves no file of its own behind, and a file
// already at the storage path survives a failed download untouched. (The file
// is not synced to disk: this holds against a killed process, not against a
// power loss.) Two tasks for the same path each use their own temporary file;
// the last to finish stands.
//
// Callbacks run on the main thread, from MainThreadQueue::drain():
// - onTaskProgress(task, bytesReceived, totalBytesReceived, totalBytesExpected):
//   bytesReceived is what arrived since the previous report, totalBytesExpected
//   the announced length (0 when the server sent none). Reports are coalesced
//   (at most one waits in the queue per task, and one is queued only after
//   64 KiB or 50 ms more); when any bytes arrived, the last report, with the
//   final totals, comes before the task's success or error.
// - onFileTaskSuccess(task): the file stands complete under its storage path.
// - onTaskError(task, errorCode, errorCodeInternal, errorStr), errorCode one of
//   kErrorFile       (-1): the temporary file could not be made or written, or
//                          the rename failed; internal code = errno.
//   kErrorInvalid    (-2): empty URL or storage path; internal code 0.
//   kErrorTransfer   (-3): the transfer failed inside libcurl; internal code =
//                          the CURLcode (6 unresolvable host, 7 connection
//                          refused, 18 body cut short, 22 HTTP error status,
//                          28 stalled or connect timeout, ...).
// Exactly one of success and error ends every task, unless the downloader is
// destroyed first: the destructor aborts the transfers still running, waits
// for the workers (libcurl notices an abort within about a second) and
// removes their temporary files; no callback runs after it. Each task counts as a transfer in flight
// (MainThreadQueue) until its end is delivered.
//
// A Downloader is created, used and destroyed on the main thread; it may be
// destroyed from inside one of its own callbacks.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/DownloadTask.h"
#include "engine/net/TransferOptions.h"
#include "engine/net/WorkerPool.h"

namespace engine {

struct DownloaderHints {
    size_t maxConcurrentTasks = 4;
    TransferOptions transfer;  // connect timeout 10 s, stall 1 byte/s over 15 s
};

class Downloader {
public:
    static constexpr int kErrorFile = -1;
    static constexpr int kErrorInvalid = -2;
    static constexpr int kErrorTransfer = -3;

    Downloader() : Downloader(DownloaderHints()) {}
    explicit Downloader(const DownloaderHints& hints);
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Queues the download of url into storagePath. Never null; bad arguments
    // end in onTaskError.
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& url,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");

    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorStr)>
        onTaskError;

private:
    struct Job;
    struct Alive {
        bool alive = true;  // main thread only
    };

    static size_t onWrite(char* data, size_t size, size_t count, void* user);

    void run(const std::shared_ptr<Job>& job);
    void transfer(Job& job);
    void postProgress(const std::shared_ptr<Job>& job, bool force);
    void deliverProgress(const std::shared_ptr<Job>& job);
    void deliverEnd(const std::shared_ptr<Job>& job);

    const DownloaderHints hints_;
    std::shared_ptr<Alive> alive_;
    std::atomic<bool> aborting_{false};
    WorkerPool pool_;  // last: joined before the members above go away
};

}  // namespace engine
