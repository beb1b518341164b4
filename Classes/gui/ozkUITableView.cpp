/*
 * Wraps an engine table view and serves as its data source and delegate, answering it from stored
 * sizes, a count and callbacks. When the table wants a cell, tableCellAtIndex offers a used one to
 * process, which publishes the index and cell and runs the process callback; the callback refills
 * that cell or calls addCell, and the published cell goes back to the table. refreshTable sends
 * the visible cells down the same path. The count has to be right before reloadData. Methods that
 * run callbacks or reload hold a reference to this object, so it survives being released
 * meanwhile.
 */
#include "Classes/gui/ozkUITableView.h"

#include <algorithm>
#include <vector>

#include "engine/base/Factory.h"

ozkUITableView* ozkUITableView::create(const engine::Size& viewSize, const engine::Size& cellSize,
                                       bool vertical) {
    return engine::Factory::create<ozkUITableView>(
        [&](ozkUITableView& table) { return table.initWithSizes(viewSize, cellSize, vertical); });
}

bool ozkUITableView::initWithSizes(const engine::Size& viewSize, const engine::Size& cellSize,
                                   bool vertical) {
    if (!Node::init()) return false;
    viewSize_ = viewSize;
    cellSize_ = cellSize;
    // Held by a reference besides being a child, so the destructor can still reach the table to
    // detach itself from it.
    tableView_.reset(engine::TableView::create(this, viewSize));
    if (!tableView_) return false;
    tableView_->setDirection(vertical ? engine::ScrollView::Direction::VERTICAL
                                      : engine::ScrollView::Direction::HORIZONTAL);
    tableView_->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    tableView_->setDelegate(this);
    // The inner table fills this node from its lower left corner, while the node itself is placed
    // by its middle.
    tableView_->setAnchorPoint(engine::Vec2::ZERO);
    tableView_->setPosition(engine::Vec2::ZERO);
    tableView_->setContentOffset(engine::Vec2::ZERO);
    addChild(tableView_.get());
    setContentSize(viewSize);
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    return true;
}

ozkUITableView::~ozkUITableView() {
    // The table view may outlive this node (someone may hold it): it must
    // not call back into it.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

// --- data source and delegate --------------------------------------------------

engine::Size ozkUITableView::sizeForIndex(int32_t idx) {
    // The per-index function, when set, wins over the fixed cell size.
    if (cellSizeCallable_) return cellSizeCallable_(tableView_.get(), idx);
    return cellSize_;
}

void ozkUITableView::process(engine::TableViewCell* cell, int32_t idx) {
    // Index and cell are published before the callback runs because addCell reads the index and
    // replaces the cell. If the cell is null and the callback adds none, the current cell stays
    // null.
    currentIndex = idx;
    currentCell_.reset(cell);
    if (cellProcessCallback_) {
        NodeCallback callback = cellProcessCallback_;  // the callback may replace itself
        callback(cell);
    }
    // Sized after the callback, since a reused cell may still have the size of another row, and
    // the callback may have put a new cell in place of the one passed in.
    if (cellSizeCallable_ && currentCell_)
        currentCell_->setContentSize(cellSizeCallable_(tableView_.get(), idx));
}

engine::TableViewCell* ozkUITableView::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::RefPtr<ozkUITableView> keep(this);
    // Null when the table has no used cell to offer; the process callback then has to create one
    // through addCell.
    engine::TableViewCell* reused = table != nullptr ? table->dequeueCell() : nullptr;
    process(reused, static_cast<int32_t>(idx));
    // Dequeued and added cells are autoreleased: alive until the table
    // adopts them.
    return currentCell_.get();
}

engine::Size ozkUITableView::tableCellSizeForIndex(engine::TableView* /*table*/, ssize_t idx) {
    // Told the index before the size is worked out; whatever it returns is not used.
    if (cellSizeCallback_) {
        IndexCallback callback = cellSizeCallback_;
        callback(static_cast<int32_t>(idx));
    }
    return sizeForIndex(static_cast<int32_t>(idx));
}

ssize_t ozkUITableView::numberOfCellsInTableView(engine::TableView* /*table*/) {
    // A negative count is reported as an empty table.
    return cellCount > 0 ? cellCount : 0;
}

engine::Size ozkUITableView::cellSizeForTable(engine::TableView* /*table*/) {
    return cellSize_;
}

void ozkUITableView::scrollViewDidScroll(engine::ScrollView* view) {
    if (scrollDelegate_ != nullptr) scrollDelegate_->scrollViewDidScroll(view);
}

void ozkUITableView::scrollViewDidZoom(engine::ScrollView* view) {
    if (scrollDelegate_ != nullptr) scrollDelegate_->scrollViewDidZoom(view);
}

void ozkUITableView::tableCellTouched(engine::TableView* /*table*/, engine::TableViewCell* cell) {
    engine::RefPtr<ozkUITableView> keep(this);
    // Stored before the callback so that both are up to date while it runs; a null cell is
    // recorded as index -1.
    touchedCell_.reset(cell);
    touchedIndex_ = cell != nullptr ? static_cast<int32_t>(cell->getIdx()) : -1;
    if (cellTouchCallback_) {
        NodeCallback callback = cellTouchCallback_;
        callback(cell);
    }
}

// --- use ---------------------------------------------------------------------

void ozkUITableView::reloadData() {
    if (!tableView_) return;
    engine::RefPtr<ozkUITableView> keep(this);
    const bool vertical = tableView_->getDirection() != engine::ScrollView::Direction::HORIZONTAL;
    if (!reloaded_ && vertical) {
        // A list starts at its first cell. A top-down list shows its top at
        // the lowest offset, which depends on the length of the content: set
        // both before the cells are asked for, so the first cells built are
        // those at the top.
        float length = 0.0f;
        // Asks sizeForIndex directly, so cellSizeCallback_ is not run by this sum.
        for (int32_t i = 0; i < cellCount; ++i) length += sizeForIndex(i).height;
        const engine::Size& view = tableView_->getViewSize();
        // Ten rows of 50 in a view of 300 give height 500 and offset -200. Three rows give only
        // 150, so the height is raised to 300 and the offset is 0, which keeps a short list at the
        // top.
        const float height = std::max(length, view.height);
        tableView_->setContentSize(engine::Size(view.width, height));
        tableView_->setContentOffset(engine::Vec2(0.0f, view.height - height));
    }
    // From now on a reload skips the block above and no longer sends the list back to its top.
    reloaded_ = true;
    tableView_->reloadData();
}

// Meant to be called from the process callback: the cell takes the index being processed and
// becomes the one returned to the table. If it is called twice in one pass, the last cell counts.
engine::TableViewCell* ozkUITableView::addCell() {
    engine::TableViewCell* cell = engine::TableViewCell::create();
    cell->setIdx(currentIndex);
    cell->setContentSize(sizeForIndex(currentIndex));
    currentCell_.reset(cell);
    return cell;
}

void ozkUITableView::updateCellAtIndex(int32_t i) {
    if (!tableView_ || i < 0 || i >= cellCount) return;
    tableView_->updateCellAtIndex(i);
}

void ozkUITableView::removeCellAtIndex(int32_t i) {
    if (!tableView_ || i < 0 || i >= cellCount) return;
    engine::RefPtr<ozkUITableView> keep(this);
    // Lowered before the table is touched, so any count it asks for during the removal or the
    // reload is already the new one: after removing one of 5 cells, the valid indices are 0 to 3.
    cellCount -= 1;
    tableView_->removeCellAtIndex(i);
    reloadData();
}

void ozkUITableView::refreshTable() {
    if (!tableView_) return;
    engine::RefPtr<ozkUITableView> keep(this);
    const std::vector<engine::TableViewCell*> visible = tableView_->getVisibleCells();
    // References are taken first, because a callback may change the table's cells during the loop.
    // The callback should refill the cell it receives: one made with addCell here is not handed to
    // the table.
    const std::vector<engine::RefPtr<engine::TableViewCell>> cells(visible.begin(), visible.end());
    for (const engine::RefPtr<engine::TableViewCell>& cell : cells) {
        process(cell.get(), static_cast<int32_t>(cell->getIdx()));
    }
}

// Passes over the cells visible at this moment and leaves currentIndex and the current cell as
// they were, unlike refreshTable.
void ozkUITableView::onShowTable() {
    if (!tableView_ || !cellShowCallback_) return;
    engine::RefPtr<ozkUITableView> keep(this);
    const std::vector<engine::TableViewCell*> visible = tableView_->getVisibleCells();
    const std::vector<engine::RefPtr<engine::TableViewCell>> cells(visible.begin(), visible.end());
    for (const engine::RefPtr<engine::TableViewCell>& cell : cells) {
        NodeCallback callback = cellShowCallback_;
        callback(cell.get());
    }
}

void ozkUITableView::setBounceable(bool bounceable) {
    if (tableView_) tableView_->setBounceable(bounceable);
}
