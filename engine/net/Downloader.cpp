#include "engine/net/Downloader.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/net/CurlEasy.h"
#include "engine/net/MainThreadQueue.h"
#include "engine/net/PageBuffer.h"

namespace engine {
namespace {

// libcurl's receive buffer comes from malloc on the worker, so it stays
// resident with the worker's allocator arena between downloads: it is kept
// small (larger ones bring little once the file buffer is large). The file
// buffer is mapped for each download and handed back at its end.
constexpr long kCurlBufferSize = 64 * 1024;
constexpr size_t kFileBufferSize = 1024 * 1024;
// While bytes arrive, a progress report is queued when none is waiting and
// this much arrived or this long passed since the previous one.
constexpr int64_t kProgressBytes = 64 * 1024;
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

std::atomic<uint64_t> nextTaskId{1};

std::string errnoText(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

struct Downloader::Job {
    std::shared_ptr<const DownloadTask> task;

    // Worker to main thread.
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> expected{0};
    std::atomic<bool> progressQueued{false};

    // Worker only.
    std::shared_ptr<Job> self;  // for posting from the write callback
    Downloader* owner = nullptr;
    CURL* curl = nullptr;
    FILE* file = nullptr;
    int writeErrno = 0;
    bool expectedKnown = false;
    int64_t reportedAt = 0;
    std::chrono::steady_clock::time_point reportedTime;

    // Written by the worker before the end is posted.
    bool succeeded = false;
    int errorCode = 0;
    int errorCodeInternal = 0;
    std::string errorStr;

    // Main thread only.
    int64_t delivered = 0;

    void fail(int code, int internal, std::string text) {
        succeeded = false;
        errorCode = code;
        errorCodeInternal = internal;
        errorStr = std::move(text);
    }
};

Downloader::Downloader(const DownloaderHints& hints)
    : hints_(hints), alive_(std::make_shared<Alive>()), pool_(hints.maxConcurrentTasks) {
    // The queue must outlive every downloader, including static ones.
    MainThreadQueue::getInstance();
}

Downloader::~Downloader() {
    alive_->alive = false;
    aborting_.store(true);
    // pool_ goes first among the members: it waits for every worker, whose
    // transfers stop at the next abort check and remove their temporary files.
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& url,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier) {
    auto task = std::make_shared<DownloadTask>();
    task->id = nextTaskId.fetch_add(1);
    task->requestURL = url;
    task->storagePath = storagePath;
    task->identifier = identifier;
    auto job = std::make_shared<Job>();
    job->task = task;
    job->owner = this;
    MainThreadQueue::getInstance()->beginTransfer();
    pool_.submit([this, job] { run(job); });
    return task;
}

size_t Downloader::onWrite(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    const size_t bytes = size * count;
    if (std::fwrite(data, 1, bytes, job.file) != bytes) {
        job.writeErrno = errno != 0 ? errno : EIO;
        return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    if (!job.expectedKnown) {
        curl_off_t length = -1;
        curl_easy_getinfo(job.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        job.expected.store(length > 0 ? static_cast<int64_t>(length) : 0);
        job.expectedKnown = true;
    }
    job.received.fetch_add(static_cast<int64_t>(bytes));
    job.owner->postProgress(job.self, false);
    return bytes;
}

void Downloader::postProgress(const std::shared_ptr<Job>& job, bool force) {
    const int64_t received = job->received.load();
    if (received == job->reportedAt) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && received - job->reportedAt < kProgressBytes &&
        now - job->reportedTime < kProgressInterval) {
        return;
    }
    if (job->progressQueued.exchange(true)) return;  // the waiting report will read the new totals
    job->reportedAt = received;
    job->reportedTime = now;
    MainThreadQueue::getInstance()->post([this, alive = alive_, job] {
        if (alive->alive) deliverProgress(job);
    });
}

void Downloader::deliverProgress(const std::shared_ptr<Job>& job) {
    // Cleared before reading, so bytes counted after this read queue a new report.
    job->progressQueued.store(false);
    const int64_t total = job->received.load();
    if (total <= job->delivered) return;
    const int64_t delta = total - job->delivered;
    job->delivered = total;
    auto callback = onTaskProgress;  // the callback may destroy this downloader
    if (callback) callback(*job->task, delta, total, job->expected.load());
}

void Downloader::deliverEnd(const std::shared_ptr<Job>& job) {
    if (job->succeeded) {
        auto callback = onFileTaskSuccess;
        if (callback) callback(*job->task);
    } else {
        auto callback = onTaskError;
        if (callback) callback(*job->task, job->errorCode, job->errorCodeInternal, job->errorStr);
    }
}

void Downloader::run(const std::shared_ptr<Job>& job) {
    auto* queue = MainThreadQueue::getInstance();
    if (aborting_.load()) {
        queue->endTransfer();
        return;
    }
    const DownloadTask& task = *job->task;
    if (task.requestURL.empty() || task.storagePath.empty()) {
        job->fail(kErrorInvalid, 0, task.requestURL.empty() ? "empty URL" : "empty storage path");
    } else {
        job->self = job;
        transfer(*job);
        job->self.reset();
    }
    if (aborting_.load()) {
        queue->endTransfer();  // nothing is delivered any more
        return;
    }
    postProgress(job, true);
    queue->post([this, alive = alive_, job] {
        MainThreadQueue::getInstance()->endTransfer();
        if (alive->alive) deliverEnd(job);
    });
}

void Downloader::transfer(Job& job) {
    const std::string& path = job.task->storagePath;

    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            job.fail(kErrorFile, ec.value(),
                     "cannot create directory " + parent.string() + ": " + ec.message());
            return;
        }
    }

    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".XXXXXX.tmp";
    name.insert(name.end(), suffix, suffix + sizeof(suffix));  // with the terminating zero
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) {
        const int error = errno;
        job.fail(kErrorFile, error, errnoText("cannot create a temporary file for", path, error));
        return;
    }
    const std::string tempPath(name.data());
    fchmod(fd, 0644);
    job.file = fdopen(fd, "wb");
    if (!job.file) {
        const int error = errno;
        close(fd);
        unlink(tempPath.c_str());
        job.fail(kErrorFile, error, errnoText("cannot open", tempPath, error));
        return;
    }
    // The file buffer saves most of the write calls; it lives in pages of its
    // own, so it leaves nothing resident behind once the download ends.
    PageBuffer fileBuffer(kFileBufferSize);
    if (fileBuffer.size() > 0) std::setvbuf(job.file, fileBuffer.data(), _IOFBF, fileBuffer.size());

    CURLcode code;
    {
        CurlEasy easy(hints_.transfer, &aborting_);
        job.curl = easy.get();
        if (job.curl) {
            curl_easy_setopt(job.curl, CURLOPT_URL, job.task->requestURL.c_str());
            curl_easy_setopt(job.curl, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(job.curl, CURLOPT_BUFFERSIZE, kCurlBufferSize);
            curl_easy_setopt(job.curl, CURLOPT_WRITEFUNCTION, &Downloader::onWrite);
            curl_easy_setopt(job.curl, CURLOPT_WRITEDATA, &job);
        }
        code = easy.perform();
        if (code == CURLE_OK) {
            job.succeeded = true;
        } else if (code == CURLE_WRITE_ERROR && job.writeErrno != 0) {
            job.fail(kErrorFile, job.writeErrno, errnoText("cannot write", tempPath, job.writeErrno));
        } else {
            job.fail(kErrorTransfer, static_cast<int>(code), easy.errorText(code));
        }
        job.curl = nullptr;
    }

    // Everything is written and closed before the rename, so the final name
    // never shows a partial file to this or a later process. There is no
    // fsync: like the settings store, a download survives a killed process,
    // not a power loss (syncing would cost more than the transfer itself).
    if (job.succeeded && std::fflush(job.file) != 0) {
        const int error = errno;
        job.fail(kErrorFile, error, errnoText("cannot write", tempPath, error));
    }
    if (std::fclose(job.file) != 0 && job.succeeded) {
        const int error = errno;
        job.fail(kErrorFile, error, errnoText("cannot write", tempPath, error));
    }
    job.file = nullptr;
    if (job.succeeded && !aborting_.load() && std::rename(tempPath.c_str(), path.c_str()) != 0) {
        const int error = errno;
        job.fail(kErrorFile, error, errnoText("cannot rename the download to", path, error));
    }
    if (!job.succeeded || aborting_.load()) unlink(tempPath.c_str());
}

}  // namespace engine
