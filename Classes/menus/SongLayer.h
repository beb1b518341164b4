// The song list. Two modes, chosen once by initView:
// - home mode (the song tab, "mSongLayer" of the home scene): a header with
//   four tabs (all, hot, new, favourites), a pinned recommended card
//   ("mTopSongs") and the scrolling list of song cards;
// - game-over mode (below the results panel): the same cards without tabs,
//   like or gold buttons, the recommended and still locked songs first, the
//   first card with a light streak around its border.
//
// Each card ("mSongNode" > "bg") shows the song's picture with its preview
// button, name, author, difficulty, hot and new marks and, by its lock
// state, a start button, the gold and video unlock buttons or the star
// requirement. Locked star-gated songs unlock by themselves once the
// player's stars reach the requirement (whenever a card or the list is
// built). A start runs the start-game callback after setting the current
// song, through the download screen when the song's files are not on the
// device. Previews are downloaded on demand, the card showing the
// percentage; "onShiTingAc" and "onShiTingProgress" keep the cards in step.
//
// Card buttons are honoured only where the list shows them: a button of a
// card scrolled partly under the header ignores taps on its hidden part.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Classes/data/SongModel.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"

class DownLoadSongForProgress;
class ozkUITableView;

namespace engine {
class Node;
class TableViewCell;
}  // namespace engine

class SongLayer : public engine::Layer {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static constexpr int kMaxRows = 200;
    static constexpr float kTapLockSeconds = 0.2f;
    static constexpr float kVideoPollSeconds = 0.5f;
    static constexpr float kListY = 90.0f;
    static constexpr float kRowHeight = 158.0f;
    static constexpr float kCardWidth = 686.0f;
    static constexpr float kCardHeight = 154.0f;
    // Home mode: the list is the window height less these.
    static constexpr float kHomeListMargin = 825.0f;
    static constexpr float kHeaderRise = 159.0f;
    static constexpr int kRecommendedZOrder = 1000;

    static SongLayer* create();
    bool init() override;

    // Builds the screen once: home mode, or game-over mode with the list's
    // height (ignored in home mode).
    void initView(bool homeMode, int listHeight);
    // Run when the chosen song may start; the current song is set first.
    void setStartGameCallback(const Callback& callback) { startGameCallback_ = callback; }
    // Realigns the icon-and-label pairs of the visible cards and of the
    // recommended card (after a language change).
    void ontSetAllBtnLabel();

    // --- handlers -------------------------------------------------------------
    // A tab: "AllSong", "Like", "Hot" or "New".
    void onChangeSongs(engine::Node* tab);
    // "Start", "Gold" or "Video" of a card (tag = song id); ignored during
    // the 0.2 s after an accepted tap.
    void onUnlockClick(engine::Node* button);
    void onLike(engine::Node* button);
    // A preview button (tag = the song's preview id).
    void onShiTingBtn(engine::Node* button);
    void onShiTingAc();
    void onShiTingProgress(DownLoadSongForProgress* record);
    void updateVideoCallback(float dt);
    void updateTouchBtn(float dt);
    // Starts the chosen song, through the download screen when needed.
    void onStartGameLayer();
    // The remove button of an own song's card (tag = song id): the song is
    // forgotten, its music file kept.
    void onRemoveOwnSong(engine::Node* button);

    // --- cards and list ---------------------------------------------------------
    // A new card for the song: the node "mSongNode" of `size`, its picture
    // "bg" raised by half the height. `gameOverNode` is not used.
    engine::Node* addSongNode(SongModel* song, const engine::Size& size, bool gameOverNode, bool recommended);
    // Refits a card made by addSongNode to another song.
    void updateSongNode(engine::Node* node, SongModel* song);
    // The buttons of the card's "bg" for the song's lock state.
    void updateBtnVisible(SongModel* song, engine::Node* card);
    void setStarNode(SongModel* song, engine::Node* card, bool recommended);
    // Shows the song's like state on the recommended card and on its row.
    void onSetLike(SongModel* song);
    // "song/%d.png" of the song's icon; "song/88888.png" for a song of file
    // version 0 whose picture cannot be read.
    std::string getFileNameIcon(SongModel* song) const;
    // Builds the recommended card of that song (home mode).
    void onTopSongs(int songId);
    // Rebuilds the rows of the current tab (or of the game-over order).
    void initLevelItems();
    // Highlights the tab of that type (0 all, 1 favourites, 2 hot, 3 new).
    void onChangeBtnState(int type);
    // Realigns the icon-and-label pairs of one card's "bg".
    void ontSetBtnLabel(engine::Node* card);
    // The preview button of one card's "bg" after "onShiTingAc".
    void onShiTingAcForNode(engine::Node* card);
    void onShiTingProgressForNode(engine::Node* card, int previewId, float progress);

    // --- read-outs --------------------------------------------------------------
    bool isHomeMode() const { return homeMode_; }
    float getListHeight() const { return listHeight_; }
    int getTopSongId() const { return topSongId_; }
    int getHighlightedSongId() const { return highlightedSongId_; }
    int getRowCount() const { return rowCount_; }
    SongModel* getRow(int index) const;
    bool isTapLocked() const { return tapLock_; }
    int getChosenSongId() const { return chosenSongId_; }
    ozkUITableView* getTableView() const { return tableView_.get(); }

    void onExit() override;
    ~SongLayer() override;

protected:
    friend class engine::Factory;
    SongLayer() = default;

private:
    void _cellProcess(engine::Node* cell);
    void addOrUpdateItem(engine::TableViewCell* cell, int index, SongModel* song);
    void _songItemSelect(engine::Node* button);
    void buildHeader();
    void addXzSp(engine::Node* tab);
    // Tab titles shrink to fit their tabs.
    void fitTabTitles();
    // Star auto-unlock: a locked star-gated song whose requirement the
    // player's stars reach is unlocked.
    void unlockByStars(SongModel* song);
    // The start step: the current song, then the start-game callback.
    void startChosenSong();
    // Runs fn on the "bg" of every visible card of the list, then on the
    // recommended card's.
    void forEachShownCard(const std::function<void(engine::Node*)>& fn);
    // Whether a button may take a tap: it is not in the list, or its centre
    // is inside the list's view.
    bool isShownInList(engine::Node* button) const;
    void showPreviewButton(engine::Node* card, bool playing);
    float currentOffsetY() const;

    bool homeMode_ = false;
    int topSongId_ = -1;
    float listHeight_ = 0.0f;
    engine::RefPtr<ozkUITableView> tableView_;
    int rowCount_ = 0;
    int highlightedSongId_ = 0;
    engine::RefPtr<SongModel> rows_[kMaxRows];
    // Favourites ordering: like numbers and catalog indices of the rows.
    int likeNums_[kMaxRows] = {};
    int sortIndices_[kMaxRows] = {};
    bool tapLock_ = false;
    bool viewBuilt_ = false;
    int chosenSongId_ = 0;
    int chosenSongMp3Id_ = 0;
    engine::RefPtr<engine::Node> videoCard_;
    Callback startGameCallback_;
};

// A light streak running around a node's border: four sprites of streakFile
// move along the bottom, right, top and left edges in turn at `speed` points
// per second, clipped by a clipping node `name` (stencil stencilFile at the
// node's centre) added to the node at z 100. The streak of edge i starts
// after `start` plus the time of the edges before corner (startCorner + i).
engine::Node* createRotating(engine::Node* node, const std::string& stencilFile,
                             const std::string& streakFile, float start, float speed, const std::string& name,
                             int startCorner);
