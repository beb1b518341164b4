/*
 * Fetches the missing music and chart of one song, then hands over to the caller. Entering the
 * stage builds the view first, which also looks up the song's file ids; startDownloads then sets
 * musicDone_ and chartDone_ and requests what is absent. The music reports back through helper
 * callbacks, the chart through a notification, and both ends lead to handOverWhenDone, which acts
 * only when both flags are true. A one-second timer runs beside them for the slow notice.
 * Percentage and notice share one spot on the screen, so showing the notice hides the percentage.
 */
#include "Classes/menus/DownLoadLayer.h"

#include <algorithm>
#include <cmath>

#include "Classes/app/AppSettings.h"
#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/net/ChartFileCheck.h"
#include "Classes/net/ContentUrl.h"
#include "Classes/net/HttpDownLoadingHelper.h"
#include "Classes/net/InterruptedDownloads.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/net/Downloader.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Sprite.h"

namespace {

const engine::Color3B kTitleColor(62, 98, 218);
const engine::Color3B kTextColor(249, 170, 254);
constexpr float kTitleFontSize = 33.0f;
constexpr float kAuthorFontSize = 27.0f;
constexpr float kMessageFontSize = 38.0f;
constexpr float kSmallestMessageFontSize = 24.0f;
constexpr float kBottomMargin = 8.0f;
constexpr float kSpinnerY = 180.0f;
constexpr float kSpinnerDegreesPerSecond = 180.0f;
constexpr float kIconScale = 1.25f;
// The load time counts as beyond 15 seconds only by more than this, so that
// the sum of fifteen one-second ticks never passes for a sixteenth.
constexpr double kLoadTimeTolerance = 1e-3;
const char* const kLoadTimeKey = "DownLoadLayer.updateLoadTime";
const char* const kHandOverKey = "DownLoadLayer.handOver";

// The chart downloads of every download screen: they outlive the screen that
// started them, and their ends reach the screens only through the
// notification, so no callback refers to a screen.
engine::Downloader& chartDownloader() {
    static engine::Downloader downloader;
    // Initialising this static attaches the two handlers on the first call; later calls just
    // return the downloader.
    static const bool wired = [] {
        downloader.onFileTaskSuccess = [](const engine::DownloadTask& task) {
            std::string reason;
            if (!ChartFileCheck::isChartFile(task.storagePath, &reason)) {
                // The file is removed and no notification is posted. Left in place, it would
                // satisfy the isFileExist checks on chartPath(), and a screen would take it for
                // its chart.
                engine::FileUtils::getInstance()->removeFile(task.storagePath);
                engine::log("downloadData errorStr the chart is not a chart (%s)", reason.c_str());
                return;
            }
            engine::NotificationCenter::getInstance()->postNotification(DownLoadLayer::kChartDoneName);
        };
        downloader.onTaskError = [](const engine::DownloadTask&, int, int, const std::string& errorText) {
            engine::log("downloadData errorStr %s", errorText.c_str());
        };
        return true;
    }();
    (void)wired;
    return downloader;
}

}  // namespace

DownLoadLayer* DownLoadLayer::create() {
    return engine::Factory::create<DownLoadLayer>();
}

bool DownLoadLayer::init() {
    if (!MenuDialog::init()) return false;
    coverWindow();
    setName(kName);
    // The observer captures a plain `this`, so the destructor has to remove it before the object
    // is gone.
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref*) { onChartDownloaded(); }, kChartDoneName);
    return true;
}

DownLoadLayer::~DownLoadLayer() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

void DownLoadLayer::onEnter() {
    // The base call comes first because it builds the view, and buildView sets the csvId_ that
    // startDownloads needs for the chart's path. The flag keeps a second entry from starting the
    // downloads again.
    MenuDialog::onEnter();
    if (downloadsStarted_) return;
    downloadsStarted_ = true;
    startDownloads();
}

void DownLoadLayer::onExit() {
    // The helper's callbacks hold references to this screen. Unless they are dropped here, the
    // screen would stay alive after leaving the stage.
    HttpDownLoadingHelper::getInstance()->cleanDownLoadCallbacks();
    MenuDialog::onExit();
}

std::string DownLoadLayer::chartPath() const {
    return engine::FileUtils::getInstance()->getWritablePath() + "song/" + ozk_formatText("%d.csv", csvId_);
}

void DownLoadLayer::buildView() {
    GameData* data = GameData::getInstance();
    data->setBannterAdsVisible(false);
    const engine::Size win = ozk_WinSize();

    engine::Sprite* bg = ozk_CreateSprite("download/gqjz_bg_1.jpg");
    bg->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(bg, 0, "mBg");
    engine::Sprite* panel = ozk_CreateSprite("download/gqjz_pic_1.png");
    panel->setPosition(win.width * 0.5f, win.height * 0.55f);
    addChild(panel, 0, "mPanel");

    // For an unknown song the panel stays empty and both ids keep -1; startDownloads then requests
    // no chart.
    const SongModel* song = data->getSongByID(songId_);
    if (song != nullptr) {
        mp3Id_ = song->getSongMp3Id();
        csvId_ = song->getSongCsvId();
        const engine::Vec2 centre = perVec(0.5f, 0.5f, panel);
        const engine::Vec2 iconAt = centre + engine::Vec2(-200.0f, 15.0f);
        engine::Sprite* frame = ozk_CreateSprite("song/sy3_bg_4.png");
        frame->setPosition(iconAt);
        frame->setScale(kIconScale);
        panel->addChild(frame, 1, "mIconDi");
        engine::Sprite* icon = ozk_CreateSprite(ozk_formatText("song/%d.png", song->getSongIcon()));
        icon->setPosition(iconAt);
        icon->setScale(kIconScale);
        panel->addChild(icon, 2, "mIcon");
        if (MultiLangLabelTTF* title =
                MultiLangLabelTTF::create(song->getSongName(), kTitleFontSize, kTitleColor)) {
            title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
            title->setPosition(centre + engine::Vec2(-55.0f, 47.0f));
            panel->addChild(title, 2, "mTitle1");
        }
        if (MultiLangLabelTTF* author =
                MultiLangLabelTTF::create(song->getSongAuthor(), kAuthorFontSize, kTextColor)) {
            author->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
            author->setPosition(centre + engine::Vec2(90.0f, -5.0f));
            panel->addChild(author, 2, "mAuthor");
        }
    }

    engine::Sprite* spinner = ozk_CreateSprite("bg/gqjz2_pic_1.png");
    spinner->setPosition(win.width * 0.5f, kSpinnerY);
    spinner->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(1.0f, kSpinnerDegreesPerSecond)));
    addChild(spinner, 0, "mLoading");
    // Ten points under the spinner's lower edge: a spinner 100 high gives 180 - 50 - 10 = 120.
    // Both texts hang from this height by their top edge.
    const float textTop = kSpinnerY - spinner->getContentSize().height * 0.5f - 10.0f;

    noticeLabel_.reset(MultiLangLabelTTF::create(kSlowNoticeKey, kMessageFontSize,
                                                 engine::Size(520.0f, 200.0f), engine::TextHAlignment::CENTER,
                                                 engine::TextVAlignment::TOP));
    if (noticeLabel_) {
        noticeLabel_->setColor(kTextColor);
        noticeLabel_->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        noticeLabel_->setPosition(win.width * 0.5f, textTop);
        noticeLabel_->setVisible(false);
        addChild(noticeLabel_.get(), 1, "mNoticeLabel");
    }
    percentLabel_.reset(MySelfLabelTTF::create("Loading...0%", kMessageFontSize, kTextColor));
    if (percentLabel_) {
        percentLabel_->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        percentLabel_->setPosition(win.width * 0.5f, textTop);
        addChild(percentLabel_.get(), 1, "mPercentLabel");
    }

    closeBtn_.reset(ozk_CreateMySprite(
        "setting/sz_bt_1.png", [this](MySprite*) { onClose(); }, ClickEffectScale));
    if (closeBtn_) {
        closeBtn_->setTouchAreaSizeScale(2.0f);
        closeBtn_->setPosition(win.width * 0.9f, win.height * 0.952f);
        // Stays hidden until the download proves slow or the music fails.
        closeBtn_->setVisible(false);
        addChild(closeBtn_.get(), 2, "mCloseBtn");
    }
    listener_.reset(ozk_SwallowAllTouches(this));
}

void DownLoadLayer::startDownloads() {
    GameData* data = GameData::getInstance();

    // The music counts as present until the check says otherwise. The flag and both callbacks are
    // set before the download starts, so that an end reported at once still finds them.
    musicDone_ = true;
    if (!data->isHaveFileData(songStr_, false)) {
        musicDone_ = false;
        HttpDownLoadingHelper* helper = HttpDownLoadingHelper::getInstance();
        // The downloader outlives the screen: its callbacks keep the screen
        // alive until they are cleared when it leaves the stage.
        engine::RefPtr<DownLoadLayer> self(this);
        helper->setDownLoadProgressCallback([self](float percent) {
            if (self->isRunning()) self->updateDownLoad(percent);
        });
        helper->setDownLoadSuccessCallback([self](int32_t first, int32_t second) {
            if (self->isRunning()) self->updataDownLoadSuccess(first, second);
        });
        helper->DownloadMusicToSandBox(songStr_, "", false);
    }

    chartDone_ = true;
    const SongModel* song = data->getSongByID(songId_);
    // A chart is requested only when the song is known, its getSongUpdate() is 0 and no file lies
    // at chartPath(). Otherwise it counts as done, and the music alone decides when the song
    // starts.
    if (song != nullptr && song->getSongUpdate() == 0 &&
        !engine::FileUtils::getInstance()->isFileExist(chartPath())) {
        chartDone_ = false;
        onHotUpdateValue(ozk_formatText("%d.csv", csvId_));
    }

    schedule([this](float dt) { updateLoadTime(dt); }, 1.0f, kLoadTimeKey);
    // Both files already there (they arrived since the caller looked): the
    // song starts on the next frame, not from inside the caller's addChild.
    if (musicDone_ && chartDone_) scheduleOnce([this](float) { handOverWhenDone(); }, 0.0f, kHandOverKey);
}

void DownLoadLayer::onHotUpdateValue(const std::string& name) {
    InterruptedDownloads::removeOnce();
    const std::string url = makeSignedUrl(AppSettings::getInstance()->getContentBaseUrl(),
                                          GameData::getInstance()->getCurPageName(), "gequ/" + name);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->getWritablePath() + "song/";
    // The folder is made before the task that stores the chart in it.
    if (!files->isDirectoryExist(folder)) files->createDirectory(folder);
    chartDownloader().createDownloadFileTask(url, folder + name, "");
}

void DownLoadLayer::updateDownLoad(float percent) {
    // The negated comparison turns away NaN as well as equal and lower values, so the number never
    // runs backwards. 42.7 is shown as 42%, and 100 is held at 99.
    if (!(percent > displayedPercent_)) return;
    displayedPercent_ = std::min(percent, static_cast<float>(kMaxShownPercent));
    if (percentLabel_) {
        percentLabel_->setString(
            ozk_formatText("Loading...%d%%", static_cast<int>(std::floor(displayedPercent_))));
    }
}

// Two code pairs have texts of their own. For the rest, `first` fills the format and `second` is
// appended afterwards, so it needs no conversion in the translated text.
std::string DownLoadLayer::failureText(int32_t first, int32_t second) {
    MultiLanguageManagerLabel* texts = MultiLanguageManagerLabel::getInstance();
    if (first == -3 && second == 6) return texts->getNewString("code1");
    if (first == -3 && second == 22) return texts->getNewString("code2");
    // The format comes from a data table: only its integer conversion is
    // filled in.
    return ozk_formatText(texts->getNewString("code3"), first) + std::to_string(second);
}

void DownLoadLayer::updataDownLoadSuccess(int32_t first, int32_t second) {
    if (isClosed()) return;
    if (first == HttpDownLoadingHelper::kDownloaded && second == HttpDownLoadingHelper::kDownloaded) {
        musicDone_ = true;
        handOverWhenDone();
        return;
    }
    // After a failure musicDone_ stays false, so a chart that arrives later cannot start the song.
    // The notice label now holds the reason, and when the timer calls showNotice later it shows
    // this same text, not the slow notice.
    if (percentLabel_) percentLabel_->setVisible(false);
    if (noticeLabel_) {
        noticeLabel_->setString(failureText(first, second));
        // Fitting counts the lines of the text, so the new text has to be set first.
        fitMessage();
        noticeLabel_->setVisible(true);
    }
    if (closeBtn_ && !closeBtn_->isVisible()) closeBtn_->setVisible(true);
}

void DownLoadLayer::onChartDownloaded() {
    // Skips a chart already counted, a closed screen, and a screen whose song was not found, for
    // which chartPath() would name "song/-1.csv".
    if (chartDone_ || isClosed() || csvId_ == -1) return;
    // The notification names no chart: it counts only when this song's chart
    // is there now.
    if (!engine::FileUtils::getInstance()->isFileExist(chartPath())) return;
    chartDone_ = true;
    handOverWhenDone();
}

void DownLoadLayer::handOverWhenDone() {
    if (!musicDone_ || !chartDone_ || isClosed()) return;
    // The callback may take the screen off the stage and drop the last other reference. This one
    // keeps the members valid until onClose has returned.
    engine::RefPtr<DownLoadLayer> keep(this);
    GameData::getInstance()->isHaveFileData(songStr_, true);
    if (finishCallback_) {
        // The callback is copied and cleared before it runs. isClosed() is still false at this
        // point, so a nested call of this method would otherwise run it a second time.
        Callback callback = finishCallback_;
        finishCallback_ = nullptr;
        callback(this);
    }
    onClose();
}

void DownLoadLayer::updateLoadTime(float dt) {
    loadTime_ += dt;
    // Fifteen ticks of one second add up to 15, which is not past 15.001, so the sixteenth brings
    // the notice. The timer then removes itself, and the notice is raised once.
    if (loadTime_ <= kSlowNoticeSeconds + kLoadTimeTolerance) return;
    showNotice();
    unschedule(kLoadTimeKey);
}

// Each fit starts from the full size, so a short text that follows a long one is not left small.
// The label's y is its top edge, so y less the margin is the height it may fill. With y at 120
// that is 112: three lines of 45 are too high, and the font drops from 38 in steps of 2. It stops
// at 24 even if the text is still too high.
void DownLoadLayer::fitMessage() {
    if (!noticeLabel_) return;
    // The text hangs below the spinner: long translations get a smaller font
    // rather than running off the bottom of the screen.
    const float room = noticeLabel_->getPositionY() - kBottomMargin;
    float size = kMessageFontSize;
    noticeLabel_->setFontSize(size);
    while (size > kSmallestMessageFontSize &&
           static_cast<float>(noticeLabel_->getStringNumLines()) * noticeLabel_->getLineHeight() > room) {
        size -= 2.0f;
        noticeLabel_->setFontSize(size);
    }
}

void DownLoadLayer::showNotice() {
    // The slow notice got its text when the view was built and is first measured here.
    fitMessage();
    if (noticeLabel_) noticeLabel_->setVisible(true);
    if (percentLabel_) percentLabel_->setVisible(false);
    if (closeBtn_ && !closeBtn_->isVisible()) closeBtn_->setVisible(true);
}

void DownLoadLayer::onClose() {
    // Reached from the close button and from handOverWhenDone. Only the first call runs the body,
    // so a finish callback that has already closed the screen causes no second sound.
    closeOnce([this] {
        GameData::getInstance()->playEffect("mp3/btn.mp3");
        unschedule(kLoadTimeKey);
    });
}
