/*
 * Lays out the language page and connects its list, top bar and back button. MenuDialog calls
 * buildView on the first entry, and listenOnTopBar follows because it needs the bar made there.
 * The table asks for its rows through _cellProcess, which takes the index and the cell from the
 * table's current state and either refills a row or makes one. The back button goes through
 * closeOnce, so the sound, the callback and the removal happen a single time.
 */
#include "Classes/menus/LanguageSetScene.h"

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/gui/ozkUITableView.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/menus/LanguageListItem.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

const engine::Color3B kTitleColor(165, 233, 255);
// This and kBarExtra are shares of the window height; the values after them are absolute sizes.
constexpr float kListTop = 0.92f;
constexpr float kBarExtra = 0.084f;
constexpr float kHeaderBelowMiddle = 60.0f;
constexpr float kBackMargin = 25.0f;
constexpr float kTitleFontSize = 46.0f;
constexpr float kTitleGap = 10.0f;

}  // namespace

LanguageSetScene::~LanguageSetScene() = default;

LanguageSetScene* LanguageSetScene::create() {
    return engine::Factory::create<LanguageSetScene>();
}

bool LanguageSetScene::init() {
    if (!MenuDialog::init()) return false;
    coverWindow();
    return true;
}

// On later entries the view is kept, and just the listener dropped by onExit is made again.
void LanguageSetScene::onEnter() {
    MenuDialog::onEnter();
    listenOnTopBar();
}

void LanguageSetScene::fitLabels() {
    engine::Node* header = topBarMask_ ? topBarMask_->getChildByName("mHeader") : nullptr;
    if (header == nullptr) return;
    auto* title = dynamic_cast<MultiLangLabelTTF*>(header->getChildByName("mTitleLabel"));
    engine::Node* icon = header->getChildByName("mIcon");
    if (title == nullptr || icon == nullptr) return;
    // Centred on the header, clear of the icon on its left.
    const float half = header->getContentSize().width * 0.5f - icon->getPositionX() -
                       icon->getContentSize().width * 0.5f - kTitleGap;
    // The text is refreshed before it is measured. The title is centred, so the free space on the
    // icon's side counts twice: with a header 600 wide and an icon 50 wide at x = 150, half is 300
    // - 150 - 25 - 10 = 115 and the title gets 230.
    ozk_FitWidth(ozk_RefreshText(title), 2.0f * half);
}

void LanguageSetScene::onExit() {
    if (topBarListener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(topBarListener_.get());
        // listenOnTopBar does nothing while a listener is held, so without this reset the bar
        // would take no touches after the next entry.
        topBarListener_.reset();
    }
    MenuDialog::onExit();
}

void LanguageSetScene::buildView() {
    const engine::Size win = ozk_WinSize();
    GameData* data = GameData::getInstance();
    data->addBg(this, false);
    // Whatever the list and the bars leave is still this page: nothing below
    // it may take a touch.
    if (engine::Node* bg = getChildByName("SongBg")) ozk_SwallowAllTouches(bg);

    // In a window 1000 high the list's top is 920 - 120 = 800 and its height 800 - 150 = 650. It
    // hangs from that top edge down to kListBottom.
    const float listTop = win.height * kListTop - kTopBarHeight;
    ozkUITableView* table = ozkUITableView::create(engine::Size(win.width, listTop - kListBottom),
                                                   engine::Size(win.width, kCellHeight), true);
    if (table != nullptr) {
        tableView_.reset(table);
        table->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
        table->setPosition(win.width * 0.5f, listTop);
        // The callback and the row count are set before reloadData, so that the cells it asks for
        // can be filled.
        table->setCellProcessCallback([this](engine::Node* cell) { _cellProcess(cell); });
        table->cellCount = MultiLanguageManager::getInstance()->getSupportLanguageCount();
        addChild(table, 0, "mTableView");
        table->reloadData();
    }

    // The top bar: transparent, but it holds the touches on it.
    engine::Scale9Sprite* bar = ozk_CreateFrameOrFile<engine::Scale9Sprite>("mask9.png");
    if (bar != nullptr) {
        topBarMask_.reset(bar);
        bar->setInsets(2, 2, 2, 2);
        bar->setOpacity(0);
        bar->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
        // In a window 1000 high the bar is 120 + 84 = 204 high and starts at y = 796, slightly
        // below the list's top at 800, so no strip is left open between them.
        const engine::Size barSize(win.width, kTopBarHeight + win.height * kBarExtra);
        bar->setContentSize(barSize);
        bar->setPosition(0.0f, win.height - barSize.height);
        addChild(bar, 1, "mTopBar");

        engine::Sprite* header = ozk_CreateSprite("setting/sz_bg_2.png");
        // The header picture is transparent as well; its size is what places the icon and the
        // title.
        header->setOpacity(0);
        header->setPosition(barSize.width * 0.5f, barSize.height * 0.5f - kHeaderBelowMiddle);
        bar->addChild(header, 1, "mHeader");
        const engine::Size headerSize = header->getContentSize();
        engine::Sprite* icon = ozk_CreateSprite("setting/szyy_ic_1.png");
        icon->setPosition(headerSize.width * 0.25f, headerSize.height * 0.5f);
        header->addChild(icon, 1, "mIcon");
        if (MultiLangLabelTTF* title = MultiLangLabelTTF::create("language", kTitleFontSize, kTitleColor)) {
            title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            title->setPosition(headerSize.width * 0.5f, headerSize.height * 0.5f);
            header->addChild(title, 1, "mTitleLabel");
        }
        // Finds the title and the icon by name through topBarMask_, so it has to wait until all of
        // them are attached.
        fitLabels();
    }

    MySprite* back = MySprite::create(
        "setting/sz_bt_1.png", [this](MySprite* sender) { onBackCallback(sender); }, ClickEffectScale);
    if (back != nullptr) {
        back->setAnchorPoint(engine::Vec2::ANCHOR_TOP_RIGHT);
        back->setPosition(win.width - kBackMargin, win.height - kBackMargin);
        back->setIsOnlyOnceClick(true);
        // Order 10 keeps the button above the bar at 1, in whose area it lies and whose listener
        // claims the touches there.
        addChild(back, 10, "mBackBtn");
    }
}

void LanguageSetScene::listenOnTopBar() {
    if (topBarListener_ || !topBarMask_) return;
    engine::Scale9Sprite* bar = topBarMask_.get();
    topBarListener_.reset(engine::EventListenerTouchOneByOne::create());
    topBarListener_->setSwallowTouches(true);
    // The bar is captured as a raw pointer; topBarMask_ keeps it alive for as long as the page
    // holds the listener.
    topBarListener_->onTouchBegan = [bar](engine::Touch* touch, engine::Event*) {
        return ozk_ContainsWorldPoint(bar, touch->getLocation());
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        topBarListener_.get(), bar);
}

void LanguageSetScene::_cellProcess(engine::Node* /*cell*/) {
    ozkUITableView* table = tableView_.get();
    if (table == nullptr) return;
    const auto& languages = MultiLanguageManager::getInstance()->getDisplayNameList();
    const int index = table->currentIndex;
    // The row count and this list come from two different calls, so an index past the end is left
    // without a row.
    if (index < 0 || index >= static_cast<int>(languages.size())) return;
    const LanguageDisplayName& entry = languages[static_cast<size_t>(index)];

    // A reused cell keeps its row and just swaps the language, which saves making another row with
    // its own observer.
    if (engine::TableViewCell* reused = table->getCurrentCell()) {
        if (auto* row = dynamic_cast<LanguageListItem*>(reused->getChildByName("content"))) {
            row->updateView(entry.languageType, entry.displayName);
        }
        return;
    }
    engine::TableViewCell* cell = table->addCell();
    if (cell == nullptr) return;
    LanguageListItem* row = LanguageListItem::create(entry.languageType, entry.displayName);
    if (row == nullptr) return;
    row->setTag(0);
    // The row stands on the cell's bottom edge, so a cell taller than the row picture leaves its
    // spare height above the row.
    row->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    row->setPosition(table->getCellSize().width * 0.5f, 0.0f);
    // The reuse branch above looks the row up by this name; the two must match.
    cell->addChild(row, 0, "content");
}

void LanguageSetScene::onBackCallback(engine::Node* /*sender*/) {
    closeOnce([this] {
        GameData::getInstance()->playEffect("mp3/btn.mp3");
        if (backCallback_) {
            // A local copy is called, so the callback may replace backCallback_ without destroying
            // the function that is running.
            Callback callback = backCallback_;
            callback(this);
        }
    });
}
