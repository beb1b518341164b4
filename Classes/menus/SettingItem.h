// One row of the settings list: the row picture "setting/sz_bg_1.png" with an
// icon on the left, a title (a picture or a text label) after it and, when
// asked for, an arrow on the right. A row with a callback is a button that
// does not swallow touches (the list around it scrolls); a row without one
// claims no touches. A text title is kept inside the row, shrunk when a
// language's text is too long, also after a language change.
//
// Inside a scrolling list a row takes a tap only where the list shows it
// (ozk_IsInVisibleList), so rows scrolled out of sight stay inert.
#pragma once

#include <string>

#include "Classes/gui/MySprite.h"
#include "engine/base/Color3B.h"
#include "engine/base/RefPtr.h"

namespace engine {
class Label;
}  // namespace engine

class SettingItem : public MySprite {
public:
    static constexpr const char* kPicture = "setting/sz_bg_1.png";
    static constexpr const char* kArrowPicture = "setting/sz_bt_3.png";
    // The right end of a text title, as a share of the row width, when the
    // row carries a control there (switches, arrows, values).
    static constexpr float kTitleEndWithControl = 0.78f;
    // The same for the rows with a slider, whose bar starts further left.
    static constexpr float kTitleEndWithSlider = 0.5f;

    // A row with a text title (may be null) or a picture title (may be
    // null); `callback` may be empty for a row that only shows something.
    static SettingItem* create(const std::string& icon, const Callback& callback, engine::Label* titleLabel,
                               bool hasArrow, const engine::Color3B& arrowColor);
    static SettingItem* create(const std::string& icon, const Callback& callback, engine::Sprite* titleSprite,
                               bool hasArrow, const engine::Color3B& arrowColor);

    virtual engine::Sprite* getIcon() const { return icon_.get(); }
    virtual void setIcon(engine::Sprite* icon);
    virtual engine::Sprite* getTitle() const { return title_.get(); }
    virtual void setTitle(engine::Sprite* title);
    virtual engine::Label* getTitleTTF() const { return titleTTF_.get(); }
    virtual void setTitleTTF(engine::Label* title);
    virtual bool getHasArraw() const { return hasArraw_; }
    virtual void setHasArraw(bool hasArrow) { hasArraw_ = hasArrow; }
    // Stored only; the arrow picture is drawn untinted.
    virtual const engine::Color3B& getArrawColor() const { return arrawColor_; }
    virtual void setArrawColor(const engine::Color3B& color) { arrawColor_ = color; }

    // The row picture, the callback (none: no touches), not swallowing.
    bool init(const Callback& callback);
    // Places icon, title and arrow on the row.
    void initView();
    // A sprite anchored at its left middle, 15 points after the title's right
    // end (at half the row width without a title), vertically centred.
    void addDescription(engine::Sprite* sprite);
    // New pictures for the icon or a picture title.
    void updateIcon(const std::string& frame);
    void updateTitle(const std::string& frame);
    // A text title shows the translation of a new key.
    void updateTitleStringKey(const std::string& key);

    // Where a text title may reach, as a share of the row width (1 = the
    // row's right edge); the title is shrunk to end there.
    void setTitleEnd(float share);
    float getTitleEnd() const { return titleEnd_; }

    void onEnter() override;
    void onExit() override;
    ~SettingItem() override;

protected:
    friend class engine::Factory;
    SettingItem() = default;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

private:
    // Title size back to 1, then shrunk to fit before titleEnd_.
    void fitTitle();

    engine::RefPtr<engine::Sprite> icon_;
    engine::RefPtr<engine::Sprite> title_;
    engine::RefPtr<engine::Label> titleTTF_;
    bool hasArraw_ = false;
    engine::Color3B arrawColor_;
    float titleEnd_ = 0.95f;
};
