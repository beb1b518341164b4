/*
 * Downloads song files into a local folder over signed URLs and reports progress and outcome to
 * the screen's callbacks and to GameData. DownloadMusicToSandBox stores the file name and signing
 * time, onChangeUrl builds url_ from them and onDownloadSend starts the transfer, so that order
 * matters. If the current file fails, the time service is asked once and the download is sent
 * again with a URL signed by its answer. fileName_ names the current file: tasks for other files
 * still reach GameData but not the screen's callbacks.
 */
#include "Classes/net/HttpDownLoadingHelper.h"

#include <algorithm>

#include "Classes/app/AppSettings.h"
#include "Classes/data/GameData.h"
#include "Classes/net/ContentUrl.h"
#include "Classes/net/InterruptedDownloads.h"
#include "Classes/net/WebTimeAnswer.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/net/Downloader.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/runtime/NotificationCenter.h"

namespace {

HttpDownLoadingHelper* instance = nullptr;

const char* const kPreviewFolder = "gequ/shiting/";
const char* const kMusicFolder = "gequ/";
const char* const kLocalFolder = "mp3/";

}  // namespace

HttpDownLoadingHelper* HttpDownLoadingHelper::getInstance() {
    if (instance == nullptr) instance = new HttpDownLoadingHelper();
    return instance;
}

void HttpDownLoadingHelper::destroyInstance() {
    if (instance == nullptr) return;
    HttpDownLoadingHelper* old = instance;
    instance = nullptr;
    old->release();
}

HttpDownLoadingHelper::HttpDownLoadingHelper() : downloader_(std::make_unique<engine::Downloader>()) {
    downloader_->onTaskProgress = [this](const engine::DownloadTask& task, int64_t, int64_t received,
                                         int64_t expected) { onTaskProgress(task, received, expected); };
    downloader_->onFileTaskSuccess = [this](const engine::DownloadTask& task) { onTaskSuccess(task); };
    downloader_->onTaskError = [this](const engine::DownloadTask& task, int errorCode, int errorCodeInternal,
                                      const std::string& errorText) {
        onTaskError(task, errorCode, errorCodeInternal, errorText);
    };
}

HttpDownLoadingHelper::~HttpDownLoadingHelper() {
    // The query's callback holds a plain this, so it must not outlive the object.
    cancelTimeQuery();
    // The downloader aborts its transfers and calls nothing back once gone.
    downloader_.reset();
}

std::string HttpDownLoadingHelper::remotePathOf(const std::string& fileName) {
    // An r anywhere in the name picks the preview folder: 12r.mp3 becomes gequ/shiting/12r.mp3,
    // and 12.mp3 becomes gequ/12.mp3.
    return (fileName.find('r') != std::string::npos ? kPreviewFolder : kMusicFolder) + fileName;
}

float HttpDownLoadingHelper::percentOf(int64_t received, int64_t expected) {
    // An unknown size counts as 0 percent, which also avoids dividing by zero.
    if (expected < 1) return 0.0f;
    const double percent = static_cast<double>(received) / static_cast<double>(expected) * 100.0;
    return static_cast<float>(std::min(std::max(percent, 0.0), 100.0));
}

bool HttpDownLoadingHelper::isPathOfFile(const std::string& path, const std::string& fileName) {
    if (fileName.empty()) return false;
    const size_t slash = path.rfind('/');
    // Compares the whole last part of the path, so 2r.mp3 does not match mp3/12r.mp3; a path
    // without a slash is compared from its start.
    return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, fileName) == 0;
}

void HttpDownLoadingHelper::DownloadMusicToSandBox(const std::string& fileName, const std::string& /*extra*/,
                                                   bool /*flag*/) {
    // A time query of the previous file no longer counts.
    cancelTimeQuery();
    fileName_ = fileName;
    signingTime_ = currentSigningSeconds();
    // Each new file gets its own single retry.
    timeRetryUsed_ = false;
    onChangeUrl();
    onDownloadSend();
}

void HttpDownLoadingHelper::onChangeUrl() {
    // The second argument is the signing key, so here getCurPageName supplies the key.
    url_ = makeSignedUrlAt(AppSettings::getInstance()->getContentBaseUrl(),
                           GameData::getInstance()->getCurPageName(), remotePathOf(fileName_), signingTime_);
}

void HttpDownLoadingHelper::onDownloadSend() {
    InterruptedDownloads::removeOnce();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->getWritablePath() + kLocalFolder;
    if (!files->isDirectoryExist(folder)) files->createDirectory(folder);
    // Saved under fileName_ itself, which lets isPathOfFile recognise the task later.
    downloader_->createDownloadFileTask(url_, folder + fileName_, "");
}

void HttpDownLoadingHelper::cleanDownLoadCallbacks() {
    progressCallback_ = nullptr;
    statusCallback_ = nullptr;
}

void HttpDownLoadingHelper::onTaskProgress(const engine::DownloadTask& task, int64_t received,
                                           int64_t expected) {
    const float percent = percentOf(received, expected);
    // A callback may call destroyInstance; this reference keeps the object alive until the method
    // returns.
    engine::RefPtr<HttpDownLoadingHelper> keep(this);
    GameData::getInstance()->updateDownLoadSongForProgress(task.storagePath, percent);
    // 100 is left to onTaskSuccess, which sends it only once isHaveFileData confirms the file.
    if (percent < 100.0f && isPathOfFile(task.storagePath, fileName_) && progressCallback_) {
        // A copy, because the callback may call cleanDownLoadCallbacks and clear the member while
        // it runs.
        ProgressCallback callback = progressCallback_;
        callback(percent);
    }
}

void HttpDownLoadingHelper::onTaskSuccess(const engine::DownloadTask& task) {
    engine::RefPtr<HttpDownLoadingHelper> keep(this);
    GameData* data = GameData::getInstance();
    data->updateDownLoadSongForMap(task.storagePath);
    const int show = data->getShowDownLoadSongId();
    if (show != -1) {
        // For a waiting id of 12 this is the 12r.mp3 file in the local folder; a finished file
        // with another path leaves the id waiting.
        const std::string previewPath = engine::FileUtils::getInstance()->getWritablePath() + kLocalFolder +
                                        std::to_string(show) + "r.mp3";
        if (task.storagePath == previewPath) {
            data->setShowDownLoadSongId(-1);
            data->setCurShiTingId(show);
        }
    }
    engine::NotificationCenter::getInstance()->postNotification("onShiTingAc");
    // fileName_ is read after the notification, so if a listener has started another file, this
    // task no longer counts as current.
    if (isPathOfFile(task.storagePath, fileName_) && data->isHaveFileData(fileName_, false)) {
        if (progressCallback_) {
            ProgressCallback callback = progressCallback_;
            callback(100.0f);
        }
        reportStatus(kDownloaded, kDownloaded);
    }
}

void HttpDownLoadingHelper::onTaskError(const engine::DownloadTask& task, int errorCode,
                                        int errorCodeInternal, const std::string& errorText) {
    engine::RefPtr<HttpDownLoadingHelper> keep(this);
    engine::log("downloadData errorStr %s", errorText.c_str());
    GameData::getInstance()->updateDownLoadSongForProgress(task.storagePath, -1.0f);
    // Only the current file reaches the screen's callbacks.
    if (!isPathOfFile(task.storagePath, fileName_)) return;
    if (!timeRetryUsed_) {
        // Set before the query: the first failure asks for the time and tries again, and a second
        // one is reported with its error codes.
        timeRetryUsed_ = true;
        onHttpRequest();
        return;
    }
    reportStatus(errorCode, errorCodeInternal);
}

void HttpDownLoadingHelper::reportStatus(int32_t first, int32_t second) {
    if (!statusCallback_) return;
    StatusCallback callback = statusCallback_;
    callback(first, second);
}

void HttpDownLoadingHelper::cancelTimeQuery() {
    if (timeRequestId_ != 0) engine::HttpClient::getInstance()->cancel(timeRequestId_);
    timeRequestId_ = 0;
}

void HttpDownLoadingHelper::onHttpRequest() {
    cancelTimeQuery();
    auto request = engine::HttpRequest::create();
    request->setUrl(AppSettings::getInstance()->getTimeServiceUrl());
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setTag(kWebTimeTag);
    request->setResponseCallback(
        [this](engine::HttpClient*, const std::shared_ptr<engine::HttpResponse>& response) {
            // Cleared first, since the answer may start work that calls cancelTimeQuery.
            timeRequestId_ = 0;
            onHttpComplete(response);
        });
    timeRequestId_ = engine::HttpClient::getInstance()->send(request);
}

void HttpDownLoadingHelper::onHttpComplete(const std::shared_ptr<engine::HttpResponse>& response) {
    engine::RefPtr<HttpDownLoadingHelper> keep(this);
    // No response or code 0 means nothing answered; an answer with a failure status gets a
    // different detail code below.
    if (response == nullptr || response->getResponseCode() == 0) {
        reportStatus(kTimeQueryFailed, kTimeNoAnswer);
        return;
    }
    if (!response->isSucceed()) {
        reportStatus(kTimeQueryFailed, kTimeBadResponse);
        return;
    }
    // When readJson succeeds it has already restarted the download, whose outcome arrives through
    // onTaskSuccess or onTaskError.
    if (!readJson(response->getResponseDataString())) reportStatus(kTimeUnusable, kTimeUnusableDetail);
}

bool HttpDownLoadingHelper::readJson(const std::string& body) {
    int64_t seconds = 0;
    if (!readWebTimeSeconds(body, &seconds)) {
        engine::log("WebTime: the answer holds no usable time");
        return false;
    }
    // The answer's seconds get the same offset that currentSigningSeconds adds to the device
    // clock: 1700000000 becomes 1700028800.
    signingTime_ = seconds + kContentSigningOffsetSeconds;
    onChangeUrl();
    onDownloadSend();
    return true;
}
