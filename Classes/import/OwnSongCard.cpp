/*
 * Brings a song card in line with the song it now shows. update() looks for each mark by name,
 * creates it the first time a song needs it and afterwards only retags it and switches its
 * visibility, so repeated calls add no duplicates. The card's children hold all the state; nothing
 * is kept here between calls.
 */
#include "Classes/import/OwnSongCard.h"

#include "Classes/data/SongModel.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/import/OwnSongLibrary.h"
#include "engine/scene/Node.h"

namespace {

constexpr int kMarkZOrder = 2;
constexpr int kButtonZOrder = 4;
constexpr float kRemoveScale = 0.5f;
const engine::Color3B kMarkColor(255, 214, 90);
const engine::Color3B kMissingColor(255, 120, 120);

// Takes null, since a mark may not have been created and a card may lack the child asked for.
void show(engine::Node* node, bool shown) {
    if (node != nullptr) node->setVisible(shown);
}

}  // namespace

void OwnSongCard::update(engine::Node* card, SongModel* song,
                         const std::function<void(engine::Node*)>& onRemove) {
    if (card == nullptr || song == nullptr) return;
    const bool own = OwnSongLibrary::isOwnSong(song);
    // Missing implies own, so the notice cannot show on a catalog song.
    const bool missing = own && OwnSongLibrary::isMissing(song);
    const engine::Size size = card->getContentSize();

    engine::Node* mark = card->getChildByName(kMarkName);
    if (mark == nullptr && own) {
        if (MySelfLabelTTF* label = MySelfLabelTTF::create("MY MUSIC", 22.0f, kMarkColor)) {
            label->setAnchorPoint(engine::Vec2::ANCHOR_TOP_RIGHT);
            label->setPosition(size.width - 64.0f, size.height - 10.0f);
            card->addChild(label, kMarkZOrder, kMarkName);
            mark = label;
        }
    }
    // A reused card may carry the tag of its former song, so the ID is set anew on each update.
    if (mark != nullptr) mark->setTag(song->getSongId());
    show(mark, own);

    engine::Node* remove = card->getChildByName(kRemoveName);
    if (remove == nullptr && own) {
        if (MySprite* button = ozk_CreateMySprite("home/kszb_bt_8.png", onRemove, ClickEffectScale)) {
            button->setIsSwallowTouch(false);
            button->setScale(kRemoveScale);
            button->setPosition(size.width - 30.0f, size.height - 28.0f);
            card->addChild(button, kButtonZOrder, kRemoveName);
            remove = button;
        }
    }
    // onRemove receives this button, and the tag tells it which song to remove.
    if (remove != nullptr) remove->setTag(song->getSongId());
    show(remove, own);

    engine::Node* notice = card->getChildByName(kMissingName);
    if (notice == nullptr && missing) {
        if (MySelfLabelTTF* label = MySelfLabelTTF::create("Music file missing", 22.0f, kMissingColor)) {
            label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            if (engine::Node* start = card->getChildByName("Start")) label->setPosition(start->getPosition());
            card->addChild(label, kButtonZOrder, kMissingName);
            notice = label;
        }
    }
    if (notice != nullptr) notice->setTag(song->getSongId());
    show(notice, missing);
    if (missing) {
        show(card->getChildByName("Start"), false);
        if (engine::Node* icon = card->getChildByName("mIcon"))
            show(icon->getChildByName("mShiTingtBtn"), false);
    } else if (engine::Node* icon = card->getChildByName("mIcon")) {
        // Brings the preview button back when a reused card moves on to a song whose music is
        // present.
        show(icon->getChildByName("mShiTingtBtn"), true);
    }
}
