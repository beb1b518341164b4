/*
 * Shows the song catalog as a scrolling list of cards and takes a tapped card through unlocking,
 * download and start. initView builds the table and header once; initLevelItems picks and orders
 * songs from GameData into rows_, and the table asks _cellProcess for cells, whose cards
 * addSongNode builds or updateSongNode refills. Buttons carry ids in their tags, so handlers look
 * the song up again at each tap. Lock, like and preview state lives in GameData and its songs, and
 * cards are repainted from it. homeMode_ chooses between the tabbed list and a plain one ordered
 * by lock state.
 */
#include "Classes/menus/SongLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Classes/data/GCCsvHelper.h"
#include "Classes/data/GameData.h"
#include "Classes/data/RecModel.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/gui/ozkUITableView.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/import/OwnSongCard.h"
#include "Classes/import/OwnSongLibrary.h"
#include "Classes/menus/DownLoadLayer.h"
#include "Classes/menus/VideoUnlock.h"
#include "Classes/net/DownLoadSongForProgress.h"
#include "Classes/net/HttpDownLoadingHelper.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "Classes/results/RewardCoins.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Place.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableView.h"
#include "engine/scene/TableViewCell.h"
#include "engine/storage/SettingsStore.h"

namespace {

// Tabs, left to right: node name, song type, title key, title font size.
struct Tab {
    // onChangeSongs finds the tab by this name, and onChangeBtnState looks it up through
    // kTabsByType, where it must stand at the index equal to its type.
    const char* name;
    int type;
    const char* titleKey;
    float fontSize;
};
constexpr Tab kTabs[] = {
    {"AllSong", 0, "All_songs", 36.0f},
    {"Hot", 2, "Hot_songs", 33.0f},
    {"New", 3, "New_songs", 33.0f},
    {"Like", 1, "Favorites", 33.0f},
};
// onChangeBtnState walks the tabs by song type.
const char* const kTabsByType[] = {"AllSong", "Like", "Hot", "New"};
// Tab centres measured from the header's middle, in kTabs order and one kTabWidth apart: -255.5 +
// 169 = -86.5. The separators in buildHeader are computed from the same two numbers, so these have
// to change together.
constexpr float kTabOffsets[] = {-255.5f, -86.5f, 82.5f, 251.5f};
constexpr float kTabWidth = 169.0f;
constexpr float kTabHeight = 64.0f;
constexpr float kTabRise = 32.0f;

// These values also index songListOffsetY and kTabsByType, so they can't be renumbered on their
// own.
constexpr int kTypeAll = 0;
constexpr int kTypeLike = 1;
constexpr int kTypeHot = 2;
constexpr int kTypeNew = 3;

const engine::Color3B kTitleColor(251, 236, 255);
// The recommended card's picture is light: its title is dark.
const engine::Color3B kTopTitleColor(62, 98, 218);
const engine::Color3B kAuthorColor(208, 170, 254);
const engine::Color3B kTopAuthorColor(6, 37, 226);
const engine::Color3B kTabIdleColor(208, 170, 254);
constexpr uint8_t kAuthorOpacity = 153;
constexpr float kButtonLabelGap = 12.0f;
// Room kept free at the two ends of a button's label.
constexpr float kButtonMargin = 24.0f;
constexpr float kGoldIconScale = 0.85f;
// Labels too long for their button (translations are longer than the English
// texts) shrink, but never below half size.
constexpr float kSmallestLabelScale = 0.5f;

// The name a card root starts with. Both callers then add it under another name, "content" in a
// cell and "mTopSongs" in the header, and lookups use those.
const char* const kCardName = "mSongNode";
const char* const kBgName = "bg";
const char* const kContentName = "content";
// Marks a cell's content as a card built by addOrUpdateItem; content without this tag is replaced
// there and skipped by forEachShownCard.
constexpr int kContentTag = 1;
const char* const kButtonSound = "mp3/btn.mp3";
const char* const kTapLockKey = "SongLayer.updateTouchBtn";
const char* const kVideoPollKey = "SongLayer.updateVideoCallback";

const char* const kPreviewIdle = "rhymblast2/sy_bt_5.png";
const char* const kPreviewPlaying = "rhymblast2/sy_bt_5_2.png";
const char* const kStarEmpty = "home/sy_pic_3_2.png";
const char* const kStarFull = "home/sy_pic_3.png";
const char* const kTopStarFull = "home/rec_start.png";
const char* const kLiked = "home/sy_bt_4.png";
const char* const kNotLiked = "home/sy_bt_4_2.png";
const char* const kStreakName = "clipperName";

// Null passes through, so nested lookups need one check at the end. Several card parts are
// optional (there is no "Gold" or like button outside home mode), and the refresh code relies on
// this to step over them.
engine::Node* childOf(engine::Node* node, const char* name) {
    return node != nullptr ? node->getChildByName(name) : nullptr;
}

// The "bg" of a card root.
engine::Node* cardBg(engine::Node* card) {
    return childOf(card, kBgName);
}

// Does nothing for null or for a node that isn't a label, because the cast then yields null. A
// text already shown isn't set again.
void setLabelText(engine::Node* node, const std::string& text) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (label != nullptr && label->getString() != text) label->setString(text);
}

// Compares the key and not the words on screen, so a label that keeps its key is left alone.
void setLabelKey(engine::Node* node, const std::string& key) {
    auto* label = dynamic_cast<MultiLangLabelTTF*>(node);
    if (label != nullptr && label->getLocalStringKey() != key) label->updateView(key);
}

// Cards are refreshed each time their cell is reused; a picture already in place isn't set again.
void setPictureOnce(engine::Node* node, const char* name) {
    if (node != nullptr && node->inspectImage() != name) ozk_SetPicture(node, name);
}

void setShown(engine::Node* node, bool shown) {
    if (node != nullptr) node->setVisible(shown);
}

const char* difficultyKey(int difficulty) {
    switch (difficulty) {
        case 1:
            return "Hard_songs";
        case 2:
            return "insane_level";
        default:
            return "normal_level";
    }
}

// The result becomes part of picture names and must have a picture: a difficulty of 5 or -1 turns
// into 0, which gives "song/sy_pic_12_0.png" and the normal level text.
int clampedDifficulty(const SongModel* song) {
    const int d = song->getSongDifficulty();
    return d < 0 || d > 2 ? 0 : d;
}

// Every "_"-separated id of a text, as numbers.
std::vector<int> idsOf(const std::string& text) {
    // "12_7" gives {12, 7}. A part that isn't a number becomes 0, as std::atoi returns for it.
    std::vector<int> ids;
    if (text.empty()) return ids;
    for (const std::string& part : split(text, "_")) ids.push_back(std::atoi(part.c_str()));
    return ids;
}

std::string percentText(float progress) {
    // The progress is already in percent, not a fraction: 42.4 gives "42%".
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(progress));
    return text;
}

}  // namespace

SongLayer* SongLayer::create() {
    return engine::Factory::create<SongLayer>();
}

bool SongLayer::init() {
    if (!Layer::init()) return false;
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // The observers last from init to the destructor, so a preview notification can arrive before
    // initView. forEachShownCard then finds neither table nor header and does nothing.
    centre->addObserver(
        this, [this](engine::Ref*) { onShiTingAc(); }, "onShiTingAc");
    centre->addObserver(
        this,
        [this](engine::Ref* object) {
            // The object comes as a plain Ref; a post with no object or one of another type is
            // ignored.
            if (auto* record = dynamic_cast<DownLoadSongForProgress*>(object)) onShiTingProgress(record);
        },
        "onShiTingProgress");
    // An imported or removed own song changes the rows.
    centre->addObserver(
        this,
        [this](engine::Ref*) {
            // Before initView there is no list mode to choose rows by, and initView reads the
            // catalog itself later.
            if (viewBuilt_) initLevelItems();
        },
        OwnSongLibrary::kChangedNotification);
    return true;
}

SongLayer::~SongLayer() {
    // The observers capture this, so they must be removed before the layer goes; a later post
    // would call into a destroyed object.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    unscheduleAllCallbacks();
}

SongModel* SongLayer::getRow(int index) const {
    return index >= 0 && index < rowCount_ ? rows_[index].get() : nullptr;
}

// ---------------------------------------------------------------------------
// Building

void SongLayer::initView(bool homeMode, int listHeight) {
    // The first call fixes the mode and the height; a later one is ignored whatever it passes.
    if (viewBuilt_) return;
    homeMode_ = homeMode;
    viewBuilt_ = true;
    const engine::Size win = ozk_WinSize();
    if (homeMode_) {
        // -1 stands for no highlighted song, while 0 means that the next card built in the plain
        // list takes the highlight. startChosenSong compares the chosen id with this one.
        highlightedSongId_ = -1;
        listHeight_ = win.height - kHomeListMargin;
    } else {
        listHeight_ = static_cast<float>(listHeight);
    }
    // A window shorter than the home margin would otherwise give the table a negative height.
    if (listHeight_ < 0.0f) listHeight_ = 0.0f;

    tableView_.reset(
        ozkUITableView::create(engine::Size(win.width, listHeight_), engine::Size(win.width, 200.0f), true));
    if (tableView_) {
        tableView_->setAnchorPoint(engine::Vec2::ZERO);
        tableView_->setPosition(0.0f, kListY);
        tableView_->setCellProcessCallback([this](engine::Node* cell) { _cellProcess(cell); });
        // win is captured by value because the table keeps the callback after this function
        // returns.
        tableView_->setTabelViewNonFixCellSizeCallback(
            [win](engine::TableView*, int32_t) { return engine::Size(win.width, kRowHeight); });
        addChild(tableView_.get(), 0, "mTableView");
    }

    // The order matters: the header is placed with listHeight_, onTopSongs hangs its card in the
    // header, and in home mode initLevelItems ends by painting the header's tabs.
    buildHeader();
    fitTabTitles();
    if (homeMode_) onTopSongs(GameData::getInstance()->getCurTopSongs());
    initLevelItems();
}

void SongLayer::buildHeader() {
    const engine::Size win = ozk_WinSize();
    engine::Sprite* header = ozk_CreateSprite("home/sy_bg_1.png");
    header->setPosition(win.width * 0.5f, listHeight_ + kListY + (homeMode_ ? kHeaderRise : 0.0f));
    // Outside home mode the header is built all the same but hidden, so lookups by its name work
    // in both modes.
    header->setVisible(homeMode_);
    addChild(header, 1, "mSongsTypeNode");
    const engine::Vec2 centre = perVec(0.5f, 0.5f, header);

    engine::Sprite* strip = ozk_CreateSprite("gunlayer/sdqx_bg_3.png");
    strip->setPosition(centre + engine::Vec2(0.0f, kTabRise));
    header->addChild(strip, 0);
    engine::Sprite* line = ozk_CreateSprite("gunlayer/sdqx_bg_4_2.png");
    line->setPosition(centre);
    header->addChild(line, 0);
    for (int i = -1; i <= 3; ++i) {
        engine::Sprite* separator = ozk_CreateSprite("gunlayer/sdqx_bg_4.png");
        // Gives the tab edges: -340, -171, -2, 167 and 336 for i from -1 to 3. Each lies half a
        // tab (84.5) from a tab centre, as in -255.5 - 84.5 = -340.
        separator->setPosition(centre +
                               engine::Vec2((static_cast<float>(i) + 0.5f) * kTabWidth - 255.5f, kTabRise));
        header->addChild(separator, 1);
    }
    for (int i = 0; i < 4; ++i) {
        const Tab& tab = kTabs[i];
        MySprite* area = MySprite::createEmpty(
            engine::Size(kTabWidth, kTabHeight), [this](MySprite* sender) { onChangeSongs(sender); },
            ClickEffectNone);
        if (area == nullptr) continue;
        area->setPosition(centre + engine::Vec2(kTabOffsets[i], kTabRise));
        header->addChild(area, 2, tab.name);
        addXzSp(area);
        if (MultiLangLabelTTF* title =
                MultiLangLabelTTF::create(tab.titleKey, tab.fontSize, engine::Color3B::WHITE)) {
            title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            title->setPosition(perVec(0.5f, 0.5f, area));
            area->addChild(title, 2, "Title");
        }
    }
}

// Adds the two pictures that onChangeBtnState swaps. The idle one is fully transparent, so an
// unselected tab shows its title on the bare strip.
void SongLayer::addXzSp(engine::Node* tab) {
    engine::Sprite* selected = ozk_CreateSprite("gunlayer/sdqx_bt_5.png");
    selected->setPosition(perVec(0.5f, 0.5f, tab));
    tab->addChild(selected, 1, "Sprite");
    engine::Sprite* idle = ozk_CreateSprite("gunlayer/sdqx_bt_5.png");
    idle->setPosition(perVec(0.5f, 0.5f, tab));
    idle->setOpacity(0);
    tab->addChild(idle, 1, "Sprite1");
}

void SongLayer::onTopSongs(int songId) {
    SongModel* song = GameData::getInstance()->getSongByID(songId);
    if (song == nullptr) return;
    // Set before the header check; onSetLike uses it to tell whether a toggled song is also on the
    // recommended card.
    topSongId_ = songId;
    engine::Node* header = getChildByName("mSongsTypeNode");
    if (header == nullptr) return;
    engine::Node* card = addSongNode(song, engine::Size(kCardWidth, kCardHeight), false, true);
    if (card == nullptr) return;
    card->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    // The header's centre lies kHeaderRise above the list's top edge in home mode. Going down by
    // the same amount puts the card's bottom exactly on that edge, so the two uses of kHeaderRise
    // belong together.
    card->setPosition(perVec(0.5f, 0.5f, header) - engine::Vec2(0.0f, kHeaderRise));
    header->addChild(card, kRecommendedZOrder, "mTopSongs");
}

// ---------------------------------------------------------------------------
// Rows

void SongLayer::unlockByStars(SongModel* song) {
    // getSongIsGet() == 0 means unlocked and any other value locked, here and in the rest of the
    // code. A star requirement below 1 means the song is opened by gold or video instead, so stars
    // leave it alone.
    if (song == nullptr || song->getSongIsGet() == 0 || song->getSongNeedStar() < 1) return;
    GameData* data = GameData::getInstance();
    if (data->getStarsNum() < song->getSongNeedStar()) return;
    // The setting records the unlock, and the model is changed too so that the cards see it at
    // once. With a requirement of 12, 11 stars return above and 12 get here.
    engine::SettingsStore::getInstance()->setBoolForKey(ozk_formatText("NewSongUnlock%d", song->getSongId()),
                                                        true);
    song->setSongIsGet(0);
    data->setSongUnlockNum();
}

void SongLayer::initLevelItems() {
    GameData* data = GameData::getInstance();
    const int type = data->getSongType();
    // Clears the old references first, so that slots beyond the new row count don't keep songs
    // alive, for example own songs that have been removed.
    for (int i = 0; i < rowCount_; ++i) rows_[i].reset();
    rowCount_ = 0;

    std::vector<int> recommended;
    if (type == kTypeHot) {
        // Without a record for the country the list stays empty, and the Hot tab goes by the hot
        // flag alone.
        if (const RecModel* rec = data->getRecListByName(data->getCurCurrentCountry())) {
            recommended = idsOf(rec->getRecSongs());
        }
    }

    const int count = std::min(data->getSongCount(), kMaxRows);
    const engine::RefPtr<SongModel>* songs = data->getSongList();
    // Runs before the rows are chosen, because the plain list sorts songs by their lock state.
    for (int i = 0; i < count; ++i) unlockByStars(songs[i].get());

    auto append = [this](SongModel* song) {
        // The bound matters in the plain list: the top song is found by id and may lie outside the
        // first kMaxRows songs, which would give one row too many.
        if (rowCount_ < kMaxRows) rows_[rowCount_++].reset(song);
    };

    if (homeMode_) {
        engine::SettingsStore* store = engine::SettingsStore::getInstance();
        for (int i = 0; i < count; ++i) {
            SongModel* song = songs[i].get();
            bool listed = false;
            switch (type) {
                case kTypeHot:
                    // Example: with ids {3, 7} and songs 1, 3, 5, 7, 9 in the catalog, 3 and 7 are
                    // listed and taken off. Songs 1 and 5 are passed over even if hot, since the
                    // list wasn't empty yet; for 9 it is, so its hot flag decides.
                    if (!recommended.empty()) {
                        // Recommended songs first come in catalog order; the
                        // hot flag counts once every recommended id was met.
                        for (size_t r = 0; r < recommended.size(); ++r) {
                            if (recommended[r] == song->getSongId()) {
                                recommended.erase(recommended.begin() + static_cast<long>(r));
                                listed = true;
                                break;
                            }
                        }
                    } else {
                        listed = song->getSongIsHot();
                    }
                    break;
                case kTypeNew:
                    listed = song->getSongIsNew();
                    break;
                case kTypeLike:
                    listed = song->getSongIsLike();
                    if (listed) {
                        // Written at rowCount_ before append raises it, so that likeNums_[i]
                        // belongs to rows_[i]. A song without a stored number gets 0 and sorts
                        // behind those with one.
                        likeNums_[rowCount_] = store->getIntegerForKey(
                            ozk_formatText("mSongIsLike%d_Num", song->getSongId()), 0);
                    }
                    break;
                default:
                    listed = true;
                    break;
            }
            if (listed) append(song);
        }
        if (type == kTypeLike && rowCount_ >= 2) {
            // Largest like number first (the latest toggled); among equal
            // numbers the earlier catalog position first.
            engine::RefPtr<SongModel> sorted[kMaxRows];
            for (int out = 0; out < rowCount_; ++out) {
                int best = -1;
                int at = -1;
                // Scans from the end with >=, so the earliest of equal numbers is the last to win.
                // For {4, 9, 4} the picks are row 1, then 0, then 2. A picked row's number becomes
                // -1, which the >= 0 test then skips.
                for (int j = rowCount_ - 1; j >= 0; --j) {
                    if (likeNums_[j] >= 0 && likeNums_[j] >= best) {
                        best = likeNums_[j];
                        at = j;
                    }
                }
                if (at < 0) break;
                sortIndices_[out] = at;
                sorted[out] = rows_[at];
                likeNums_[at] = -1;
            }
            // Copied back only now, because the loop above still reads rows_ by its old positions.
            for (int j = 0; j < rowCount_; ++j) rows_[j] = sorted[j];
        }
    } else {
        topSongId_ = data->getCurTopSongs();
        SongModel* top = data->getSongByID(topSongId_);
        // The top song leads the plain list only while it is locked. Once unlocked it isn't added
        // here and takes its catalog place in the last pass.
        const bool found = top != nullptr && top->getSongIsGet() != 0;
        if (found) append(top);
        auto pass = [&](const std::function<bool(const SongModel*)>& wanted) {
            for (int i = 0; i < count; ++i) {
                // The top song is already in the first row; without this it would be listed twice.
                if (found && songs[i].get() == top) continue;
                if (wanted(songs[i].get())) append(songs[i].get());
            }
        };
        // Three passes give the groups, each in catalog order: locked songs opened by gold or
        // video, then those that need stars, then the unlocked ones. The conditions exclude each
        // other, so a song is added once.
        pass([](const SongModel* s) { return s->getSongIsGet() != 0 && s->getSongNeedStar() < 1; });
        pass([](const SongModel* s) { return s->getSongIsGet() != 0 && s->getSongNeedStar() >= 1; });
        pass([](const SongModel* s) { return s->getSongIsGet() == 0; });
    }

    if (!tableView_) return;
    // The count must be set before the reload, and the reload must come before the content height
    // is read below.
    tableView_->cellCount = rowCount_;
    tableView_->reloadData();

    if (homeMode_) {
        engine::TableView* view = tableView_->getTableView();
        const float contentHeight = view->getContentSize().height;
        // Without a saved place a tab starts at its top.
        float y = listHeight_ - contentHeight;
        const float saved = type >= 0 && type < GameData::kSongTypeCount ? data->songListOffsetY[type]
                                                                         : GameData::kNoSavedOffset;
        // kNoSavedOffset lies above the real offsets and means that nothing was saved. A saved
        // place is limited in case the tab has become shorter: -1500 with a content of 2000 asks
        // for 900 + 1500 = 2400, too much, so y becomes -1100.
        if (saved < GameData::kNoSavedOffset) {
            y = saved;
            if (listHeight_ - y > contentHeight) y = listHeight_ - contentHeight;
        }
        view->setContentOffset(engine::Vec2(0.0f, y), false);
        onChangeBtnState(type);
    }
}

void SongLayer::_cellProcess(engine::Node* /*reused*/) {
    if (!tableView_) return;
    // The cell and its index are taken from the table, not from the parameter. No current cell
    // means there is none to reuse, so a new one is added.
    engine::TableViewCell* cell = tableView_->getCurrentCell();
    if (cell == nullptr) cell = tableView_->addCell();
    const int index = tableView_->currentIndex;
    if (index >= 0 && index < rowCount_) addOrUpdateItem(cell, index, rows_[index].get());
}

void SongLayer::addOrUpdateItem(engine::TableViewCell* cell, int /*index*/, SongModel* song) {
    if (cell == nullptr || song == nullptr) return;
    engine::Node* content = cell->getChildByName(kContentName);
    // A reused cell keeps its nodes and gets the new song's data, which spares building a whole
    // card for each row scrolled into view.
    if (content != nullptr && content->getTag() == kContentTag) {
        updateSongNode(content, song);
        return;
    }
    if (content != nullptr) cell->removeChild(content);
    engine::Node* card = addSongNode(song, engine::Size(kCardWidth, kCardHeight), false, false);
    if (card == nullptr) return;
    card->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    card->setPosition(cell->getContentSize().width * 0.5f, 0.0f);
    cell->addChild(card, 0, kContentName);
    card->setTag(kContentTag);
}

// ---------------------------------------------------------------------------
// Cards

std::string SongLayer::getFileNameIcon(SongModel* song) const {
    const std::string file = ozk_formatText("song/%d.png", song->getSongIcon());
    // The placeholder is chosen here only when getSongUpdate() is 0. For other songs the name is
    // returned even if the file isn't there, so callers must cope with a picture that fails to
    // load.
    if (song->getSongUpdate() == 0 && !engine::FileUtils::getInstance()->isFileExist(file))
        return "song/88888.png";
    return file;
}

engine::Node* SongLayer::addSongNode(SongModel* song, const engine::Size& size, bool /*gameOverNode*/,
                                     bool recommended) {
    // Builds the full set of nodes for any song, locked or not, since the card may later be
    // refilled for a song in another state. The refresh calls at the end decide what is visible.
    if (song == nullptr) return nullptr;
    engine::Node* card = engine::Node::create();
    card->setName(kCardName);
    card->setContentSize(size);
    engine::Sprite* bg = ozk_CreateSprite(recommended ? "home/rec_bg.png" : "home/sy_bg_12.png");
    bg->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    bg->setPosition(size.width * 0.5f, size.height * 0.5f);
    card->addChild(bg, 0, kBgName);
    // Laid out on the card's size, whatever the picture's.
    bg->setContentSize(size);
    const engine::Vec2 c(size.width * 0.5f, size.height * 0.5f);

    // Picture, difficulty and preview button.
    engine::Sprite* icon = ozk_CreateSprite(getFileNameIcon(song));
    icon->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    icon->setPosition(0.0f, c.y);
    bg->addChild(icon, 1, "mIcon");
    const int difficulty = clampedDifficulty(song);
    engine::Sprite* plate = ozk_CreateSprite(ozk_formatText("song/sy_pic_12_%d.png", difficulty));
    plate->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_RIGHT);
    plate->setPosition(icon->getContentSize().width, 0.0f);
    icon->addChild(plate, 2, "mSongDifficulty");
    if (MultiLangLabelTTF* level =
            MultiLangLabelTTF::create(difficultyKey(difficulty), 18.0f, engine::Color3B::BLACK)) {
        level->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        level->setPosition(perVec(0.5f, 0.5f, plate));
        plate->addChild(level, 1, "mSongDifficultyLabel");
    }
    engine::Sprite* stripe = ozk_CreateSprite(ozk_formatText("song/sy_pic_13_%d.png", difficulty));
    stripe->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    stripe->setPosition(0.0f, icon->getContentSize().height * 0.5f);
    icon->addChild(stripe, 1, "mSongDifficultyColor");
    if (MySprite* preview = ozk_CreateMySprite(
            kPreviewIdle, [this](MySprite* sender) { onShiTingBtn(sender); }, ClickEffectNone)) {
        // The button covers the whole icon, so it must let touches through; otherwise a drag that
        // begins on the icon couldn't scroll the list.
        preview->setIsSwallowTouch(false);
        preview->setTouchAreaSize(icon->getContentSize());
        preview->setPosition(perVec(0.5f, 0.5f, icon));
        // The preview id, not the song id that the other buttons carry: onShiTingBtn and the
        // preview refresh look it up as such.
        preview->setTag(song->getSongMp3rId());
        icon->addChild(preview, 10, "mShiTingtBtn");
        engine::Sprite* overlay = ozk_CreateSprite("rhymblast2/sy_bg_2.png");
        overlay->setPosition(perVec(0.5f, 0.5f, preview));
        overlay->setVisible(false);
        preview->addChild(overlay, 1, "mCounterProgressSp");
        if (MySelfLabelTTF* percent = MySelfLabelTTF::create("0%", 24.0f, engine::Color3B::WHITE)) {
            percent->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            percent->setPosition(perVec(0.5f, 0.5f, overlay));
            overlay->addChild(percent, 1, "mCounterProgressLabel");
        }
    }

    // Texts and marks.
    if (MultiLangLabelTTF* title = MultiLangLabelTTF::create(song->getSongName(), 32.0f,
                                                             recommended ? kTopTitleColor : kTitleColor)) {
        title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
        title->setPosition(c + engine::Vec2(-185.0f, 53.0f));
        bg->addChild(title, 1, "mTitle1");
    }
    if (MultiLangLabelTTF* author = MultiLangLabelTTF::create(song->getSongAuthor(), 24.0f,
                                                              recommended ? kTopAuthorColor : kAuthorColor)) {
        author->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
        author->setOpacity(kAuthorOpacity);
        author->setPosition(c + engine::Vec2(-185.0f, 17.0f));
        bg->addChild(author, 1, "mAuthor");
    }
    engine::Sprite* hot = ozk_CreateSprite("home/sy_pic_1.png");
    hot->setAnchorPoint(engine::Vec2::ANCHOR_TOP_RIGHT);
    bg->addChild(hot, 2, "mHotIcon");
    engine::Sprite* fresh = ozk_CreateSprite("home/sy_pic_2.png");
    fresh->setAnchorPoint(engine::Vec2::ANCHOR_TOP_RIGHT);
    bg->addChild(fresh, 2, "mNewIcon");

    // Buttons: start, gold (home mode), video, and the star requirement.
    auto cardButton = [&](const char* picture, const char* name, const engine::Vec2& at) -> MySprite* {
        // Start, Gold and Video share one handler, which tells them apart by node name and finds
        // the song by the tag. A new button made here needs its own branch in _songItemSelect.
        MySprite* button = ozk_CreateMySprite(
            picture, [this](MySprite* sender) { onUnlockClick(sender); }, ClickEffectScale);
        if (button == nullptr) return nullptr;
        button->setIsSwallowTouch(false);
        button->setTag(song->getSongId());
        button->setPosition(at);
        bg->addChild(button, 3, name);
        if (recommended) {
            engine::Sprite* glow = ozk_CreateSprite("home/rec_btn.png");
            glow->setPosition(perVec(0.5f, 0.5f, button));
            button->addChild(glow, -1);
        }
        return button;
    };
    // Start, Video and the star requirement share this spot, so updateBtnVisible has to show one
    // and hide the others.
    const engine::Vec2 rightButton = c + engine::Vec2(240.0f, -30.0f);
    if (MySprite* start = cardButton("home/sy_bt_0.png", "Start", rightButton)) {
        if (MultiLangLabelTTF* play =
                MultiLangLabelTTF::create("Play_Songs", 36.0f, engine::Color3B::WHITE)) {
            play->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            play->setPosition(perVec(0.5f, 0.5f, start));
            start->addChild(play, 1, "mStartLabel");
        }
    }
    if (homeMode_) {
        if (MySprite* gold = cardButton("home/sy_bt_1.png", "Gold", c + engine::Vec2(50.0f, -30.0f))) {
            // Coin and price get no position here, and "0" is a filler: updateBtnVisible writes
            // the price and ontSetBtnLabel places the pair. The video and star buttons work the
            // same way.
            engine::Sprite* coin = ozk_CreateSprite("home/sy_ic_1.png");
            coin->setScale(kGoldIconScale);
            gold->addChild(coin, 1, "mGoldIcon");
            if (MySelfLabelTTF* price = MySelfLabelTTF::create("0", 36.0f, engine::Color3B::WHITE)) {
                gold->addChild(price, 1, "mGoldlabel");
            }
        }
    }
    if (MySprite* video = cardButton("home/sy_bt_2.png", "Video", rightButton)) {
        engine::Sprite* ad = ozk_CreateSprite("home/sy_bt_2_2.png");
        video->addChild(ad, 1, "mVideoAd");
        if (MultiLangLabelTTF* play =
                MultiLangLabelTTF::create("Play_Songs", 36.0f, engine::Color3B::WHITE)) {
            video->addChild(play, 1, "mVideoPlay");
        }
    }
    engine::Sprite* need = ozk_CreateSprite("home/sy_bt_1.png");
    need->setPosition(rightButton);
    bg->addChild(need, 3, "mNeedStarNumBtn");
    engine::Sprite* needIcon = ozk_CreateSprite("home/sy_ic_2.png");
    need->addChild(needIcon, 1, "mNeedStarIcon");
    if (MySelfLabelTTF* needLabel = MySelfLabelTTF::create("0/0", 36.0f, engine::Color3B::WHITE)) {
        need->addChild(needLabel, 1, "mNeedStarlabel");
    }

    // Stars and like button; the lock.
    engine::Node* stars = engine::Node::create();
    stars->setPosition(c + engine::Vec2(-160.0f, -35.0f));
    bg->addChild(stars, 2, "starNode");
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* star = ozk_CreateSprite(kStarEmpty);
        star->setPosition(50.0f * static_cast<float>(i), 0.0f);
        stars->addChild(star, 1, ozk_formatText("mStar%d", i));
    }
    if (homeMode_) {
        // Exists in home mode only, so other code has to expect its absence.
        if (MySprite* like = ozk_CreateMySprite(
                kNotLiked, [this](MySprite* sender) { onLike(sender); }, ClickEffectScale)) {
            like->setIsSwallowTouch(false);
            like->setTag(song->getSongId());
            like->setPosition(265.0f, 0.0f);
            stars->addChild(like, 1, "mSongLikeBtn");
        }
    }
    engine::Sprite* lock = ozk_CreateSprite("home/sy_pic_4_2.png");
    lock->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    lock->setPosition(c + engine::Vec2(-185.0f, -35.0f));
    bg->addChild(lock, 2, "suoSp");

    // Game-over mode: the first card built gets the border streak.
    if (!homeMode_ && !recommended && highlightedSongId_ == 0) {
        highlightedSongId_ = song->getSongId();
        createRotating(bg, "home/sy_bg_12.png", "xian1.png", 0.0f, 1000.0f, kStreakName, 0);
    }

    // Turns the raw nodes into this song's card: stars, button choice, texts, mark positions and
    // preview state. The star unlock comes first so that the card doesn't start out locked when
    // the stars suffice.
    unlockByStars(song);
    setStarNode(song, bg, recommended);
    updateBtnVisible(song, bg);
    onShiTingAcForNode(bg);
    return card;
}

void SongLayer::updateSongNode(engine::Node* node, SongModel* song) {
    engine::Node* bg = cardBg(node);
    if (bg == nullptr || song == nullptr) return;
    // The highlight follows the song, not the card. A reused card hides its streak when it shows
    // another song and gets one, once, when the highlighted song lands on a card that has none.
    if (!homeMode_) {
        const bool highlighted = song->getSongId() == highlightedSongId_;
        engine::Node* streak = bg->getChildByName(kStreakName);
        if (streak == nullptr && highlighted) {
            streak = createRotating(bg, "home/sy_bg_12.png", "xian1.png", 0.0f, 1000.0f, kStreakName, 0);
        }
        setShown(streak, highlighted);
    }
    // The start button carries the song the card shows (its tag is set with
    // every refresh); a card shown again for that song keeps its texts and
    // pictures.
    engine::Node* start = bg->getChildByName("Start");
    // Has to be tested before updateBtnVisible below, which sets the Start tag to the new song and
    // would make the two ids equal.
    if (start == nullptr || start->getTag() != song->getSongId()) {
        engine::Node* icon = bg->getChildByName("mIcon");
        const std::string picture = getFileNameIcon(song);
        if (icon != nullptr && icon->inspectImage() != picture && !ozk_SetPicture(icon, picture)) {
            ozk_SetPicture(icon, "song/88888.png");
        }
        if (icon != nullptr) {
            // Placed again after the picture change, and the preview button is centred on the icon
            // once more below, because the new picture may have another size.
            icon->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
            icon->setPosition(0.0f, bg->getContentSize().height * 0.5f);
            const int difficulty = clampedDifficulty(song);
            engine::Node* plate = icon->getChildByName("mSongDifficulty");
            setPictureOnce(plate, ozk_formatText("song/sy_pic_12_%d.png", difficulty).c_str());
            setLabelKey(childOf(plate, "mSongDifficultyLabel"), difficultyKey(difficulty));
            setPictureOnce(icon->getChildByName("mSongDifficultyColor"),
                           ozk_formatText("song/sy_pic_13_%d.png", difficulty).c_str());
            if (engine::Node* preview = icon->getChildByName("mShiTingtBtn")) {
                preview->setPosition(perVec(0.5f, 0.5f, icon));
                preview->setTag(song->getSongMp3rId());
            }
        }
        setLabelKey(bg->getChildByName("mTitle1"), song->getSongName());
        setLabelKey(bg->getChildByName("mAuthor"), song->getSongAuthor());
    }
    // Reads the preview button's tag, so it must follow the block that sets it; otherwise the card
    // would show the preview state of the song it held before.
    onShiTingAcForNode(bg);
    updateBtnVisible(song, bg);
    setStarNode(song, bg, false);
}

void SongLayer::updateBtnVisible(SongModel* song, engine::Node* card) {
    if (song == nullptr || card == nullptr) return;
    // Checked again at each refresh, as the star total may have grown since the card was built. It
    // must come before the lock state is read below.
    unlockByStars(song);
    GameData* data = GameData::getInstance();
    engine::Node* start = card->getChildByName("Start");
    engine::Node* gold = card->getChildByName("Gold");
    engine::Node* video = card->getChildByName("Video");
    engine::Node* need = card->getChildByName("mNeedStarNumBtn");
    // All are hidden first and the fitting ones shown afterwards, so nothing stays on from the
    // song the card held before. The new tag also goes to hidden buttons, because updateSongNode
    // and updateVideoCallback read it.
    for (engine::Node* button : {start, gold, video, need}) {
        if (button == nullptr) continue;
        button->setTag(song->getSongId());
        button->setVisible(false);
    }
    setLabelText(childOf(gold, "mGoldlabel"), ozk_formatText("%d", song->getSongVal()));
    setLabelKey(childOf(video, "mVideoPlay"), "Play_Songs");
    // Reads as owned over needed: 12 stars of 30 give "12/30".
    setLabelText(childOf(need, "mNeedStarlabel"),
                 ozk_formatText("%d/", data->getStarsNum()) + ozk_formatText("%d", song->getSongNeedStar()));
    // Follows the texts above, since fitting depends on how wide they are.
    ontSetBtnLabel(card);

    // Hot and new marks share the top-right corner.
    const engine::Size size = card->getContentSize();
    engine::Node* hot = card->getChildByName("mHotIcon");
    engine::Node* fresh = card->getChildByName("mNewIcon");
    setShown(hot, song->getSongIsHot());
    setShown(fresh, song->getSongIsNew());
    if (hot != nullptr) hot->setPosition(size.width, size.height);
    if (fresh != nullptr) {
        // New moves left of Hot only when both show: with a Hot mark 60 wide it sits 64 from the
        // right edge, otherwise in the corner itself.
        const float shift =
            song->getSongIsHot() && hot != nullptr ? hot->getContentSize().width + 4.0f : 0.0f;
        fresh->setPosition(size.width - shift, size.height);
    }

    const bool locked = song->getSongIsGet() != 0;
    if (locked) {
        // No star requirement offers gold and video; gold is null outside home mode, which
        // setShown accepts.
        if (song->getSongNeedStar() < 1) {
            setShown(gold, true);
            setShown(video, true);
        } else {
            setShown(need, true);
        }
    } else {
        setShown(start, true);
    }
    setShown(card->getChildByName("starNode"), !locked);
    setShown(card->getChildByName("suoSp"), locked);
    OwnSongCard::update(card, song, [this](engine::Node* button) { onRemoveOwnSong(button); });
}

void SongLayer::setStarNode(SongModel* song, engine::Node* card, bool recommended) {
    if (song == nullptr || card == nullptr) return;
    engine::Node* stars = card->getChildByName("starNode");
    if (stars == nullptr) return;
    const bool top = recommended;
    const int earned = song->getSongStar();
    for (int i = 0; i < 3; ++i) {
        engine::Node* star = stars->getChildByName(ozk_formatText("mStar%d", i));
        // With two stars earned, stars 0 and 1 are full and star 2 is empty. The full star has a
        // picture of its own on the recommended card; the empty one is shared.
        setPictureOnce(star, i < earned ? (top ? kTopStarFull : kStarFull) : kStarEmpty);
        if (star != nullptr) star->setPosition(50.0f * static_cast<float>(i), 0.0f);
    }
    if (engine::Node* like = stars->getChildByName("mSongLikeBtn")) {
        setPictureOnce(like, song->getSongIsLike() ? kLiked : kNotLiked);
        like->setTag(song->getSongId());
    }
}

void SongLayer::ontSetBtnLabel(engine::Node* card) {
    if (card == nullptr) return;
    engine::Node* start = card->getChildByName("Start");
    if (start != nullptr)
        ozk_FitWidth(start->getChildByName("mStartLabel"), start->getContentSize().width - kButtonMargin,
                     kSmallestLabelScale);
    engine::Node* plate = childOf(card->getChildByName("mIcon"), "mSongDifficulty");
    if (plate != nullptr)
        ozk_FitWidth(plate->getChildByName("mSongDifficultyLabel"), plate->getContentSize().width - 8.0f,
                     kSmallestLabelScale);
    const std::pair<const char*, std::pair<const char*, const char*>> pairs[] = {
        {"Gold", {"mGoldIcon", "mGoldlabel"}},
        {"Video", {"mVideoAd", "mVideoPlay"}},
        {"mNeedStarNumBtn", {"mNeedStarIcon", "mNeedStarlabel"}},
    };
    for (const auto& [button, names] : pairs) {
        engine::Node* parent = card->getChildByName(button);
        engine::Node* left = childOf(parent, names.first);
        engine::Node* right = childOf(parent, names.second);
        if (left == nullptr || right == nullptr) continue;
        // Width left for the label beside its icon. A button 200 wide with a coin 50 wide at scale
        // 0.85 leaves 200 - 24 - 12 - 42.5 = 121.5.
        const float room = parent->getContentSize().width - kButtonMargin - kButtonLabelGap -
                           left->getContentSize().width * left->getScaleX();
        ozk_FitWidth(right, room, kSmallestLabelScale);
        // After the fitting, because the pair is centred by the width the label ends up with.
        alignCenterPosX(parent, left, right, kButtonLabelGap);
    }
}

void SongLayer::ontSetAllBtnLabel() {
    // Covers the cards on show. A card out of view is fitted when its cell is used again, through
    // updateBtnVisible.
    forEachShownCard([this](engine::Node* bg) { ontSetBtnLabel(bg); });
    fitTabTitles();
}

void SongLayer::fitTabTitles() {
    engine::Node* header = getChildByName("mSongsTypeNode");
    for (const Tab& tab : kTabs) {
        // Leaves 6 units free at each side: 169 - 12 = 157. Before the header exists childOf
        // returns null and there is nothing to fit.
        ozk_FitWidth(childOf(childOf(header, tab.name), "Title"), kTabWidth - 12.0f, kSmallestLabelScale);
    }
}

// Reaches the visible rows and the recommended card, which hangs in the header and not in the
// table. Cells out of view are left out because updateSongNode brings them up to date when they
// return. fn receives the "bg" node, the parent of the card's parts, not the card root.
void SongLayer::forEachShownCard(const std::function<void(engine::Node*)>& fn) {
    if (tableView_) {
        for (engine::TableViewCell* cell : tableView_->getTableView()->getVisibleCells()) {
            engine::Node* content = cell->getChildByName(kContentName);
            if (content != nullptr && content->getTag() == kContentTag) {
                if (engine::Node* bg = cardBg(content)) fn(bg);
            }
        }
    }
    if (engine::Node* top = childOf(getChildByName("mSongsTypeNode"), "mTopSongs")) {
        if (engine::Node* bg = cardBg(top)) fn(bg);
    }
}

void SongLayer::onLike(engine::Node* button) {
    if (button == nullptr || !isShownInList(button)) return;
    engine::RefPtr<SongLayer> keep(this);
    GameData* data = GameData::getInstance();
    data->playEffect(kButtonSound);
    SongModel* song = data->getSongByID(button->getTag());
    if (song == nullptr) return;
    const bool liked = !song->getSongIsLike();
    song->setSongIsLike(liked);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    store->setBoolForKey(ozk_formatText("mSongIsLike%d", song->getSongId()), liked);
    // Every toggle counts, so the latest toggled song sorts first.
    data->addLikeSongsNum();
    // A song liked as toggle 11, unliked as 12 and liked again as 13 holds 13, ahead of one liked
    // before that.
    store->setIntegerForKey(ozk_formatText("mSongIsLike%d_Num", song->getSongId()), data->getLikeSongsNum());
    onSetLike(song);
    if (!viewBuilt_) return;
    // Cleared before the rebuild, because initLevelItems reads it: the Like tab then opens at its
    // top, where the latest liked song stands.
    data->songListOffsetY[kTypeLike] = GameData::kNoSavedOffset;
    if (data->getSongType() == kTypeLike) initLevelItems();
}

void SongLayer::onSetLike(SongModel* song) {
    if (song == nullptr) return;
    const char* picture = song->getSongIsLike() ? kLiked : kNotLiked;
    // The recommended card isn't a table cell, so the loop below can't reach it. The same song may
    // also have a row, hence no return here.
    if (song->getSongId() == topSongId_) {
        engine::Node* top = childOf(getChildByName("mSongsTypeNode"), "mTopSongs");
        setPictureOnce(childOf(childOf(cardBg(top), "starNode"), "mSongLikeBtn"), picture);
    }
    if (!tableView_) return;
    for (engine::TableViewCell* cell : tableView_->getTableView()->getVisibleCells()) {
        engine::Node* like =
            childOf(childOf(cardBg(cell->getChildByName(kContentName)), "starNode"), "mSongLikeBtn");
        if (like != nullptr && like->getTag() == song->getSongId()) {
            setPictureOnce(like, picture);
            // initLevelItems lists a song at most once, so the first match is the only one. Rows
            // out of view get their picture from setStarNode when reused.
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Tabs

void SongLayer::onChangeSongs(engine::Node* tab) {
    if (tab == nullptr) return;
    // A node whose name isn't in kTabs counts as the All tab.
    int type = kTypeAll;
    for (const Tab& t : kTabs) {
        if (tab->getName() == t.name) type = t.type;
    }
    GameData* data = GameData::getInstance();
    const int old = data->getSongType();
    if (type == old) return;
    data->setSongType(type);
    // Taken while the table still holds the old tab's rows; initLevelItems reloads it and moves it
    // to the new tab's place.
    if (old >= 0 && old < GameData::kSongTypeCount) data->songListOffsetY[old] = currentOffsetY();
    data->playEffect(kButtonSound);
    initLevelItems();
}

float SongLayer::currentOffsetY() const {
    // Without a table the result is the "nothing saved" value, so storing it is harmless to the
    // next visit.
    if (!tableView_) return GameData::kNoSavedOffset;
    return tableView_->getTableView()->getContentOffset().y;
}

void SongLayer::onChangeBtnState(int type) {
    engine::Node* header = getChildByName("mSongsTypeNode");
    for (int i = 0; i < 4; ++i) {
        engine::Node* tab = childOf(header, kTabsByType[i]);
        if (tab == nullptr) continue;
        // The loop index is the song type here, since kTabsByType is ordered by type and not by
        // place on screen.
        const bool selected = i == type;
        setShown(tab->getChildByName("Sprite"), selected);
        setShown(tab->getChildByName("Sprite1"), !selected);
        if (engine::Node* title = tab->getChildByName("Title")) {
            title->setColor(selected ? engine::Color3B::WHITE : kTabIdleColor);
        }
    }
}

// ---------------------------------------------------------------------------
// Card buttons

bool SongLayer::isShownInList(engine::Node* button) const {
    // With no table there is no list to be scrolled out of, so any button counts as shown; null
    // doesn't.
    if (button == nullptr || !tableView_) return button != nullptr;
    engine::TableView* view = tableView_->getTableView();
    bool inList = false;
    // Walks up the parents to see whether the button is in the table. One on the recommended card
    // isn't, and is accepted without a position test.
    for (engine::Node* n = button->getParent(); n != nullptr; n = n->getParent()) {
        if (n == view) {
            inList = true;
            break;
        }
    }
    if (!inList) return true;
    const engine::Size size = button->getContentSize();
    const engine::Vec2 centre =
        button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    // A row partly scrolled out is clipped to the eye but its buttons still take touches. A tap
    // counts when the button's centre lies in the list's view, so a button more than half hidden
    // doesn't react.
    return view->getViewRect().containsPoint(centre);
}

void SongLayer::onUnlockClick(engine::Node* button) {
    if (button == nullptr || tapLock_ || !isShownInList(button)) return;
    GameData::getInstance()->playEffect(kButtonSound);
    // Stops a quick second tap from paying or starting twice. The lock is shared by all the cards
    // of this layer and by the remove button, and it opens again by timer, whatever the tap led
    // to.
    tapLock_ = true;
    scheduleOnce([this](float dt) { updateTouchBtn(dt); }, kTapLockSeconds, kTapLockKey);
    _songItemSelect(button);
}

void SongLayer::onRemoveOwnSong(engine::Node* button) {
    if (button == nullptr || tapLock_ || !isShownInList(button)) return;
    GameData::getInstance()->playEffect(kButtonSound);
    tapLock_ = true;
    scheduleOnce([this](float dt) { updateTouchBtn(dt); }, kTapLockSeconds, kTapLockKey);
    // The removal rebuilds the rows, which may take this button's card: it
    // runs after the touch is done.
    const int songId = button->getTag();
    // Only the id is captured, so the pending call depends on neither the button nor the layer.
    scheduleOnce([songId](float) { OwnSongLibrary::removeSong(songId); }, 0.0f, "SongLayer.removeOwnSong");
}

void SongLayer::updateTouchBtn(float /*dt*/) {
    tapLock_ = false;
}

void SongLayer::_songItemSelect(engine::Node* button) {
    // Starting a song runs the start callback, which may close this layer; the reference keeps it
    // alive until the function returns.
    engine::RefPtr<SongLayer> keep(this);
    GameData* data = GameData::getInstance();
    SongModel* song = data->getSongByID(button->getTag());
    if (song == nullptr) return;
    // Set before the branches, because onStartGameLayer and updateVideoCallback work from these
    // members and not from the button.
    chosenSongId_ = song->getSongId();
    chosenSongMp3Id_ = song->getSongMp3Id();
    const std::string& name = button->getName();

    if (name == "Start") {
        onStartGameLayer();
    } else if (name == "Gold") {
        const int price = song->getSongVal();
        // The exact price is enough: 200 gold for a price of 200 leaves 0. The payment, the stored
        // unlock and the model change all come before the start, so the song is open even if a
        // download has to follow.
        if (data->getGoldNum() >= price) {
            track_firebase_event("click_mainpage_diamondunlock", "SONG_NAME", song->getSongName());
            data->setGoldNum(data->getGoldNum() - price);
            engine::NotificationCenter::getInstance()->postNotification("UpdateGold");
            engine::SettingsStore::getInstance()->setBoolForKey(
                ozk_formatText("NewSongUnlock%d", chosenSongId_), true);
            song->setSongIsGet(0);
            data->setSongUnlockNum();
            // Buttons are direct children of "bg", so the parent is the node updateBtnVisible
            // expects.
            updateBtnVisible(song, button->getParent());
            onStartGameLayer();
            return;
        }
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        // One coin dialog at a time: its name in the running scene shows that it is already open.
        if (scene == nullptr || scene->getChildByName("mRewardCoins") != nullptr) return;
        if (RewardCoins* coins = RewardCoins::create()) {
            coins->setName("mRewardCoins");
            scene->addChild(coins, 2001);
        }
    } else if (name == "Video") {
        track_firebase_event(homeMode_ ? "click_mainpage_adunlock" : "click_overpage_adunlock", "SONG_NAME",
                             song->getSongName());
        if (VideoUnlock::start(
                this, kVideoPollKey, kVideoPollSeconds, [this](float dt) { updateVideoCallback(dt); },
                "HOME_SONG_VIDEO", "unlocksong", homeMode_ ? "homepage" : "settlement")) {
            // Held so that the card can be repainted when the video is over, even if the list has
            // let go of it by then. Nothing is held when the video didn't start.
            videoCard_.reset(button->getParent());
        }
    }
}

void SongLayer::updateVideoCallback(float /*dt*/) {
    bool rewarded = false;
    // Called again and again by the poll; until the video has ended there is nothing to do.
    if (!VideoUnlock::ended(this, kVideoPollKey, &rewarded)) return;
    if (!rewarded) {
        videoCard_.reset();
        return;
    }
    GameData* data = GameData::getInstance();
    engine::RefPtr<SongLayer> keep(this);
    engine::SettingsStore::getInstance()->setBoolForKey(ozk_formatText("NewSongUnlock%d", chosenSongId_),
                                                        true);
    if (SongModel* song = data->getSongByID(chosenSongId_)) {
        // The song may have been unlocked another way in the meantime, for example by stars; the
        // count is then left as it is.
        if (song->getSongIsGet() != 0) {
            song->setSongIsGet(0);
            data->setSongUnlockNum();
        }
        // The card still shows the chosen song unless the list moved on.
        engine::Node* video = childOf(videoCard_.get(), "Video");
        if (video != nullptr && video->getTag() == chosenSongId_) updateBtnVisible(song, videoCard_.get());
    }
    videoCard_.reset();
    onStartGameLayer();
}

void SongLayer::onStartGameLayer() {
    GameData* data = GameData::getInstance();
    if (!data->IsNeedDownLoad(chosenSongId_)) {
        startChosenSong();
        return;
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // Guards against a second download screen over the first.
    if (scene == nullptr || scene->getChildByName(DownLoadLayer::kName) != nullptr) return;
    DownLoadLayer* download = DownLoadLayer::create();
    if (download == nullptr) return;
    download->setSongStr(ozk_formatText("%d.mp3", chosenSongMp3Id_));
    download->setSongID(chosenSongId_);
    // The download screen may outlive this list.
    engine::RefPtr<SongLayer> self(this);
    const int songId = chosenSongId_;
    download->setFinishCallback([self, songId](DownLoadLayer*) {
        // A layer that has left the screen doesn't start a game. The id is put back from the
        // capture because another card may have been tapped during the download.
        if (!self->isRunning()) return;
        self->chosenSongId_ = songId;
        self->startChosenSong();
    });
    scene->addChild(download, DownLoadLayer::kZOrder);
}

void SongLayer::startChosenSong() {
    engine::RefPtr<SongLayer> keep(this);
    GameData* data = GameData::getInstance();
    // Only the plain list can have a highlighted song from a card, so this tells a start of that
    // song from a start of any other.
    if (chosenSongId_ == highlightedSongId_) data->setIsRecplay(true);
    data->setCurSong(chosenSongId_);
    if (startGameCallback_) {
        // Copied first, as the callback may replace startGameCallback_ while it runs and would
        // then destroy itself.
        Callback callback = startGameCallback_;
        callback(this);
    }
}

// ---------------------------------------------------------------------------
// Previews

void SongLayer::onShiTingBtn(engine::Node* button) {
    if (button == nullptr || !isShownInList(button)) return;
    GameData* data = GameData::getInstance();
    SongModel* song = data->getSongByMp3rID(button->getTag());
    if (song == nullptr) return;
    const int preview = song->getSongMp3rId();
    const int state = data->getShiTingId(preview);

    // A second tap on the current preview stops it. During its download the tap is ignored, and -1
    // afterwards means that no preview is current.
    if (preview == data->getCurShiTingId()) {
        if (state == GameData::kPreviewDownloading) return;
        data->setCurShiTingId(-1);
        engine::AudioEngine::getInstance()->stopBackgroundMusic(true);
        onShiTingAc();
        return;
    }
    // Forgets the preview whose download was being followed; the branches below name a new one if
    // they need to.
    data->setShowDownLoadSongId(-1);
    const std::string file = ozk_formatText("%dr.mp3", preview);
    auto startPreview = [data, preview] {
        data->setCurShiTingId(preview);
        // The cards are repainted by this layer's own observer from init, after the current id has
        // been set above.
        engine::NotificationCenter::getInstance()->postNotification("onShiTingAc");
    };
    if (state == GameData::kPreviewDownloaded) {
        startPreview();
    } else if (state == GameData::kPreviewFailed) {
        // The file may be there in spite of the recorded state, in which case it is played without
        // a download.
        if (data->isHaveFileData(file, false)) {
            startPreview();
            return;
        }
        // The state changes before the request, so that a refresh in between shows the overlay and
        // not the idle button. The record with 0 makes "0%" appear at once instead of at the first
        // progress report.
        data->setShiTingId(preview, GameData::kPreviewDownloading);
        data->setShowDownLoadSongId(preview);
        engine::RefPtr<DownLoadSongForProgress> zero(DownLoadSongForProgress::create(preview, 0.0f));
        onShiTingProgress(zero.get());
        HttpDownLoadingHelper::getInstance()->DownloadMusicToSandBox(file, "", false);
    } else {
        // No request is made here: a download already under way is just marked as the one to
        // follow.
        data->setShowDownLoadSongId(preview);
    }
}

void SongLayer::onShiTingAc() {
    forEachShownCard([this](engine::Node* bg) { onShiTingAcForNode(bg); });
}

void SongLayer::onShiTingProgress(DownLoadSongForProgress* record) {
    if (record == nullptr) return;
    const int id = record->getSongId();
    const float progress = record->getProgress();
    // Goes to all shown cards, since the song can be both in a row and on the recommended card;
    // the cards of other songs drop it by their tag.
    forEachShownCard([this, id, progress](engine::Node* bg) { onShiTingProgressForNode(bg, id, progress); });
}

void SongLayer::onShiTingAcForNode(engine::Node* card) {
    engine::Node* icon = childOf(card, "mIcon");
    engine::Node* button = childOf(icon, "mShiTingtBtn");
    if (button == nullptr) return;
    GameData* data = GameData::getInstance();
    engine::Node* overlay = button->getChildByName("mCounterProgressSp");
    // While downloading, the picture and opacity are left to onShiTingProgressForNode; painting
    // the button here would bring it back under the overlay.
    if (data->getShiTingId(button->getTag()) == GameData::kPreviewDownloading) {
        setShown(overlay, true);
        return;
    }
    // One preview is current at a time, so starting another turns the old card's button back to
    // idle in the same pass.
    setPictureOnce(button, button->getTag() == data->getCurShiTingId() ? kPreviewPlaying : kPreviewIdle);
    button->setPosition(perVec(0.5f, 0.5f, icon));
    button->setOpacity(255);
    setShown(overlay, false);
}

void SongLayer::onShiTingProgressForNode(engine::Node* card, int previewId, float progress) {
    engine::Node* button = childOf(childOf(card, "mIcon"), "mShiTingtBtn");
    if (button == nullptr || button->getTag() != previewId) return;
    engine::Node* overlay = button->getChildByName("mCounterProgressSp");
    engine::Node* label = childOf(overlay, "mCounterProgressLabel");
    // -1 reports the end and isn't a percentage; as an exactly stored value it can be compared
    // with ==. The button returns and the overlay goes.
    if (progress == -1.0f) {
        button->setOpacity(255);
        setShown(overlay, false);
        setLabelText(label, "100.0%");
        return;
    }
    // Made transparent and not invisible: the overlay is its child and would vanish with an
    // invisible parent.
    button->setOpacity(0);
    setShown(overlay, true);
    setLabelText(label, percentText(progress));
}

// ---------------------------------------------------------------------------
// Leaving

void SongLayer::onExit() {
    // Saves the place of the open tab, so that the next home list returns to it. The other tabs
    // saved theirs in onChangeSongs.
    if (homeMode_ && viewBuilt_) {
        GameData* data = GameData::getInstance();
        const int type = data->getSongType();
        // Read before the base class leaves the scene, while the table is in the state the player
        // saw.
        if (type >= 0 && type < GameData::kSongTypeCount) data->songListOffsetY[type] = currentOffsetY();
    }
    Layer::onExit();
}

// ---------------------------------------------------------------------------
// Border streak

engine::Node* createRotating(engine::Node* node, const std::string& stencilFile,
                             const std::string& streakFile, float start, float speed, const std::string& name,
                             int startCorner) {
    // The speed divides the times below, so zero can't be accepted and a negative one would give
    // negative times.
    if (node == nullptr || speed <= 0.0f) return nullptr;
    engine::Sprite* stencil = ozk_CreateSprite(stencilFile);
    const engine::Size size = node->getContentSize();
    stencil->setPosition(size.width * 0.5f, size.height * 0.5f);
    engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
    if (clipper == nullptr) return nullptr;
    clipper->setAlphaThreshold(0.05f);
    clipper->setName(name);
    node->addChild(clipper, 100);

    const float w = size.width;
    const float h = size.height;
    // Time for the light to reach each corner along the border, in the order bottom, right, top,
    // left. For 600 x 200 at speed 1000 and start 0: 0, 0.6, 0.8 and 1.4 s, with a full lap of 1.6
    // s.
    const float delays[4] = {start, start + w / speed, start + (w + h) / speed,
                             start + (2.0f * w + h) / speed};
    const float period = 2.0f * (w + h) / speed;
    struct Edge {
        float rotation;
        engine::Vec2 from;
        float length;  // along the edge, without the streak's width
        engine::Vec2 direction;
    };
    // Each edge starts where the one before it ends, and the rotation points the streak along its
    // direction, so four separate streaks look like one running around the card.
    const Edge edges[4] = {
        {0.0f, engine::Vec2(0.0f, 0.0f), w, engine::Vec2(1.0f, 0.0f)},
        {-90.0f, engine::Vec2(w, 0.0f), h, engine::Vec2(0.0f, 1.0f)},
        {180.0f, engine::Vec2(w, h), w, engine::Vec2(-1.0f, 0.0f)},
        {90.0f, engine::Vec2(0.0f, h), h, engine::Vec2(0.0f, -1.0f)},
    };
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* streak = ozk_CreateSprite(streakFile);
        // The streak is anchored at its front end, so it begins just outside its edge and has to
        // travel its own width further to leave completely. The clipper hides it outside the card.
        const float distance = edges[i].length + streak->getContentSize().width;
        const float moveTime = distance / speed;
        streak->setAnchorPoint(engine::Vec2(1.0f, 0.0f));
        streak->setRotation(edges[i].rotation);
        streak->setPosition(edges[i].from);
        clipper->addChild(streak, 1);
        // startCorner shifts which edge goes first: with 1, edge 3 gets delays[0] and edge 0 gets
        // delays[1]. A negative startCorner can leave a negative remainder in C++, which falls
        // back to index 0 instead of reading before the array.
        const float delay = delays[(startCorner + i) % 4 < 0 ? 0 : (startCorner + i) % 4];
        // Place returns the streak to its corner each lap, so the relative move can't add up. The
        // final wait fills the lap: a streak 100 wide on the 600 edge moves 0.7 s and waits 0.9 s,
        // which keeps all four in step. A move longer than the lap waits 0.
        engine::RefPtr<engine::RepeatForever> loop(engine::RepeatForever::create(
            engine::Sequence::create(engine::Place::create(edges[i].from),
                                     engine::MoveBy::create(moveTime, edges[i].direction * distance),
                                     engine::DelayTime::create(std::max(period - moveTime, 0.0f)))));
        // The loop starts once, after the edge's delay; it is the streak's own
        // action, so it ends with the streak.
        streak->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay),
            engine::CallFunc::create([streak, loop] { streak->runAction(loop.get()); })));
    }
    return clipper;
}
