/*
 * Shows the shop: a header with tabs and one page at a time, which has a showcase on top and a
 * scrolling grid of cells below. Tapping a cell changes the showcase and the highlight; the button
 * inside it leads through payment or a rewarded video to unlocking, equipping and a redraw. Pages
 * are found by name among the children, while gunCells_ and skinCells_ hold the cells, so a change
 * of tab clears both through onRemoveNode. Video results arrive later by polling, with the chosen
 * item kept in selectedGunId_ or selectedSkinId_. A cell's tag is its item's ID.
 */
#include "Classes/menus/ShopLayerDialog.h"

#include <cmath>
#include <string>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/menus/GetGunDialog.h"
#include "Classes/menus/GoldPayment.h"
#include "Classes/menus/ItemActionButton.h"
#include "Classes/menus/ShowcaseTouchArea.h"
#include "Classes/menus/VideoUnlock.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kClickSound = "mp3/btn.mp3";
// These keys name the dialog's timers. A video's key goes to startVideo and again to
// VideoUnlock::ended in its poll function, so both places must use the same one. The three kinds
// of video have separate keys, which keeps their polls apart.
constexpr const char* kRotateKey = "ShopLayerDialog.updateSprite3DRotate";
constexpr const char* kGunVideoKey = "ShopLayerDialog.updateVideoCallback";
constexpr const char* kGunUpVideoKey = "ShopLayerDialog.updateVideoUpCallback";
constexpr const char* kSkinVideoKey = "ShopLayerDialog.updateSkinVideoCallback";

// Layout (design points).
constexpr float kTabSlot = 169.0f;
constexpr float kTabRise = 32.0f;
constexpr float kScrollBottom = 90.0f;
constexpr int kPageZOrder = 5;
constexpr int kHeaderZOrder = 20;
constexpr int kScrollZOrder = 10;
constexpr int kTouchAreaZOrder = 10;
constexpr float kTouchAreaHeight = 320.0f;
constexpr float kGunRowStep = 510.0f;
constexpr float kGunColumnStep = 350.0f;
constexpr float kSkinRowStep = 365.0f;
constexpr float kSkinColumnStep = 238.0f;
constexpr float kIconGap = 12.0f;
constexpr float kNameMargin = 12.0f;
const engine::Color3B kGunNameColor(251, 236, 255);

// A null parent gives null, so a lookup such as child(gunPage(), ...) also works while another
// page is open.
engine::Node* child(const engine::Node* parent, const char* name) {
    return parent != nullptr ? parent->getChildByName(name) : nullptr;
}

// The cell's name plate and the name after it, fitted inside the cell.
void addNamePlate(MySprite* cell, const std::string& name, float plateX, float plateDown, float gap,
                  float fontSize, const engine::Color3B& color) {
    const engine::Size size = cell->getContentSize();
    engine::Sprite* plate = ozk_CreateSprite("gunlayer/sdqx_bg_2_6.png");
    // plateDown counts from the cell's top edge, while y grows upwards.
    plate->setPosition(plateX, size.height - plateDown);
    cell->addChild(plate, 2, "mNamePlate");
    MySelfLabelTTF* label = MySelfLabelTTF::create(name, fontSize, color);
    if (label == nullptr) return;
    // The name starts after the plate's right half and the gap. A plate 60 wide at x 70 with a gap
    // of 20 gives 70 + 30 + 20 = 120, and in a cell 330 wide the name may then take 330 - 120 - 12
    // = 198.
    const float left = plateX + plate->getContentSize().width * 0.5f + gap;
    label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    label->setPosition(left, plate->getPositionY());
    ozk_FitWidth(label, size.width - left - kNameMargin);
    cell->addChild(label, 2, "mNameLabel");
}

// The text of a key with one number in it ("level_up").
std::string formatKey(const char* key, int value) {
    // The translation itself serves as the format string, so the text in each language needs one
    // integer placeholder: "Up %d" with 300 gives "Up 300".
    return ozk_formatText(MultiLanguageManagerLabel::getInstance()->getNewString(key), value);
}

// What the actions of the gun cells and the skin cells look like.
struct CellLook {
    const char* goldButton;
    float goldFont;
    // The equip button, also the one that unlocks by video.
    const char* equipButton;
    const char* equippedMark;
    float starIconRaise;
};
const CellLook kGunCellLook{"gunlayer/sdqx_bt_4.png", 32.0f, "gunlayer/sdqx_bt_1.png",
                            "gunlayer/sdqx_bt_3.png", 2.0f};
const CellLook kSkinCellLook{"gunlayer/sdk_bt_2.png", 30.0f, "gunlayer/sdk_bt_1.png", "gunlayer/sdk_bt_3.png",
                             0.0f};
constexpr const char* kStarPlate = "gunlayer/sdk_bt_2.png";
constexpr float kStarFont = 36.0f;
constexpr float kActionFont = 33.0f;

// A button showing a price (or another text) with the gold icon beside it.
MySprite* createGoldButton(const char* picture, int id, const std::string& text, float fontSize,
                           const ItemActionButton::Action& action) {
    MySprite* button = ItemActionButton::create(picture, id, action, false);
    if (button != nullptr) {
        engine::Label* label = ItemActionButton::addTextLabel(button, text, fontSize);
        ItemActionButton::addIcon(button, label, "gunlayer/sdqx_bt_4_2.png", "mGoldIcon", kIconGap);
    }
    return button;
}

// The action of a locked item bought with gold (`gold` is its price) or, for
// a price of 0, unlocked by rewarded video.
void addUnlockButton(engine::Node* buttonNode, const engine::Vec2& at, int id, int gold, const CellLook& look,
                     const ItemActionButton::Action& buy, const ItemActionButton::Action& watch) {
    MySprite* button =
        gold != 0 ? createGoldButton(look.goldButton, id, ozk_formatText("%d", gold), look.goldFont, buy)
                  : ItemActionButton::createVideoButton(look.equipButton, id, watch, false, kActionFont,
                                                        "gunlayer/sdqx_bt_2_2.png", {kIconGap});
    if (button == nullptr) return;
    button->setPosition(at);
    buttonNode->addChild(button, 1, "mUnlockBtn");
}

// The star requirement plate of a cell, tagged with the item's ID.
void addStarPlate(engine::Node* buttonNode, const engine::Vec2& at, int id, int needStars,
                  const CellLook& look) {
    ItemActionButton::addStarPlate(buttonNode, 1, at, kStarPlate, needStars, kStarFont,
                                   {kIconGap, 1.0f, look.starIconRaise})
        ->setTag(id);
}

// The picture of every cell, the chosen one's highlighted (and its glow, when
// it has one, shown).
void highlightCell(const std::vector<engine::RefPtr<MySprite>>& cells, int id, const char* chosenPicture,
                   const char* picture) {
    // An ID that no cell has turns the highlight off everywhere. Skin cells are built without an
    // "mTxTuSp" child, so for them just the picture changes.
    for (const engine::RefPtr<MySprite>& cell : cells) {
        const bool chosen = cell->getTag() == id;
        ozk_SetPicture(cell.get(), chosen ? chosenPicture : picture);
        if (engine::Node* glow = cell->getChildByName("mTxTuSp")) glow->setVisible(chosen);
    }
}

}  // namespace

ShopLayerDialog::~ShopLayerDialog() = default;

ShopLayerDialog* ShopLayerDialog::create() {
    return engine::Factory::create<ShopLayerDialog>();
}

bool ShopLayerDialog::init() {
    if (!Node::init()) return false;
    const engine::Size win = ozk_WinSize();
    setContentSize(win);
    // The height at which list and header meet. Header, pages and showcase are placed by it, so it
    // is set before the view is built: a window 1280 high gives 640 + 207 = 847.
    headerY_ = win.height * 0.5f + 117.0f + 80.0f + 10.0f;
    return true;
}

void ShopLayerDialog::onEnter() {
    Node::onEnter();
    // The view is built once. On a later enter just the turning has to be restarted, since onExit
    // stopped it, and only while the gun page shows a model.
    if (viewBuilt_) {
        // Back on the stage: the model turns again.
        if (child(gunPage(), "mCurGunTop") != nullptr) {
            schedule([this](float dt) { updateSprite3DRotate(dt); }, kRotateKey);
        }
        return;
    }
    initView();
}

void ShopLayerDialog::onExit() {
    // The timers call member functions, so they are stopped before the node leaves the stage.
    // viewBuilt_ stays set, and the children are kept for the next enter.
    unscheduleAllCallbacks();
    Node::onExit();
}

// ---------------------------------------------------------------------------
// View and tabs

void ShopLayerDialog::initView() {
    if (viewBuilt_) return;
    viewBuilt_ = true;
    const engine::Size win = ozk_WinSize();

    // Nothing below the shop reacts while it shows.
    if (engine::Scale9Sprite* mask = ozk_CreateWindowMask(0)) {
        addChild(mask, -10, "mMaskLayer");
        ozk_SwallowAllTouches(mask);
    }
    GameData::getInstance()->addBg(this, true);
    // The stage behind the item on top hangs from the top of the window.
    engine::Sprite* stage = ozk_CreateSprite("gunlayer/sdqx_bg_1.png");
    stage->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
    stage->setPosition(win.width * 0.5f, win.height);
    addChild(stage, 0, "mStageBg");

    // The header stands on the list's top edge, so that no row hides under
    // it.
    engine::Sprite* header = ozk_CreateSprite("home/sy_bg_1.png");
    header->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    header->setPosition(win.width * 0.5f, headerY_);
    addChild(header, kHeaderZOrder, "mShopTypeNode");
    // The header takes the touches on it, so the hidden cells scrolled
    // under it never react.
    engine::EventListenerTouchOneByOne* headerTouch = engine::EventListenerTouchOneByOne::create();
    headerTouch->setSwallowTouches(true);
    headerTouch->onTouchBegan = [header](engine::Touch* touch, engine::Event*) {
        return header->isVisible() && ozk_ContainsWorldPoint(header, touch->getLocation());
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(headerTouch,
                                                                                                  header);

    const engine::Vec2 centre = perVec(0.5f, 0.5f, header);
    engine::Sprite* track = ozk_CreateSprite("gunlayer/sdqx_bg_3.png");
    track->setPosition(centre.x, centre.y + kTabRise);
    header->addChild(track, 0);
    engine::Sprite* underline = ozk_CreateSprite("gunlayer/sdqx_bg_4_2.png");
    underline->setPosition(centre);
    header->addChild(underline, 0);
    // Three lines bound two slots 169 wide. Measured from the header's centre they fall at -340,
    // -171 and -2, and the tabs added next sit midway between them at -255.5 and -86.5.
    for (int i = -1; i <= 1; ++i) {
        engine::Sprite* separator = ozk_CreateSprite("gunlayer/sdqx_bg_4.png");
        separator->setPosition(centre.x + (static_cast<float>(i) + 0.5f) * kTabSlot - 255.5f,
                               centre.y + kTabRise);
        header->addChild(separator, 1);
    }
    addTab(header, "mGun", 169.0f, -255.5f, "gunlayer/sdqx_ic_1.png");
    addTab(header, "mSkin", 128.0f, -86.5f, "gunlayer/sdqx_ic_2.png");

    // Opening is not a tap: the first page comes without the click.
    openTab(kTabGun);
}

void ShopLayerDialog::addTab(engine::Node* header, const char* name, float width, float offsetX,
                             const char* icon) {
    // The button has no picture of its own; addXzSp and the icon make it visible. onChangeSongs
    // goes by the name given to it below.
    MySprite* tab = MySprite::createEmpty(
        engine::Size(width, 64.0f), [this](MySprite* sender) { onChangeSongs(sender); }, ClickEffectNone);
    if (tab == nullptr) return;
    const engine::Vec2 centre = perVec(0.5f, 0.5f, header);
    tab->setPosition(centre.x + offsetX, centre.y + kTabRise);
    header->addChild(tab, 2, name);
    addXzSp(tab);
    engine::Sprite* sp = ozk_CreateSprite(icon);
    sp->setPosition(perVec(0.5f, 0.5f, tab));
    tab->addChild(sp, 2, "mSp");
}

void ShopLayerDialog::addXzSp(engine::Node* tab) {
    // Both highlights use one picture and lie in the same place. The "off" one gets opacity 0, so
    // onChangeBtnState makes a tab look unselected by showing it instead of the other.
    for (const char* name : {kTabHighlight, kTabHighlightOff}) {
        engine::Sprite* highlight = ozk_CreateSprite("gunlayer/sdqx_bt_5.png");
        highlight->setPosition(perVec(0.5f, 0.5f, tab));
        tab->addChild(highlight, 1, name);
    }
    if (engine::Node* off = tab->getChildByName(kTabHighlightOff)) off->setOpacity(0);
}

void ShopLayerDialog::onChangeSongs(engine::Node* tab) {
    GameData::getInstance()->playEffect(kClickSound);
    const std::string name = tab != nullptr ? tab->getName() : std::string();
    // Any other name, and a null tab as well, falls back to the gun page.
    openTab(name == "mSkin" ? kTabSkin : (name == "mScenario" ? kTabScenario : kTabGun));
}

void ShopLayerDialog::openTab(int chosen) {
    // Tapping the open tab must not rebuild its page, which would lose the scroll position and the
    // item on show.
    if (chosen == curTab_) return;
    curTab_ = chosen;
    onChangeBtnState(chosen);
    if (chosen == kTabGun) {
        addGun();
    } else if (chosen == kTabSkin) {
        addSkin();
    } else {
        addScenario();
    }
}

void ShopLayerDialog::onChangeBtnState(int tab) {
    engine::Node* header = getChildByName("mShopTypeNode");
    // The order must follow the tab numbers, as the index is compared with `tab`. initView adds no
    // "mScenario" button, so the search for it gives null and is skipped.
    const char* const names[] = {"mGun", "mSkin", "mScenario"};
    for (int i = 0; i < 3; ++i) {
        engine::Node* button = child(header, names[i]);
        if (button == nullptr) continue;
        if (engine::Node* on = button->getChildByName(kTabHighlight)) on->setVisible(i == tab);
        if (engine::Node* off = button->getChildByName(kTabHighlightOff)) off->setVisible(i != tab);
    }
}

void ShopLayerDialog::onRemoveNode() {
    // Besides the page nodes, this clears what a page leaves outside them: the turning timer, the
    // drag flag and the cell lists. The lists hold references, so without clearing them removed
    // cells would live on and still be updated.
    unschedule(kRotateKey);
    dragging_ = false;
    for (const char* name : {"mGunNode", "mSkinNode", "mScenarioNode"}) removeChildByName(name);
    gunCells_.clear();
    skinCells_.clear();
}

engine::Node* ShopLayerDialog::addPage(const char* name, float contentHeight) {
    const engine::Size win = ozk_WinSize();
    engine::Node* page = engine::Node::create();
    addChild(page, kPageZOrder, name);
    // The list reaches from 90 up to headerY_, where the header's bottom edge stands: with
    // headerY_ at 847 it is 757 high.
    const engine::Size view(win.width, headerY_ - kScrollBottom);
    engine::ScrollView* scroll = engine::ScrollView::create(view);
    scroll->setDirection(engine::ScrollView::Direction::VERTICAL);
    scroll->setPosition(0.0f, kScrollBottom);
    page->addChild(scroll, kScrollZOrder, "mScrollView");
    scroll->setContentSize(engine::Size(win.width, contentHeight));
    // Opens the list at its top row: content 1560 high in a view of 757 gets the offset 757 - 1560
    // = -803.
    scroll->setContentOffset(engine::Vec2(0.0f, view.height - contentHeight));
    return page;
}

engine::Node* ShopLayerDialog::gunPage() const {
    return getChildByName("mGunNode");
}

engine::Node* ShopLayerDialog::skinPage() const {
    return getChildByName("mSkinNode");
}

void ShopLayerDialog::addScenario() {
    onRemoveNode();
    engine::Node* page = engine::Node::create();
    addChild(page, kPageZOrder, "mScenarioNode");
}

// ---------------------------------------------------------------------------
// Gun page

void ShopLayerDialog::addGun() {
    onRemoveNode();
    GameData* data = GameData::getInstance();
    const int n = data->getGunCount();
    // Rounds up to whole rows: 5 guns give (5 - 1) / 2 + 1 = 3. The test on n is needed because (0
    // - 1) / 2 is 0 in C++, which would count one row for an empty shop.
    const int rows = n >= 1 ? (n - 1) / 2 + 1 : 0;
    // The bottom row's centre comes out at 510 - 225 = 285. For 3 rows the first centre is 1305
    // and the content is 1305 + 255 = 1560 high, so the rows stand at 1305, 795 and 285.
    const float firstRowY = static_cast<float>(rows) * kGunRowStep - 225.0f;
    const float contentHeight = n >= 1 ? std::floor(firstRowY + 255.0f) : 0.0f;
    engine::Node* page = addPage("mGunNode", contentHeight);
    if (n < 1) return;

    // Has to follow addPage, since it looks the page up by name. The -1 stands for the gun in use.
    addCurGunTop(-1);
    auto* scroll = dynamic_cast<engine::ScrollView*>(page->getChildByName("mScrollView"));
    const engine::Size win = ozk_WinSize();
    for (int i = 0; i < n; ++i) {
        GunModel* gun = data->getGunByIndex(i);
        // The place of a missing gun stays empty, because positions go by i.
        if (gun == nullptr) continue;
        MySprite* cell = ozk_CreateMySprite(
            "gunlayer/sdqx_bg_2.png", [this](MySprite* sender) { onGunCellTap(sender); }, ClickEffectNone);
        if (cell == nullptr) continue;
        // A finger that comes down on a cell must still be able to scroll the list.
        cell->setIsSwallowTouch(false);
        cell->setTag(gun->getGunId());
        const int row = i / 2;
        const int column = i % 2;
        cell->setPosition(win.width * 0.5f + (static_cast<float>(column) - 0.5f) * kGunColumnStep,
                          firstRowY - static_cast<float>(row) * kGunRowStep);
        scroll->getContainer()->addChild(cell, 1, "mGunCell");
        gunCells_.emplace_back(cell);

        const engine::Vec2 middle = perVec(0.5f, 0.5f, cell);
        engine::Sprite* glow = ozk_CreateSprite("gunlayer/txtu.png");
        glow->setPosition(middle);
        glow->setVisible(false);
        cell->addChild(glow, 1, "mTxTuSp");
        addNamePlate(cell, gun->getGunName(), 70.0f, 60.0f, 20.0f, 32.0f, kGunNameColor);
        engine::Sprite* picture = ozk_CreateSprite(gun->getGunImageTop());
        picture->setPosition(middle);
        cell->addChild(picture, 2, "mGunImage");
        // Drawn as locked at first. addUserBtn below takes the dimming and the lock away again if
        // the star unlock there has made the gun an owned one.
        if (gun->getGunType() != 0) {
            picture->setOpacity(kLockedOpacity);
            engine::Sprite* lock = ozk_CreateSprite("gunlayer/sdqx_pic_4.png");
            lock->setAnchorPoint(engine::Vec2::ANCHOR_TOP_RIGHT);
            lock->setPosition(middle + engine::Vec2(169.0f, 176.0f));
            cell->addChild(lock, 3, "mUnlockedSp");
        }
        addUserBtn(cell);
    }
    onShowGunTxTuSp(data->getCurGun());
}

void ShopLayerDialog::onGunCellTap(MySprite* cell) {
    GameData* data = GameData::getInstance();
    data->playEffect(kClickSound);
    const int gunId = cell->getTag();
    // A tap on such a gun is heard but leaves the showcase and the highlight as they were.
    if (data->IsAddGunComingSoon(gunId)) return;
    addCurGunTop(gunId);
    onShowGunTxTuSp(gunId);
}

void ShopLayerDialog::onShowGunTxTuSp(int gunId) {
    highlightCell(gunCells_, gunId, "gunlayer/sdqx_bg_2_2.png", "gunlayer/sdqx_bg_2.png");
}

void ShopLayerDialog::addCurGunTop(int gunId) {
    engine::Node* page = gunPage();
    // Also reached through equipGun when a video ends after the player has moved to another tab;
    // there is no showcase to change then.
    if (page == nullptr) return;
    // The old model, touch area and lock go first, so that a change from a locked to an owned gun
    // leaves no lock behind. The sparkles "mTXp1" are not in this list and are kept while the page
    // lives.
    for (const char* name : {"mCurGunTop", ShowcaseTouchArea::kName, "mUnlockedSp"})
        page->removeChildByName(name);

    GameData* data = GameData::getInstance();
    const int shownId = gunId == -1 ? data->getCurGun() : gunId;
    const GunModel* gun = data->getGunByID(shownId);
    const bool locked = gun != nullptr && gun->getGunType() != 0;
    const engine::Size win = ozk_WinSize();
    const engine::Vec2 at(win.width * 0.5f, win.height * 0.18359375f + headerY_);

    if (engine::Model3D* model = data->addCurGun3DTop(shownId)) {
        model->setPosition(at);
        model->setScale(model->getScale() * 0.9f);
        page->addChild(model, 2, "mCurGunTop");
        if (locked) {
            model->setOpacity(kLockedOpacity);
            engine::Sprite* lock = ozk_CreateSprite("gunlayer/sdqx_pic_3.png");
            lock->setPosition(at);
            page->addChild(lock, 3, "mUnlockedSp");
        }
    }
    if (page->getChildByName("mTXp1") == nullptr) {
        if (engine::ParticleSystem* sparkles = engine::ParticleSystem::create("home/sy_xing.plist")) {
            sparkles->setPosition(win.width * 0.5f, win.height * 0.1875f + headerY_);
            page->addChild(sparkles, 1, "mTXp1");
        }
    }

    // A drag cut off by the rebuild could otherwise leave the flag set, and updateSprite3DRotate
    // would then keep the new model still.
    dragging_ = false;
    schedule([this](float dt) { updateSprite3DRotate(dt); }, kRotateKey);

    ShowcaseTouchArea::Handlers handlers;
    // For a locked gun the handlers stay empty: its touch area is still added, but a drag does not
    // turn the model, which goes on turning by itself.
    if (!locked) {
        handlers = ShowcaseTouchArea::spinning(dragging_, kDragDegreesPerPoint,
                                               [this](float degrees) { turnModel(degrees); });
    }
    if (engine::Node* area = ShowcaseTouchArea::createBelow(at, kTouchAreaHeight, handlers)) {
        page->addChild(area, kTouchAreaZOrder);
    }
}

void ShopLayerDialog::updateSprite3DRotate(float dt) {
    // While a finger turns the model the automatic turn rests; otherwise the two would add up.
    if (dragging_) return;
    turnModel(kTurnDegreesPerSecond * dt);
}

void ShopLayerDialog::turnModel(float degrees) {
    // The model is looked up at each turn because addCurGunTop replaces it when a gun is shown; a
    // stored pointer could outlive it.
    ozk_TurnAboutVertical(child(gunPage(), "mCurGunTop"), degrees);
}

void ShopLayerDialog::addUserBtn(MySprite* cell) {
    if (cell == nullptr) return;
    // The old actions go before the new ones are added, so the method can be called again after
    // any change. Tap handlers lead back here and may remove the very button that was tapped,
    // which is why they pass its tag on as a number and must not use the button afterwards.
    cell->removeChildByName("mBtnNode");
    engine::Node* buttonNode = engine::Node::create();
    cell->addChild(buttonNode, 4, "mBtnNode");

    GameData* data = GameData::getInstance();
    const int gunId = cell->getTag();
    GunModel* gun = data->getGunByID(gunId);
    if (gun == nullptr) return;
    // Comes before the type is read below, so that a gun which the stars unlock gets its equip
    // button in the same pass.
    data->unlockGunByStars(gunId);
    const engine::Vec2 at(cell->getContentSize().width * 0.5f, gunButtonHeight_);
    const int type = gun->getGunType();

    // Tested before the type: such a gun shows just a text here, whether it is owned or not.
    if (data->getChickenGun(gun)) {
        if (MultiLangLabelTTF* label =
                MultiLangLabelTTF::create("chicken_gun", 30.0f, engine::Color3B::WHITE)) {
            label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            label->setPosition(at);
            label->setTag(gunId);
            ozk_FitWidth(label, cell->getContentSize().width - 2.0f * ItemActionButton::kSideMargin);
            buttonNode->addChild(label, 1, "mChickenlabel");
        }
        return;
    }

    if (type == 0) {
        // An owned gun shows its picture in full, without the lock.
        if (engine::Node* picture = cell->getChildByName("mGunImage")) picture->setOpacity(255);
        if (engine::Node* lock = cell->getChildByName("mUnlockedSp")) lock->setVisible(false);
        const bool equipped = gunId == data->getCurGun();
        // An upgrade is offered for the gun in use alone. At level 2 of 5 the upgrade button takes
        // the place of the equipped mark; at 5 of 5 the test fails and addNodeBtn is called
        // instead.
        if (gun->getGunIsLevel() && equipped && gun->getGunCurLevel() < gun->getGunMaxLevel()) {
            MySprite* button = nullptr;
            // This is the upgrade's price in gold, with 0 meaning that a video pays for it.
            if (gun->getGunUpLevel() != 0) {
                button = createGoldButton("gunlayer/sdqx_bt_4.png", gunId,
                                          formatKey("level_up", gun->getGunUpLevel()), kActionFont,
                                          [this](MySprite* b) { levelUpWithGold(b->getTag()); });
            } else {
                button = ItemActionButton::create(
                    "gunlayer/sdqx_bt_2.png", gunId,
                    [this](MySprite* b) {
                        // Kept in a member because the poll function gets nothing but the elapsed
                        // time when the video is over.
                        selectedGunId_ = b->getTag();
                        startVideo("SHOP_GUN_VIDEO_UP", "unlockgun", kGunUpVideoKey,
                                   &ShopLayerDialog::updateVideoUpCallback);
                    },
                    false);
                if (button != nullptr) {
                    engine::Label* label = ItemActionButton::addKeyLabel(button, "up", 33.0f);
                    ItemActionButton::addIcon(button, label, "gunlayer/sdqx_bt_2_2.png", "mVideoIcon",
                                              kIconGap);
                }
            }
            if (button != nullptr) {
                button->setPosition(at);
                buttonNode->addChild(button, 1, "mLevelUpBtn");
            }
            return;
        }
        addNodeBtn(buttonNode, cell, gunId, equipped);
        return;
    }

    if (type == 2) {
        engine::Sprite* plate = ItemActionButton::createPlate("gunlayer/sdqx_bt_4.png");
        plate->setPosition(at);
        ItemActionButton::addKeyLabel(plate, "coming_soon", 33.0f);
        buttonNode->addChild(plate, 1, "mComingSoonBtn");
        return;
    }

    // Stars come before gold: a gun that needs 50 stars and also has a price shows the star plate
    // and no buy button.
    if (gun->getGunNeedStar() > 0) {
        addStarPlate(buttonNode, at, gunId, gun->getGunNeedStar(), kGunCellLook);
        return;
    }
    addUnlockButton(
        buttonNode, at, gunId, gun->getGunGold(), kGunCellLook, [this](MySprite* b) { buyGun(b->getTag()); },
        [this](MySprite* b) {
            selectedGunId_ = b->getTag();
            startVideo("SHOP_GUN_VIDEO", "unlockgun", kGunVideoKey, &ShopLayerDialog::updateVideoCallback);
        });
}

void ShopLayerDialog::addNodeBtn(engine::Node* buttonNode, MySprite* cell, int gunId, bool equipped) {
    ItemActionButton::addEquipAction(
        buttonNode, 1, engine::Vec2(cell->getContentSize().width * 0.5f, gunButtonHeight_), equipped,
        kGunCellLook.equippedMark, kGunCellLook.equipButton, gunId, kActionFont,
        [this](MySprite* b) {
            if (GameData::getInstance()->getGunByID(b->getTag()) != nullptr) equipGun(b->getTag());
        },
        false);
}

void ShopLayerDialog::equipGun(int gunId) {
    GameData* data = GameData::getInstance();
    // Read before the change, as the old gun's cell has to be redrawn too. Both redraws follow
    // setCurGun, so addUserBtn finds the old gun no longer in use and the new one in use. If the
    // two are the same, that cell is simply built twice.
    const int old = data->getCurGun();
    data->setCurGun(gunId);
    onUpdateForGunSpBtn(old, false);
    onUpdateForGunSpBtn(gunId, true);
}

void ShopLayerDialog::onUpdateGunSpBtn() {
    for (const engine::RefPtr<MySprite>& cell : gunCells_) addUserBtn(cell.get());
}

void ShopLayerDialog::onUpdateForGunSpBtn(int gunId, bool becameEquipped) {
    // After a change of tab gunCells_ is empty, so this loop finds nothing to redraw.
    for (const engine::RefPtr<MySprite>& cell : gunCells_) {
        if (cell->getTag() == gunId) addUserBtn(cell.get());
    }
    if (becameEquipped) {
        addCurGunTop(-1);
        onShowGunTxTuSp(gunId);
    }
}

void ShopLayerDialog::buyGun(int gunId) {
    const GunModel* gun = GameData::getInstance()->getGunByID(gunId);
    // The gun is looked up before paying, so an unknown ID costs nothing. A refused payment ends
    // the purchase before any member changes.
    if (gun == nullptr || !GoldPayment::pay(gun->getGunGold())) return;
    selectedGunId_ = gunId;
    paidByVideo_ = false;
    onGunUnlock();
}

void ShopLayerDialog::levelUpWithGold(int gunId) {
    const GunModel* gun = GameData::getInstance()->getGunByID(gunId);
    if (gun == nullptr || !GoldPayment::pay(gun->getGunUpLevel())) return;
    selectedGunId_ = gunId;
    onGunUp();
}

void ShopLayerDialog::startVideo(const char* placement, const char* type, const char* pollKey,
                                 void (ShopLayerDialog::*poll)(float)) {
    VideoUnlock::start(
        this, pollKey, kPollSeconds, [this, poll](float dt) { (this->*poll)(dt); }, placement, type,
        "homepage");
}

void ShopLayerDialog::updateVideoCallback(float /*dt*/) {
    bool rewarded = false;
    // Leaves early both while the video is still going and after one that brought no reward; just
    // a rewarded end reaches the unlock.
    if (!VideoUnlock::ended(this, kGunVideoKey, &rewarded) || !rewarded) return;
    paidByVideo_ = true;
    onGunUnlock();
}

void ShopLayerDialog::updateVideoUpCallback(float /*dt*/) {
    bool rewarded = false;
    if (VideoUnlock::ended(this, kGunUpVideoKey, &rewarded) && rewarded) onGunUp();
}

void ShopLayerDialog::onGunUnlock() {
    GameData* data = GameData::getInstance();
    const GunModel* gun = data->getGunByID(selectedGunId_);
    if (gun == nullptr) return;
    // Names and values pair up by position. A gun called Nova bought with gold sends
    // "Nova;diamond;shoppage", and one unlocked by video "Nova;ad;shoppage".
    track_firebase_event_list("unlock_gun", "gun_name;way;placement",
                              gun->getGunName() + ";" + (paidByVideo_ ? "ad" : "diamond") + ";shoppage");
    // The unlock comes before equipGun, whose redraw reads the gun's type: the other way round the
    // new cell would still be drawn as locked.
    data->unlockGun(selectedGunId_);
    equipGun(selectedGunId_);
    openNewGunDialog(selectedGunId_);
}

void ShopLayerDialog::openNewGunDialog(int gunId) {
    // The dialog lives on the scene: it keeps the shop until it is done.
    engine::RefPtr<ShopLayerDialog> self(this);
    GetGunDialog::openNewGun(gunId, [self] {
        if (!self->isRunning() || !self->continueCallback_) return;
        // The copy keeps the function alive during the call, even if the call replaces
        // continueCallback_.
        Callback callback = self->continueCallback_;
        callback(self.get());
    });
}

void ShopLayerDialog::onGunUp() {
    GameData::getInstance()->levelUpGun(selectedGunId_);
    // With `false` the showcase is not rebuilt. The redrawn cell offers the next upgrade or, at
    // the top level, goes back to addNodeBtn.
    onUpdateForGunSpBtn(selectedGunId_, false);
}

// ---------------------------------------------------------------------------
// Skin page

void ShopLayerDialog::addSkin() {
    onRemoveNode();
    GameData* data = GameData::getInstance();
    const int n = data->getSkinCount();
    // Three to a row: 7 skins give (7 - 1) / 3 + 1 = 3 rows.
    const int rows = n >= 1 ? (n - 1) / 3 + 1 : 0;
    // For 3 rows the first centre is 3 * 365 - 152 = 943, and floor turns 943 + 182.5 = 1125.5
    // into a content height of 1125. The last row stands at 365 - 152 = 213.
    const float firstRowY = static_cast<float>(rows) * kSkinRowStep - 152.0f;
    const float contentHeight = n >= 1 ? std::floor(firstRowY + 182.5f) : 0.0f;
    engine::Node* page = addPage("mSkinNode", contentHeight);
    if (n < 1) return;

    addCurSkinTop(-1);
    auto* scroll = dynamic_cast<engine::ScrollView*>(page->getChildByName("mScrollView"));
    const engine::Size win = ozk_WinSize();
    for (int i = 0; i < n; ++i) {
        SkinModel* skin = data->getSkinByIndex(i);
        if (skin == nullptr) continue;
        MySprite* cell = ozk_CreateMySprite(
            "gunlayer/sdk_bg_1.png", [this](MySprite* sender) { onSkinCellTap(sender); }, ClickEffectNone);
        if (cell == nullptr) continue;
        cell->setIsSwallowTouch(false);
        cell->setTag(skin->getSkinId());
        const int row = i / 3;
        const int column = i % 3;
        cell->setPosition(win.width * 0.5f + static_cast<float>(column - 1) * kSkinColumnStep,
                          firstRowY - static_cast<float>(row) * kSkinRowStep);
        scroll->getContainer()->addChild(cell, 1, "mSkinCell");
        skinCells_.emplace_back(cell);

        addNamePlate(cell, skin->getSkinName(), 45.0f, 40.0f, 5.0f, 28.0f, engine::Color3B::WHITE);
        // The image name is a pattern that takes a number; the shop uses picture 1, here and in
        // addCurSkinTop.
        engine::Sprite* picture = ozk_CreateSprite(ozk_formatText(skin->getSkinImage(), 1));
        picture->setPosition(perVec(0.5f, 0.5f, cell) + engine::Vec2(0.0f, 20.0f));
        cell->addChild(picture, 2, "mSkinImage");
        addSkinUserBtn(cell);
    }
    onShowSkinTxTuSp(data->getCurSkin());
}

void ShopLayerDialog::onSkinCellTap(MySprite* cell) {
    GameData::getInstance()->playEffect(kClickSound);
    addCurSkinTop(cell->getTag());
    onShowSkinTxTuSp(cell->getTag());
}

void ShopLayerDialog::onShowSkinTxTuSp(int skinId) {
    highlightCell(skinCells_, skinId, "gunlayer/sdk_bg_1_2.png", "gunlayer/sdk_bg_1.png");
}

void ShopLayerDialog::addCurSkinTop(int skinId) {
    engine::Node* page = skinPage();
    if (page == nullptr) return;
    GameData* data = GameData::getInstance();
    const SkinModel* skin = data->getSkinByID(skinId == -1 ? data->getCurSkin() : skinId);
    const std::string picture = skin != nullptr ? ozk_formatText(skin->getSkinImage(), 1) : std::string();
    // Unlike the model on the gun page, the showcase picture is kept and just changed, so it and
    // the touch area are made once per page.
    if (engine::Node* shown = page->getChildByName("mCurSkinTop")) {
        ozk_SetPicture(shown, picture);
        return;
    }
    const engine::Size win = ozk_WinSize();
    const engine::Vec2 at(win.width * 0.5f, headerY_ + 240.0f);
    engine::Sprite* top = ozk_CreateSprite(picture);
    top->setPosition(at);
    page->addChild(top, 2, "mCurSkinTop");
    // With empty handlers a drag on the skin's picture turns nothing.
    if (engine::Node* area = ShowcaseTouchArea::createBelow(at, kTouchAreaHeight, {})) {
        page->addChild(area, kTouchAreaZOrder);
    }
}

void ShopLayerDialog::addSkinUserBtn(MySprite* cell) {
    if (cell == nullptr) return;
    cell->removeChildByName("mBtnNode");
    engine::Node* buttonNode = engine::Node::create();
    cell->addChild(buttonNode, 4, "mBtnNode");

    GameData* data = GameData::getInstance();
    const int skinId = cell->getTag();
    const SkinModel* skin = data->getSkinByID(skinId);
    if (skin == nullptr) return;
    // As with the guns, the star unlock has to precede the test of the type.
    data->unlockSkinByStars(skinId);
    const engine::Vec2 at(cell->getContentSize().width * 0.5f, skinButtonHeight_);

    // Unlike guns, skins have no upgrade and no coming-soon case here, which leaves three: owned,
    // unlocked by stars, and bought with gold or a video.
    if (skin->getSkinType() == 0) {
        addSkinNodeBtn(buttonNode, cell, skinId, skinId == data->getCurSkin());
        return;
    }
    if (skin->getSkinNeedStar() > 0) {
        addStarPlate(buttonNode, at, skinId, skin->getSkinNeedStar(), kSkinCellLook);
        return;
    }
    addUnlockButton(
        buttonNode, at, skinId, skin->getSkinGold(), kSkinCellLook,
        [this](MySprite* b) { buySkin(b->getTag()); },
        [this](MySprite* b) {
            selectedSkinId_ = b->getTag();
            startVideo("SHOP_SKIN_VIDEO", "unlockblock", kSkinVideoKey,
                       &ShopLayerDialog::updateSkinVideoCallback);
        });
}

void ShopLayerDialog::addSkinNodeBtn(engine::Node* buttonNode, MySprite* cell, int skinId, bool equipped) {
    ItemActionButton::addEquipAction(
        buttonNode, 1, engine::Vec2(cell->getContentSize().width * 0.5f, skinButtonHeight_), equipped,
        kSkinCellLook.equippedMark, kSkinCellLook.equipButton, skinId, kActionFont,
        [this](MySprite* b) {
            if (GameData::getInstance()->getSkinByID(b->getTag()) != nullptr) equipSkin(b->getTag());
        },
        false);
}

void ShopLayerDialog::equipSkin(int skinId) {
    GameData* data = GameData::getInstance();
    const int old = data->getCurSkin();
    data->setCurSkin(skinId);
    onUpdateForSkinSpBtn(old, false);
    onUpdateForSkinSpBtn(skinId, true);
}

void ShopLayerDialog::onUpdateForSkinSpBtn(int skinId, bool becameEquipped) {
    for (const engine::RefPtr<MySprite>& cell : skinCells_) {
        if (cell->getTag() == skinId) addSkinUserBtn(cell.get());
    }
    if (becameEquipped) {
        addCurSkinTop(-1);
        onShowSkinTxTuSp(skinId);
    }
}

void ShopLayerDialog::buySkin(int skinId) {
    const SkinModel* skin = GameData::getInstance()->getSkinByID(skinId);
    if (skin == nullptr || !GoldPayment::pay(skin->getSkinGold())) return;
    // Set once the payment has succeeded and before onSkinUnlock, which takes no arguments and
    // reads both members.
    selectedSkinId_ = skinId;
    paidByVideo_ = false;
    onSkinUnlock();
}

void ShopLayerDialog::updateSkinVideoCallback(float /*dt*/) {
    bool rewarded = false;
    if (!VideoUnlock::ended(this, kSkinVideoKey, &rewarded) || !rewarded) return;
    // Guns and skins share this flag, so each way of unlocking sets it before the event reports
    // it.
    paidByVideo_ = true;
    onSkinUnlock();
}

void ShopLayerDialog::onSkinUnlock() {
    GameData* data = GameData::getInstance();
    const SkinModel* skin = data->getSkinByID(selectedSkinId_);
    if (skin == nullptr) return;
    track_firebase_event_list("unlock_block", "block_name;way;placement",
                              skin->getSkinName() + ";" + (paidByVideo_ ? "ad" : "diamond") + ";shoppage");
    // The unlock goes first, since equipSkin redraws the cell from the skin's type. No dialog
    // follows, unlike for a gun.
    data->unlockSkin(selectedSkinId_);
    equipSkin(selectedSkinId_);
}
