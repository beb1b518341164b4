// The download screen: shown over everything (z 10000) when the player
// starts a song whose files are not on the device yet. It fetches what is
// missing, the music through HttpDownLoadingHelper and the chart directly,
// shows the song, a spinner and the percentage, and once both files are
// there runs the finish callback (which starts the song) and closes. A
// failed music download shows why and a close button; a download that takes
// more than 15 seconds shows the slow-download notice and the close button.
// While it is up nothing below it can be touched.
//
// Callers set the music file ("%d.mp3" of the song's music id), the song id
// and the finish callback before adding it to the running scene.
//
// The chart arrives through a downloader shared by every download screen,
// so a chart still in flight when the screen closes finishes in the
// background. A chart that is not a chart is removed again with a log line.
// Its end is announced by "onSuccessCallBack"; a screen takes it for its own
// only when its song's chart is then present.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Classes/menus/MenuDialog.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"

class MultiLangLabelTTF;
class MySelfLabelTTF;
class MySprite;

namespace engine {
class EventListenerTouchOneByOne;
}

class DownLoadLayer : public MenuDialog {
public:
    using Callback = std::function<void(DownLoadLayer*)>;

    static constexpr int kZOrder = 10000;
    static constexpr const char* kName = "mDownLoadLayer";
    static constexpr float kSlowNoticeSeconds = 15.0f;
    static constexpr int kMaxShownPercent = 99;
    static constexpr const char* kChartDoneName = "onSuccessCallBack";
    static constexpr const char* kSlowNoticeKey = "Download speed is slow, please wait a moment!";

    static DownLoadLayer* create();
    // A full-window layer named kName, listening for chart downloads.
    bool init() override;

    // The music file to fetch ("%d.mp3" of the song's music id).
    virtual const std::string& getSongStr() const { return songStr_; }
    virtual void setSongStr(const std::string& name) { songStr_ = name; }
    virtual int32_t getSongID() const { return songId_; }
    // The node's tag carries the song id too, so a driver sees which song
    // the screen fetches.
    virtual void setSongID(int32_t songId) {
        songId_ = songId;
        setTag(songId);
    }
    // Kept for callers; the screen does not use them.
    virtual const std::string& getBtnStr() const { return btnStr_; }
    virtual void setBtnStr(const std::string& text) { btnStr_ = text; }
    virtual int32_t getBtnTag() const { return btnTag_; }
    virtual void setBtnTag(int32_t tag) { btnTag_ = tag; }
    // Runs once, when both files are present.
    void setFinishCallback(const Callback& callback) { finishCallback_ = callback; }

    // The base behaviour (the view is built first), then, on the first
    // entry, starts what is missing.
    void onEnter() override;
    // Clears the music downloader's callbacks; downloads in flight go on.
    void onExit() override;
    ~DownLoadLayer() override;

    // The music's progress in percent: shown when higher than before, at
    // most 99.
    void updateDownLoad(float percent);
    // The music's end: (-666, -666) when it arrived, else the failure codes.
    void updataDownLoadSuccess(int32_t first, int32_t second);
    // "onSuccessCallBack": a chart download ended well.
    void onChartDownloaded();
    // Every second: the slow-download notice once 15 seconds have passed.
    void updateLoadTime(float dt);
    // The first call plays the button sound and removes the screen.
    void onClose();
    // Starts the chart download of "song/<name>".
    void onHotUpdateValue(const std::string& name);

    // The text shown for a music failure.
    static std::string failureText(int32_t first, int32_t second);

    float getLoadTime() const { return static_cast<float>(loadTime_); }
    float getDisplayedPercent() const { return displayedPercent_; }
    bool isMusicDone() const { return musicDone_; }
    bool isChartDone() const { return chartDone_; }
    bool isClosing() const { return isClosed(); }

protected:
    friend class engine::Factory;
    DownLoadLayer() = default;

    // The song, the spinner, the texts and the hidden close button; nothing
    // below the screen can be touched from then on.
    void buildView() override;

private:
    void startDownloads();
    // Preloads the music, runs the finish callback and closes, once both
    // files are there.
    void handOverWhenDone();
    void showNotice();
    // The notice's font, smaller when its text would not fit above the
    // screen's bottom edge.
    void fitMessage();
    // The chart file of the song below the writable directory.
    std::string chartPath() const;

    std::string songStr_;
    int32_t songId_ = -1;
    double loadTime_ = 0.0;
    int32_t mp3Id_ = -1;
    int32_t csvId_ = -1;
    std::string btnStr_;
    int32_t btnTag_ = 1;
    bool chartDone_ = false;
    bool musicDone_ = false;
    Callback finishCallback_;
    bool downloadsStarted_ = false;
    float displayedPercent_ = 0.0f;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
    engine::RefPtr<MySprite> closeBtn_;
    engine::RefPtr<MySelfLabelTTF> percentLabel_;
    engine::RefPtr<MultiLangLabelTTF> noticeLabel_;
};
