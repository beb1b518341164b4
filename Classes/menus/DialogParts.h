// The parts the menus' dialogs are made of:
//
// - the title row: the ornament "Check/szyc_pic_2.png" ("mTitleIcon") and a
//   translated title beside it, centred as a pair on their parent;
// - a captioned button: a clickable picture with a translated caption
//   centred on it;
// - the close button "mCloseBtn": "ChooseGun/jswq_bt_1.png" at a panel's
//   top-right corner, half of it inside the panel, 150 points above its top.
#pragma once

#include <string>

#include "Classes/gui/MySprite.h"
#include "engine/base/Color3B.h"

class MultiLangLabelTTF;

namespace engine {
class Node;
}  // namespace engine

class DialogParts {
public:
    static constexpr const char* kTitleIconPicture = "Check/szyc_pic_2.png";
    static constexpr const char* kTitleIconName = "mTitleIcon";
    static constexpr const char* kClosePicture = "ChooseGun/jswq_bt_1.png";
    static constexpr const char* kCloseName = "mCloseBtn";
    static constexpr float kCloseAboveTop = 150.0f;

    // The ornament and the title `titleName` (the translation of `key`),
    // both at height `y` of `parent` at `z`, not centred yet: fitTitleRow
    // centres them. Returns the title, null when it cannot be made.
    static MultiLangLabelTTF* addTitleRow(engine::Node* parent, const std::string& key, float fontSize,
                                          const engine::Color3B& color, float y, const std::string& titleName,
                                          int z);
    // The title `titleName` of `parent` takes the current language, shrinks
    // so that it and the ornament fit `room` with `gap` between them, and
    // the pair is centred on `parent`. Nothing without both.
    static void fitTitleRow(engine::Node* parent, const std::string& titleName, float room, float gap);

    // What a captioned button shows on its picture.
    struct Caption {
        std::string key{};
        float fontSize = 40.0f;
        engine::Color3B color = engine::Color3B::WHITE;
        std::string name{};
        int z = 1;
    };
    // The clickable `picture` added to `parent` at `z` (named `name`, or
    // after its picture when `name` is empty) with the caption anchored at
    // its centre. Null when the picture cannot be loaded.
    static MySprite* addCaptionedButton(engine::Node* parent, int z, const std::string& name,
                                        const std::string& picture, const MySprite::Callback& onTap,
                                        EClickEffect effect, const Caption& caption);

    // The close button of `panel` at `z`, pressed with the shrink effect.
    static MySprite* addCloseButton(engine::Node* panel, int z, const MySprite::Callback& onTap);
};
