// The hot-update check: fetches the check list of one language folder from
// the content server, compares its version with the one last installed, and
// downloads every listed file that is missing or changed into
// <writable>/song/<folder>/, one at a time in list order. Progress is posted
// as "HotUpdate_CheckList" with an IntBox status:
//    1  the check list was requested
//    2  the list names files to fetch; the first download starts
//    0  nothing to fetch (up to date, empty, failed to arrive or to parse)
//    3  every listed file arrived; the list's version is recorded
//   -1  a file failed three times in a row; the version is not recorded
//
// The check list comes from the network and its names become local paths, so
// a name that could leave the language folder (empty, absolute, a ".." or
// other non-plain segment, a backslash or a NUL, also once percent-decoded)
// is skipped with a log line and never fetched or written. A name listed
// twice is fetched once, and a check list larger than kMaxCheckListBytes is
// not read (status 0).
//
// Main thread only; completions arrive through the Director's frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Downloader;
class HttpResponse;
struct DownloadTask;
}  // namespace engine

class UpdateCheckManager : public engine::Ref {
public:
    static constexpr const char* kNotificationName = "HotUpdate_CheckList";
    static constexpr int32_t kStatusRequested = 1;
    static constexpr int32_t kStatusDownloading = 2;
    static constexpr int32_t kStatusNothingToDo = 0;
    static constexpr int32_t kStatusDone = 3;
    static constexpr int32_t kStatusFailed = -1;
    // Attempts per file before the update stops.
    static constexpr int32_t kAttemptsPerFile = 3;
    // Far more than any real list: some ten thousand names.
    static constexpr size_t kMaxCheckListBytes = 1024 * 1024;

    // The instance, created on first use; it lives for the process.
    static UpdateCheckManager* getInstance();
    // Drops the instance and whatever it has in flight (tests only).
    static void destroyInstance();

    ~UpdateCheckManager() override;

    // Starts a check of path (normally "checkList.html") below folder. Empty
    // baseUrl or key stand for the deployment settings. Posts 1 once the
    // request is sent. A check still running is abandoned.
    void onServerConfiguration(const std::string& path, const std::string& folder, const std::string& baseUrl,
                               const std::string& key);

    // The language folder of the last check ("" before any).
    const std::string& getLanguageString() const { return languageFolder_; }

    // The installed version of a folder's check list ("check_list_%s_versioncode").
    int getVersionCode(const std::string& folder) const;
    void setVersionCode(const std::string& folder, int code);

    // Downloads one file of the list (name relative to the language folder)
    // into the folder's directory under the name's last component.
    void onHotUpdateValue(const std::string& name);

    // The state of the running or last check.
    const std::vector<std::string>& getDownloadList() const { return downloadList_; }
    int32_t getServerVersion() const { return serverVersion_; }
    int32_t getCurIndex() const { return curIndex_; }
    int32_t getFailureCount() const { return failureCount_; }

    // Whether a check-list name stays inside its folder as plain relative
    // segments; otherwise *reason says why not.
    static bool isSafeListName(const std::string& name, std::string* reason);

    // Fills the download list from the body of a check-list answer for the
    // current language folder (the server version too, when it has one).
    void readCheckList(const std::string& body);

private:
    UpdateCheckManager();

    void onCheckListResponse(const std::shared_ptr<engine::HttpResponse>& response);
    void onDownloadSuccess(const engine::DownloadTask& task);
    void onDownloadError(const engine::DownloadTask& task, int errorCode, int errorCodeInternal,
                         const std::string& errorText);
    // "<writable>/song" or "<writable>/song/<folder>".
    std::string folderDirectory() const;
    void postStatus(int32_t status);

    std::string languageFolder_;
    std::string baseUrl_;
    std::string key_;
    std::vector<std::string> downloadList_;
    int32_t serverVersion_ = 0;
    int32_t curIndex_ = 0;
    int32_t failureCount_ = 0;

    std::unique_ptr<engine::Downloader> downloader_;
    uint64_t listRequestId_ = 0;  // the check-list request in flight, 0 when none
    uint64_t currentTaskId_ = 0;  // the download whose end counts, 0 when none
};
