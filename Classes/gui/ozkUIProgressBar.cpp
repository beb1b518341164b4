/*
 * Stacks two bar timers built by the same method, so they share fill direction and anchor. The
 * node remembers the percentage and the anchor itself, which lets either picture be replaced or be
 * absent for a time without losing them.
 */
#include "Classes/gui/ozkUIProgressBar.h"

#include <algorithm>
#include <cmath>

#include "Classes/gui/ozkHelpers.h"
#include "engine/base/Factory.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

ozkUIProgressBar* ozkUIProgressBar::create(const std::string& progressImage,
                                           const std::string& backgroundImage) {
    return engine::Factory::create<ozkUIProgressBar>(
        [&](ozkUIProgressBar& bar) { return bar.initWithImages(progressImage, backgroundImage); });
}

bool ozkUIProgressBar::initWithImages(const std::string& progressImage, const std::string& backgroundImage) {
    if (!Node::init()) return false;
    // An empty name is not null here: it yields a bar on an empty sprite, whereas a null name
    // removes the picture.
    setProgressBg(backgroundImage.c_str());
    setProgress(progressImage.c_str());
    return true;
}

engine::ProgressTimer* ozkUIProgressBar::makeBar(const char* name) const {
    engine::ProgressTimer* bar = engine::ProgressTimer::create(ozk_CreateSprite(name));
    if (bar == nullptr) return nullptr;
    bar->setType(engine::ProgressTimer::Type::BAR);
    // Left to right: grows out of the left edge, full height throughout.
    bar->setMidpoint(engine::Vec2(0.0f, 0.0f));
    // Only the width changes with the percentage: at 25 a picture 200 wide shows its left 50.
    bar->setBarChangeRate(engine::Vec2(1.0f, 0.0f));
    bar->setAnchorPoint(barAnchor_);
    return bar;
}

void ozkUIProgressBar::setProgressBg(const char* name) {
    if (background_ != nullptr) {
        background_->removeFromParent();
        background_ = nullptr;
    }
    if (name == nullptr) {
        setContentSize(engine::Size::ZERO);
        return;
    }
    background_ = makeBar(name);
    if (background_ == nullptr) return;
    background_->setPercentage(100.0f);
    addChild(background_, 0);
    setContentSize(background_->getContentSize());
}

void ozkUIProgressBar::setProgress(const char* name) {
    if (progress_ != nullptr) {
        progress_->removeFromParent();
        progress_ = nullptr;
    }
    if (name == nullptr) return;
    progress_ = makeBar(name);
    if (progress_ == nullptr) return;
    progress_->setPercentage(percentage_);
    addChild(progress_, 1);
}

void ozkUIProgressBar::setPercentage(float percentage) {
    // NaN is handled first because it would pass through both comparisons unchanged. Otherwise 130
    // becomes 100 and -5 becomes 0. The value is stored even without a progress picture, and
    // setProgress applies it later.
    percentage_ = std::isnan(percentage) ? 0.0f : std::min(std::max(percentage, 0.0f), 100.0f);
    if (progress_ != nullptr) progress_->setPercentage(percentage_);
}

float ozkUIProgressBar::getPercentage() const {
    // Reads the timer and not the stored value, so it answers 0 while the picture is absent even
    // if a percentage is waiting.
    return progress_ != nullptr ? progress_->getPercentage() : 0.0f;
}

void ozkUIProgressBar::setAnchorPoint(const engine::Vec2& anchor) {
    // Kept for pictures made later, which makeBar anchors with it; the base class is not called,
    // so the node's own anchor stays as it is.
    barAnchor_ = anchor;
    if (background_ != nullptr) background_->setAnchorPoint(anchor);
    if (progress_ != nullptr) progress_->setAnchorPoint(anchor);
}

bool ozkUIProgressBar::inspectPercent(float* out) const {
    // False means there is no bar to read, and out is left untouched; out may also be null.
    if (progress_ == nullptr) return false;
    if (out != nullptr) *out = progress_->getPercentage();
    return true;
}
