// The rating dialog ("mEvaluationDialog", opened by the settings page): the
// player picks one to five stars; five stars open the store's rating page,
// fewer open a questionnaire of five reasons to tick, then a thank-you panel.
//
// Panels, each popping in when shown: "bg1" (stars "mStar1".."mStar5", the
// rate button "mEvaluationBtn", hidden until a star is chosen, and the info
// plate "mInfoBg" with "mInfo"), "bg2" (reason rows "mReason0".."mReason4",
// each with its tick box "getIdel" and text "getLabel", and the submit button
// "mEvaluationBtn", dimmed and disabled until a reason is ticked) and "bg4"
// (the text "mThanksLabel"). Every panel has its title "title" with the icon
// "mTitleIcon", a subtitle "psLabel" (not "bg4") and a close button
// "mCloseBtn". The mask behind them, "mBgLayer", takes every touch.
//
// Stored on the five-star path only: "mEvaluationState" false, "mIsRate"
// true. The reasons are neither stored nor sent.
#pragma once

#include <cstdint>
#include <functional>

#include "Classes/menus/MenuDialog.h"
#include "engine/base/Factory.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class EvaluationDialog : public MenuDialog {
public:
    using Callback = std::function<void(engine::Node*)>;

    static constexpr int kStarCount = 5;
    static constexpr int kReasonCount = 5;
    static constexpr uint8_t kDimmedOpacity = 150;

    static EvaluationDialog* create();
    // A full-window layer.
    bool init() override;

    // Run when the dialog closes by its close button or after the store page
    // was opened.
    virtual const Callback& getFinishCallback() const { return finishCallback_; }
    virtual void setFinishCallback(const Callback& callback) { finishCallback_ = callback; }

    // A star (its tag is the rating) was tapped.
    void onGetFiveStarCallback(engine::Node* star);
    // The rate button: the store page for five stars, else the questionnaire.
    void onEvaluationCallback(engine::Node* button);
    void onGooglePlayCallback(engine::Node* sender);
    void onCreateQuestionnaire(engine::Node* sender);
    // A reason row (tag -1 not ticked, 1 ticked) was tapped.
    void onClickChangeBtn(engine::Node* row);
    void onSubmitCallback(engine::Node* sender);
    void onQuitCallback(engine::Node* sender);

    int32_t getStars() const { return stars_; }
    int32_t getTickedReasons() const { return tickedReasons_; }

    ~EvaluationDialog() override;

protected:
    friend class engine::Factory;
    EvaluationDialog() = default;

    // The mask and the stars panel.
    void buildView() override;
    // Keeps every text inside its panel, button or row.
    void fitLabels() override;

private:
    // A panel with its title and close button, centred `raise` above the
    // window centre, popping in.
    engine::Sprite* addPanel(const char* picture, const char* name, float raise);
    void addSubtitle(engine::Node* panel, const char* key, float belowTop, float boxWidth);
    // Runs the finish callback and removes the dialog (once).
    void close();

    Callback finishCallback_;
    int32_t stars_ = 0;
    int32_t tickedReasons_ = 0;
};
