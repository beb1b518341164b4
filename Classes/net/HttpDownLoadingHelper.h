// The downloader of song music and previews. It signs the URL of a file
// below the content server's "gequ/" folder (previews, the names with an
// "r", below "gequ/shiting/") with the page key, stores the file as
// "mp3/<name>" in the writable directory, keeps the preview bookkeeping of
// GameData up to date, and reports the progress and the end of the current
// file (the one requested last) to the callbacks a screen registered.
//
// When the current file fails the first time, the time-stamp service is
// asked for the time (the device clock may be wrong) and the file is
// fetched once more, signed with that time. So each request gets at most
// two attempts; a second failure, or a failed time query, reaches the status
// callback:
//   (-666, -666)  the current file arrived and can be read
//   (40, 0)       the time query got no answer
//   (40, 4)       the time query failed
//   (41, 7)       the time answer held no usable time
//   other pairs   the downloader's error code and internal code
// Files other than the current one still finish, update the preview
// bookkeeping and post "onShiTingAc", but reach no callback.
//
// A file counts as the current one when the last component of its path is
// exactly the current name ("3.mp3" is not "123.mp3").
//
// The instance lives for the process; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class Downloader;
class HttpResponse;
struct DownloadTask;
}  // namespace engine

class HttpDownLoadingHelper : public engine::Ref {
public:
    using ProgressCallback = std::function<void(float percent)>;
    using StatusCallback = std::function<void(int32_t first, int32_t second)>;

    static constexpr int32_t kDownloaded = -666;
    static constexpr int32_t kTimeQueryFailed = 40;
    static constexpr int32_t kTimeNoAnswer = 0;
    static constexpr int32_t kTimeBadResponse = 4;
    static constexpr int32_t kTimeUnusable = 41;
    static constexpr int32_t kTimeUnusableDetail = 7;
    static constexpr const char* kWebTimeTag = "WebTime";

    static HttpDownLoadingHelper* getInstance();
    // Drops the instance, its downloads and its time query (tests only).
    static void destroyInstance();

    ~HttpDownLoadingHelper() override;

    // Fetches one music file ("123.mp3" or "123r.mp3") as the current file,
    // signed with the device time; the web-time retry is available again.
    // The last two arguments are not used.
    void DownloadMusicToSandBox(const std::string& fileName, const std::string& extra, bool flag);
    // Signs the current file's URL with the signing time and the page key.
    void onChangeUrl();
    // Starts the download of the current file into "mp3/".
    void onDownloadSend();

    void setDownLoadProgressCallback(const ProgressCallback& callback) { progressCallback_ = callback; }
    void setDownLoadSuccessCallback(const StatusCallback& callback) { statusCallback_ = callback; }
    void cleanDownLoadCallbacks();

    // The time query and its answer.
    void onHttpRequest();
    void onHttpComplete(const std::shared_ptr<engine::HttpResponse>& response);
    // Takes the time of an answer (plus the offset) as the signing time and
    // fetches the current file again; false when the answer has no time.
    bool readJson(const std::string& body);

    // The content path of a music file: "gequ/shiting/<name>" for a name with
    // an "r", else "gequ/<name>".
    static std::string remotePathOf(const std::string& fileName);
    // received / expected in percent, at most 100; 0 while nothing is
    // expected (the server announced no length).
    static float percentOf(int64_t received, int64_t expected);
    // Whether the last component of path is exactly fileName.
    static bool isPathOfFile(const std::string& path, const std::string& fileName);

    int64_t getSigningTime() const { return signingTime_; }
    const std::string& getUrl() const { return url_; }
    const std::string& getFileName() const { return fileName_; }
    bool getTimeRetryUsed() const { return timeRetryUsed_; }

private:
    HttpDownLoadingHelper();

    void onTaskProgress(const engine::DownloadTask& task, int64_t received, int64_t expected);
    void onTaskSuccess(const engine::DownloadTask& task);
    void onTaskError(const engine::DownloadTask& task, int errorCode, int errorCodeInternal,
                     const std::string& errorText);
    void reportStatus(int32_t first, int32_t second);
    void cancelTimeQuery();

    int64_t signingTime_ = 0;
    std::string url_;
    std::string fileName_;
    bool timeRetryUsed_ = false;
    ProgressCallback progressCallback_;
    StatusCallback statusCallback_;

    std::unique_ptr<engine::Downloader> downloader_;
    uint64_t timeRequestId_ = 0;  // the time query in flight, 0 when none
};
