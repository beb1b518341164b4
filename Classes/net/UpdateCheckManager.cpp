/*
 * Runs the check as a chain of asynchronous steps over shared members. onServerConfiguration
 * stores folder, base URL and key and sends the request; the answer resets the counters and
 * readCheckList fills the list; onHotUpdateValue then starts one transfer, whose success or error
 * handler starts the next one or ends the run. The later steps reuse the stored values, so
 * onServerConfiguration has to come first. The request and task ids tell current work from
 * abandoned work.
 */
#include "Classes/net/UpdateCheckManager.h"

#include <rapidjson/document.h>

#include <cstring>
#include <unordered_set>
#include <utility>

#include "Classes/app/AppSettings.h"
#include "Classes/net/ContentUrl.h"
#include "Classes/net/IntBox.h"
#include "Classes/net/InterruptedDownloads.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/net/Downloader.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/storage/SettingsStore.h"

namespace {

UpdateCheckManager* instance = nullptr;

// Returns -1 for anything but a hex digit, so that percentDecoded can leave a malformed escape as
// it stands.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The server reads paths percent-decoded, so a name is checked in that form too.
std::string percentDecoded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text; a trailing "%2" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexDigit(text[i + 1]);
            const int lo = hexDigit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // "%2e" gives 2 * 16 + 14 = 46, the dot.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Accepts a name only if it is made of non-empty segments joined by single slashes. reason must
// not be null and is written only on failure.
bool plainRelativePath(const std::string& name, std::string* reason) {
    if (name.empty()) {
        *reason = "empty";
        return false;
    }
    // A std::string can carry a NUL, but C-string file calls stop there, so the name checked would
    // differ from the name used.
    if (name.find('\0') != std::string::npos) {
        *reason = "NUL byte";
        return false;
    }
    // Some platforms treat a backslash as a folder separator, while the loop below splits only at
    // '/'.
    if (name.find('\\') != std::string::npos) {
        *reason = "backslash";
        return false;
    }
    if (name.front() == '/') {
        *reason = "absolute";
        return false;
    }
    size_t start = 0;
    // "a//b" fails at its second segment. "a/" fails as well: start then equals the length, and
    // substr returns an empty segment rather than throwing.
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string segment =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty()) {
            *reason = "empty segment";
            return false;
        }
        if (segment == "." || segment == "..") {
            *reason = "dot segment";
            return false;
        }
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// The name as a log can show it: control bytes become '?'.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Without the cast, bytes from 0x80 up could compare as negative and UTF-8 names would be
        // logged as question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

std::string lastComponent(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Folder "en" gives "check_list_en_versioncode". The key is stored on the device, so changing its
// form would lose the recorded versions.
std::string versionKey(const std::string& folder) {
    return "check_list_" + folder + "_versioncode";
}

}  // namespace

UpdateCheckManager* UpdateCheckManager::getInstance() {
    if (instance == nullptr) instance = new UpdateCheckManager();
    return instance;
}

void UpdateCheckManager::destroyInstance() {
    if (instance == nullptr) return;
    UpdateCheckManager* old = instance;
    // Cleared before the release, so that a getInstance call during teardown cannot return the
    // object being destroyed.
    instance = nullptr;
    old->release();
}

UpdateCheckManager::UpdateCheckManager() : downloader_(std::make_unique<engine::Downloader>()) {
    // The handlers hold a plain this pointer, so the downloader must not outlive the manager.
    downloader_->onFileTaskSuccess = [this](const engine::DownloadTask& task) { onDownloadSuccess(task); };
    downloader_->onTaskError = [this](const engine::DownloadTask& task, int errorCode, int errorCodeInternal,
                                      const std::string& errorText) {
        onDownloadError(task, errorCode, errorCodeInternal, errorText);
    };
}

UpdateCheckManager::~UpdateCheckManager() {
    // The response callback also captures this and must not run after destruction.
    if (listRequestId_ != 0) engine::HttpClient::getInstance()->cancel(listRequestId_);
    // The downloader aborts its transfers and calls nothing back once gone.
    downloader_.reset();
}

// Tests the name as written and then decoded. "%2e%2e/x" passes the first test, decodes to "../x"
// and fails the second with "dot segment once percent-decoded". reason may be null.
bool UpdateCheckManager::isSafeListName(const std::string& name, std::string* reason) {
    std::string why;
    if (!plainRelativePath(name, &why)) {
        if (reason) *reason = why;
        return false;
    }
    const std::string decoded = percentDecoded(name);
    if (decoded != name && !plainRelativePath(decoded, &why)) {
        if (reason) *reason = why + " once percent-decoded";
        return false;
    }
    return true;
}

int UpdateCheckManager::getVersionCode(const std::string& folder) const {
    // A folder with no recorded version counts as version 0, so a list of version 1 or higher is
    // newer.
    return engine::SettingsStore::getInstance()->getIntegerForKey(versionKey(folder), 0);
}

void UpdateCheckManager::setVersionCode(const std::string& folder, int code) {
    engine::SettingsStore::getInstance()->setIntegerForKey(versionKey(folder), code);
}

void UpdateCheckManager::onServerConfiguration(const std::string& path, const std::string& folder,
                                               const std::string& baseUrl, const std::string& key) {
    // The start-up check is the first content request of a run.
    InterruptedDownloads::removeOnce();
    // A check still running is abandoned: its answers no longer count.
    if (listRequestId_ != 0) engine::HttpClient::getInstance()->cancel(listRequestId_);
    listRequestId_ = 0;
    // A transfer still running is not aborted here; with the id reset, its end fails the
    // comparison in the handlers and is ignored.
    currentTaskId_ = 0;

    AppSettings* settings = AppSettings::getInstance();
    // Base URL and key fall back independently, and are kept because the file URLs are signed with
    // them later.
    baseUrl_ = baseUrl.empty() ? settings->getContentBaseUrl() : baseUrl;
    key_ = key.empty() ? settings->getCdnSigningKey() : key;
    languageFolder_ = folder;
    const std::string remotePath = folder.empty() ? path : folder + "/" + path;

    const std::string url = makeSignedUrl(baseUrl_, key_, remotePath);
    engine::log("SongListData--------0: %s", url.c_str());
    auto request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setTag("HotUpdate_CheckList");
    request->setMaxResponseSize(kMaxCheckListBytes);
    request->setResponseCallback(
        [this](engine::HttpClient*, const std::shared_ptr<engine::HttpResponse>& response) {
            // Reset before the answer is handled: if a status observer starts a new check from
            // there, a later reset would wipe the new request's id.
            listRequestId_ = 0;
            onCheckListResponse(response);
        });
    // Relies on the answer arriving in a later frame; if the callback ran inside send, this
    // assignment would overwrite its zero.
    listRequestId_ = engine::HttpClient::getInstance()->send(request);
    postStatus(kStatusRequested);
}

// A failed request, an unusable body and an up-to-date version all leave the list empty, and so
// end in the same status.
void UpdateCheckManager::onCheckListResponse(const std::shared_ptr<engine::HttpResponse>& response) {
    downloadList_.clear();
    curIndex_ = 0;
    failureCount_ = 0;
    if (!response->isSucceed()) {
        engine::log("SongListData--------2: %s", response->getErrorBuffer().c_str());
    } else {
        readCheckList(response->getResponseDataString());
    }

    if (downloadList_.empty()) {
        postStatus(kStatusNothingToDo);
        return;
    }
    postStatus(kStatusDownloading);
    onHotUpdateValue(downloadList_[0]);
}

// Each early return leaves the list empty. The server version changes only once a valid number has
// been read, so after an earlier return it still holds the previous value.
void UpdateCheckManager::readCheckList(const std::string& body) {
    downloadList_.clear();
    // The request has the same limit, but this method is public and can be given a body from
    // elsewhere.
    if (body.size() > kMaxCheckListBytes) {
        engine::log("SongListData--------3: check list larger than %zu bytes", kMaxCheckListBytes);
        return;
    }
    if (body.empty()) {
        engine::log("SongListData--------3: empty check list");
        return;
    }
    // A raw NUL would end the parse early and let a truncated text pass.
    if (body.find('\0') != std::string::npos) {
        engine::log("SongListData--------3: check list is not text");
        return;
    }
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deeply nested input cannot exhaust the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        engine::log("SongListData--------3: check list is not a JSON object");
        return;
    }
    const auto version = doc.FindMember("versionCode");
    // IsInt also refuses numbers in quotes, fractions and values beyond 32 bits.
    if (version == doc.MemberEnd() || !version->value.IsInt()) {
        engine::log("SongListData--------3: check list has no versionCode");
        return;
    }
    serverVersion_ = version->value.GetInt();

    const int installed = getVersionCode(languageFolder_);
    const auto list = doc.FindMember("checkList");
    // With version 7 installed, a list of version 7 or lower fetches nothing, not even missing
    // files.
    if (installed >= serverVersion_ || list == doc.MemberEnd() || !list->value.IsArray()) return;

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string directory = folderDirectory();
    std::unordered_set<std::string> listed;
    for (const rapidjson::Value& entry : list->value.GetArray()) {
        if (!entry.IsObject()) continue;
        const auto nameMember = entry.FindMember("name");
        if (nameMember == entry.MemberEnd() || !nameMember->value.IsString()) continue;
        // The explicit length keeps any embedded NUL in the name, so that the name check can see
        // it.
        const std::string name(nameMember->value.GetString(), nameMember->value.GetStringLength());
        std::string reason;
        if (!isSafeListName(name, &reason)) {
            engine::log("SongListData: skipped unsafe name \"%s\" (%s)", printable(name).c_str(),
                        reason.c_str());
            continue;
        }
        const auto code = entry.FindMember("code");
        // In a list of version 5, an entry with code 5 is fetched even if its file exists; one
        // with code 4, or without a code, only if the file is missing.
        const bool changed =
            code != entry.MemberEnd() && code->value.IsInt() && code->value.GetInt() >= serverVersion_;
        // Where the download stores the file: the folder's directory, under the
        // name's last component.
        const bool present = files->isFileExist(directory + "/" + lastComponent(name));
        if (!changed && present) continue;
        // The set only detects repeats; the vector keeps the list order that curIndex_ counts
        // through.
        if (!listed.insert(name).second) {
            engine::log("SongListData: \"%s\" listed again; fetched once", printable(name).c_str());
            continue;
        }
        downloadList_.push_back(name);
    }
}

// "song" is appended directly, so the writable path has to end with a separator. The result has
// none, and callers add their own.
std::string UpdateCheckManager::folderDirectory() const {
    std::string directory = engine::FileUtils::getInstance()->getWritablePath() + "song";
    if (!languageFolder_.empty()) directory += "/" + languageFolder_;
    return directory;
}

void UpdateCheckManager::onHotUpdateValue(const std::string& name) {
    // From here on the end of an earlier transfer no longer counts, even if the name is refused
    // below.
    currentTaskId_ = 0;
    std::string reason;
    if (!isSafeListName(name, &reason)) {
        // Only reachable from outside the list, which never holds such names.
        engine::log("downloadData errorStr unsafe name \"%s\" (%s)", printable(name).c_str(), reason.c_str());
        postStatus(kStatusFailed);
        return;
    }
    const std::string remotePath = languageFolder_.empty() ? name : languageFolder_ + "/" + name;
    const std::string url = makeSignedUrl(baseUrl_, key_, remotePath);

    // Normally returns at once, since onServerConfiguration has swept already; it matters when
    // this method is called directly.
    InterruptedDownloads::removeOnce();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string songDirectory = files->getWritablePath() + "song";
    // The parent is created before the folder inside it. Without a language folder both paths are
    // the same.
    if (!files->isDirectoryExist(songDirectory)) files->createDirectory(songDirectory);
    const std::string directory = folderDirectory();
    if (!files->isDirectoryExist(directory)) files->createDirectory(directory);

    // Must match the path of the presence test in readCheckList, or fetched files would look
    // missing there. For folder "en", "a/3.mp3" is stored as "song/en/3.mp3".
    const std::string target = directory + "/" + lastComponent(name);
    currentTaskId_ = downloader_->createDownloadFileTask(url, target, "")->id;
}

void UpdateCheckManager::onDownloadSuccess(const engine::DownloadTask& task) {
    // Ignores transfers left over from an abandoned check or replaced by a newer call.
    if (task.id != currentTaskId_) return;
    currentTaskId_ = 0;
    engine::log("downloadData success!");
    ++curIndex_;
    // Failures are counted per file, so the next file starts with its full number of attempts.
    failureCount_ = 0;
    // With three files, the third success raises the index to 3, which ends the run.
    if (curIndex_ < static_cast<int32_t>(downloadList_.size())) {
        onHotUpdateValue(downloadList_[curIndex_]);
        return;
    }
    // Recorded only after the last file, so an interrupted run leaves the old version in place and
    // the next check reads the list again.
    setVersionCode(languageFolder_, serverVersion_);
    postStatus(kStatusDone);
}

void UpdateCheckManager::onDownloadError(const engine::DownloadTask& task, int, int,
                                         const std::string& errorText) {
    if (task.id != currentTaskId_) return;
    currentTaskId_ = 0;
    engine::log("downloadData errorStr %s", errorText.c_str());
    ++failureCount_;
    // Failures 1 and 2 fetch the same index again; the third stops the run, and the remaining
    // files are not tried.
    if (failureCount_ < kAttemptsPerFile) {
        onHotUpdateValue(downloadList_[curIndex_]);
        return;
    }
    postStatus(kStatusFailed);
}

// Each post gets its own box, so a receiver that keeps one does not see its number change with
// later statuses.
void UpdateCheckManager::postStatus(int32_t status) {
    engine::NotificationCenter::getInstance()->postNotification(kNotificationName, IntBox::create(status));
}
