// One row of the language screen: the language's own name
// "mDisplayNameLabel" on the row picture, and a check mark on the right. The
// row of the current language shows "setting/szyy_bg_1_2.png" and
// "setting/item_selected.png", the others "setting/szyy_bg_1.png" and
// "setting/item_selected_no.png"; every row follows "notify_language" from
// its construction to its destruction.
//
// A tap on the row of another language switches the game to it at once (and
// asks the song list to realign its labels); a touch that leaves the row or
// moves more than 5 points vertically (the list scrolls) chooses nothing. The
// row's touch listener does not swallow and lives while the row is on the
// stage; inside a list it claims only where the list shows the row.
#pragma once

#include <cstdint>
#include <string>

#include "Classes/gui/TapSprite.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"

class LanguageListItem : public TapSprite {
public:
    static constexpr const char* kRowPicture = "setting/szyy_bg_1.png";
    static constexpr const char* kCurrentRowPicture = "setting/szyy_bg_1_2.png";
    static constexpr const char* kCheckPicture = "setting/item_selected_no.png";
    static constexpr const char* kCurrentCheckPicture = "setting/item_selected.png";
    // A vertical move beyond this (points) makes the touch a scroll.
    static constexpr float kScrollDistance = 5.0f;

    static LanguageListItem* create(int32_t type, const std::string& displayName);

    virtual int32_t getLanguageType() const { return languageType_; }
    virtual void setLanguageType(int32_t type) { languageType_ = type; }
    virtual const std::string& getLanguageDisplayName() const { return languageDisplayName_; }
    virtual void setLanguageDisplayName(const std::string& name) { languageDisplayName_ = name; }
    // Stored only.
    virtual bool getIsSelected() const { return isSelected_; }
    virtual void setIsSelected(bool selected) { isSelected_ = selected; }

    // The row picture of the current language or of the others, then initView.
    bool init() override;
    // The name label and the check mark.
    void initView();
    // Shows another language (a reused row of the list).
    void updateView(int32_t type, const std::string& displayName);
    // The current language changed: pictures and places again.
    void onLanguageNotified(engine::Ref* sender);

    ~LanguageListItem() override;

protected:
    friend class engine::Factory;
    LanguageListItem();

    // Switches the game to this row's language.
    void onTap() override;
    // A vertical move beyond kScrollDistance: the list scrolls.
    bool tapMovedTooFar(const engine::Vec2& start, const engine::Vec2& at) const override;

private:
    bool isCurrent() const;
    // Row and check-mark pictures, the places of the check mark and the name.
    void refresh();

    int32_t languageType_ = 0;
    std::string languageDisplayName_;
    bool isSelected_ = false;
    engine::RefPtr<engine::Sprite> checkMark_;
};
