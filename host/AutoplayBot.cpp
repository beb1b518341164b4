#include "host/AutoplayBot.h"

#include <cmath>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "host/HostRuntime.h"
#include "host/SceneQuery.h"

namespace host {
namespace {

// Frames between taps, so a button's press-release cycle completes.
constexpr int kTapCooldownFrames = 10;
// Largest finger movement in one frame.
constexpr float kMaxStep = 400.0f;
// How long the results stay on screen before the bot goes on, so the
// rewards and the gun progress play out first.
constexpr int kResultsFrames = 180;
// Presses of next/continue on one results screen before the bot goes home.
constexpr int kMaxResultsPresses = 3;
// Frames the song tab settles before the bot picks, and the picking limits.
constexpr int kSongTabFrames = 30;
constexpr int kMaxVideoTries = 2;
constexpr int kMaxScrolls = 6;
constexpr int kDragSteps = 12;
// The main button of the new-gun (and gift) dialog.
const char* const kGetGunMainButton = "ChooseGun/jswq_bt_3.png";

engine::Vec2 worldCentre(engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

bool isShown(engine::Node* node) {
    return node && SceneQuery::isVisibleOnScreen(node) && node->getOpacity() > 0;
}

// A node that is visible and not popping in (its scale has settled).
bool isReadyToPress(engine::Node* node) {
    if (!node || !SceneQuery::isVisibleOnScreen(node)) return false;
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (std::fabs(n->getScaleX()) < 0.9f || std::fabs(n->getScaleY()) < 0.9f) return false;
    }
    return true;
}

}  // namespace

bool AutoplayBot::parseMode(const std::string& text, Mode* out) {
    if (text == "on")
        *out = Mode::On;
    else if (text == "off")
        *out = Mode::Off;
    else if (text == "song")
        *out = Mode::Song;
    else
        return false;
    return true;
}

void AutoplayBot::setMode(Mode mode) {
    mode_ = mode;
    sawPlay_ = false;
}

void AutoplayBot::releaseFinger(HostRuntime& runtime) {
    if (!fingerDown_) return;
    fingerDown_ = false;
    runtime.touchUp(finger_);
}

void AutoplayBot::tap(HostRuntime& runtime, engine::Node* node) {
    const engine::Vec2 p = worldCentre(node);
    runtime.touchDown(p);
    runtime.touchUp(p);
    tapCooldown_ = kTapCooldownFrames;
}

bool AutoplayBot::goOn(HostRuntime& runtime, engine::Node* scene) {
    engine::Node* dialog = SceneQuery::findTopmost(scene, "mGetGunDialog", true);
    if (dialog) {
        for (engine::Node* n : SceneQuery::drawOrder(dialog)) {
            if (n->inspectImage() == kGetGunMainButton && isReadyToPress(n)) {
                if (tapCooldown_ == 0) tap(runtime, n);
                break;
            }
        }
        return true;
    }
    engine::Node* over = SceneQuery::findTopmost(scene, "mGameOver", true);
    if (!over) {
        gameOver_ = nullptr;
        return false;
    }
    if (over != gameOver_) {
        gameOver_ = over;
        gameOverFrames_ = 0;
        gameOverPresses_ = 0;
    }
    if (++gameOverFrames_ < kResultsFrames || tapCooldown_ > 0) return true;
    if (leaveResults_ || gameOverPresses_ >= kMaxResultsPresses) {
        // The next song cannot be opened from here: the song tab has others.
        engine::Node* home = SceneQuery::findTopmost(over, "mHomeBtn", true);
        if (isReadyToPress(home)) {
            leaveResults_ = false;
            tap(runtime, home);
        }
        return true;
    }
    engine::Node* next = SceneQuery::findTopmost(over, "mNextSongBtn", true);
    if (!isReadyToPress(next)) next = SceneQuery::findTopmost(over, "mContinueBtn", true);
    if (isReadyToPress(next)) {
        ++gameOverPresses_;
        tap(runtime, next);
    }
    return true;
}

bool AutoplayBot::handleOverlays(HostRuntime& runtime, engine::Node* scene) {
    if (engine::Node* download = SceneQuery::findTopmost(scene, "mDownLoadLayer", true)) {
        // Waited for; closed when it offers its close button (a failure, or
        // a download slower than it says it should be).
        engine::Node* close = SceneQuery::findTopmost(download, "mCloseBtn", true);
        if (isReadyToPress(close) && tapCooldown_ == 0) {
            putAside_.insert(download->getTag());
            if (SceneQuery::findTopmost(scene, "mGameOver", true)) leaveResults_ = true;
            tap(runtime, close);
        }
        return true;
    }
    // A rewarded video is on its way.
    if (SceneQuery::findTopmost(scene, "mVideoMcSp", false)) return true;
    if (engine::Node* offer = SceneQuery::findTopmost(scene, "mRewardCoins", true)) {
        engine::Node* close = SceneQuery::findTopmost(offer, "mCloseBtn", true);
        if (isReadyToPress(close) && tapCooldown_ == 0) tap(runtime, close);
        return true;
    }
    return false;
}

bool AutoplayBot::pickSong(HostRuntime& runtime, engine::Node* scene) {
    engine::Node* list = scene->getChildByName("mSongLayer");
    if (!list || !SceneQuery::isVisibleOnScreen(list)) {
        songTabFrames_ = 0;
        return false;
    }
    if (dragStep_ >= 0) return continueDrag(runtime);
    if (++songTabFrames_ < kSongTabFrames || tapCooldown_ > 0) return true;

    // The buttons the player sees: in the list's view, or on the
    // recommended card.
    engine::Node* table = list->getChildByName("mTableView");
    if (!table) return true;
    const engine::Vec2 origin = table->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Size& size = table->getContentSize();
    const engine::Rect view(origin.x, origin.y, size.width, size.height);
    engine::Node* start = nullptr;
    engine::Node* video = nullptr;
    for (engine::Node* n : SceneQuery::drawOrder(list)) {
        const bool isStart = n->getName() == "Start";
        if ((!isStart && n->getName() != "Video") || !isReadyToPress(n) || n->getOpacity() == 0) continue;
        bool onTopCard = false;
        for (engine::Node* a = n; a && !onTopCard; a = a->getParent())
            onTopCard = a->getName() == "mTopSongs";
        if (!onTopCard && !view.containsPoint(worldCentre(n))) continue;
        const int id = n->getTag();
        if (putAside_.count(id)) continue;
        if (isStart && (!start || picks_[id] < picks_[start->getTag()])) start = n;
        if (!isStart && !video && videoTries_[id] < kMaxVideoTries) video = n;
    }

    engine::Node* chosen = nullptr;
    if (start && picks_[start->getTag()] == 0) {
        chosen = start;
    } else if (video) {
        chosen = video;
        ++videoTries_[video->getTag()];
    } else if (scrolls_ < kMaxScrolls) {
        // Look further down (or back up) the list for songs not played yet.
        ++scrolls_;
        dragStep_ = 0;
        dragAt_ = engine::Vec2(view.origin.x + view.size.width * 0.5f,
                               view.origin.y + view.size.height * (scrollUp_ ? 0.2f : 0.8f));
        dragBy_ = view.size.height * (scrollUp_ ? 0.6f : -0.6f);
        return continueDrag(runtime);
    } else {
        scrollUp_ = !scrollUp_;
        chosen = start;
    }
    scrolls_ = 0;
    songTabFrames_ = 0;
    if (chosen) {
        ++picks_[chosen->getTag()];
        tap(runtime, chosen);
    }
    return true;
}

bool AutoplayBot::continueDrag(HostRuntime& runtime) {
    if (dragStep_ == 0) {
        runtime.touchDown(dragAt_);
    } else if (dragStep_ <= kDragSteps) {
        const float f = static_cast<float>(dragStep_) / static_cast<float>(kDragSteps);
        runtime.touchMove(engine::Vec2(dragAt_.x, dragAt_.y + dragBy_ * f));
    } else {
        runtime.touchUp(engine::Vec2(dragAt_.x, dragAt_.y + dragBy_));
        dragStep_ = -1;
        songTabFrames_ = 0;  // let the list come to rest
        return true;
    }
    ++dragStep_;
    return true;
}

void AutoplayBot::beforeFrame(HostRuntime& runtime) {
    if (mode_ == Mode::Off) return;
    if (tapCooldown_ > 0) --tapCooldown_;
    engine::Node* scene = runtime.runningScene();
    if (!scene) return;

    // Decline a revive.
    engine::Node* no = SceneQuery::findTopmost(scene, "noBtn", true);
    if (no) {
        releaseFinger(runtime);
        if (isReadyToPress(no) && tapCooldown_ == 0) tap(runtime, no);
        return;
    }
    if (mode_ == Mode::On && (handleOverlays(runtime, scene) || goOn(runtime, scene))) {
        releaseFinger(runtime);
        return;
    }
    if (mode_ == Mode::On && pickSong(runtime, scene)) return;

    engine::Node* layer = SceneQuery::findTopmost(scene, "mHomeLayer", false);
    engine::Node* crosshair = layer ? SceneQuery::findTopmost(layer, "mCrosshair", false) : nullptr;
    if (!layer || !SceneQuery::isVisibleOnScreen(layer) || !crosshair) {
        releaseFinger(runtime);
        if (sawPlay_ && mode_ == Mode::Song) mode_ = Mode::Off;  // the play layer handed over
        return;
    }
    sawPlay_ = true;
    play(runtime, layer, crosshair);
}

void AutoplayBot::play(HostRuntime& runtime, engine::Node* layer, engine::Node* crosshair) {
    const engine::Vec2 aim = crosshair->convertToWorldSpaceAR(engine::Vec2::ZERO);

    // The ready page (or a pause) waits for a tap.
    engine::Node* guide = SceneQuery::findTopmost(layer, "mGuideBg", false);
    engine::Node* pausePanel = SceneQuery::findTopmost(runtime.runningScene(), "mBgLayer", false);
    if (pausePanel) return;
    if (guide && SceneQuery::isVisibleOnScreen(guide)) {
        releaseFinger(runtime);
        if (tapCooldown_ == 0) {
            runtime.touchDown(aim);
            runtime.touchUp(aim);
            tapCooldown_ = kTapCooldownFrames;
            lastCrosshairX_ = aim.x;
            lastSentDx_ = 0;
        }
        return;
    }

    // Learn how far the crosshair follows the finger (the aim sensitivity).
    if (std::fabs(lastSentDx_) > 4.0f) {
        const float moved = aim.x - lastCrosshairX_;
        const float ratio = moved / lastSentDx_;
        if (ratio > 0.05f && ratio < 20.0f) aimFactor_ = 0.5f * aimFactor_ + 0.5f * ratio;
    }

    // The lowest visible block still above the judgement line.
    std::vector<engine::Node*> nodes = SceneQuery::drawOrder(layer);
    engine::Node* target = nullptr;
    float targetY = 0;
    for (engine::Node* n : nodes) {
        if (n->getTypeName() != "BlockSprite" || !isShown(n)) continue;
        const engine::Vec2 p = n->convertToWorldSpaceAR(engine::Vec2::ZERO);
        if (p.y < aim.y - 1.0f) continue;
        if (!target || p.y < targetY) {
            target = n;
            targetY = p.y;
        }
    }

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (!fingerDown_) {
        finger_ = engine::Vec2(win.width / 2, aim.y - 150.0f);
        runtime.touchDown(finger_);
        fingerDown_ = true;
        lastSentDx_ = 0;
        lastCrosshairX_ = aim.x;
        return;
    }
    if (!target) {
        lastSentDx_ = 0;
        lastCrosshairX_ = aim.x;
        return;
    }

    const float wanted = target->convertToWorldSpaceAR(engine::Vec2::ZERO).x;
    float dx = (wanted - aim.x) / aimFactor_;
    if (dx > kMaxStep) dx = kMaxStep;
    if (dx < -kMaxStep) dx = -kMaxStep;
    if (std::fabs(dx) < 0.5f) {
        lastSentDx_ = 0;
        lastCrosshairX_ = aim.x;
        return;
    }
    // Keep the finger on the screen: lift and put it down again when it
    // would leave.
    if (finger_.x + dx < 0 || finger_.x + dx > win.width) {
        releaseFinger(runtime);
        finger_ = engine::Vec2(dx > 0 ? 0.0f : win.width, aim.y - 150.0f);
        runtime.touchDown(finger_);
        fingerDown_ = true;
    }
    finger_.x += dx;
    runtime.touchMove(finger_);
    lastSentDx_ = dx;
    lastCrosshairX_ = aim.x;
}

}  // namespace host
