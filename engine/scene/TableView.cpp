/*
 * Turns a scroll offset into a range of cell indices and keeps just those cells in the container.
 * relayout sums the cell sizes into positions_, and both the hit test and visibleRange
 * binary-search that table. Each offset change or relayout leads to updateVisibleCells, which
 * recycles cells outside the range into freed_ and requests the missing ones. Callbacks to the
 * data source and delegate may scroll, reload or release the table, hence the local RefPtr to
 * this, the copies of used_ and the updating_ flag.
 */
#include "engine/scene/TableView.h"

#include <algorithm>

#include "engine/base/Factory.h"
#include "engine/base/Log.h"
#include "engine/runtime/Touch.h"

namespace engine {
namespace {

// Rounds of refilling one update may take when the data source scrolls or
// reloads from inside tableCellAtIndex.
constexpr int kMaxUpdateRounds = 4;

}  // namespace

TableView::TableView() = default;

TableView::~TableView() {
    // Queued cells are not children: stop their actions so they can go.
    for (const RefPtr<TableViewCell>& cell : freed_) cell->cleanup();
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    return Factory::create<TableView>([&](TableView& t) {
        if (!t.initWithViewSize(viewSize)) return false;
        t.ScrollView::setDirection(Direction::VERTICAL);
        t.dataSource_ = dataSource;
        return true;
    });
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    // Before the first reload there is nothing to lay out, and relayout would question the data
    // source too early.
    if (loaded_) relayout();
}

void TableView::setDirection(Direction direction) {
    if (direction == getDirection()) return;
    ScrollView::setDirection(direction);
    if (loaded_) relayout();
}

void TableView::setViewSize(const Size& size) {
    ScrollView::setViewSize(size);
    if (loaded_) relayout();
}

// --- layout ----------------------------------------------------------------

Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    if (idx < 0 || idx >= getCellCount()) return Vec2::ZERO;
    const float start = positions_[static_cast<size_t>(idx)];
    if (!isVertical()) return Vec2(start, 0.0f);
    if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) return Vec2(0.0f, start);
    // TOP_DOWN measures from the top while y grows upwards, so the corner is the content height
    // minus the cell's end. Three cells of 50 in a content of 200 put cell 0 at y 150 and cell 2
    // at y 50.
    const float end = positions_[static_cast<size_t>(idx) + 1];
    return Vec2(0.0f, getContainer()->getContentSize().height - end);
}

ssize_t TableView::indexFromOffset(const Vec2& containerPoint) const {
    const ssize_t count = getCellCount();
    if (count <= 0) return -1;
    float along = isVertical() ? containerPoint.y : containerPoint.x;
    if (isVertical() && fillOrder_ == VerticalFillOrder::TOP_DOWN) {
        along = getContainer()->getContentSize().height - along;
    }
    // Content can be longer than the cells when the list is short; a point in that spare part has
    // no index.
    if (along < 0.0f || along > positions_.back()) return -1;
    // With positions 0, 50, 100, 150 a point at 50 belongs to cell 1, the later of the two that
    // meet there. A point at exactly 150 would give 3, which the clamp below turns into 2.
    const auto it = std::upper_bound(positions_.begin(), positions_.end(), along);
    const ssize_t idx = static_cast<ssize_t>(it - positions_.begin()) - 1;
    return std::min(std::max<ssize_t>(idx, 0), count - 1);
}

bool TableView::visibleRange(ssize_t* first, ssize_t* last) const {
    const ssize_t count = getCellCount();
    if (count <= 0) return false;
    // The view's span along the axis, in container coordinates.
    const float zoom = getZoomScale();
    const Vec2 offset = getContentOffset();
    float lo, hi;
    if (isVertical()) {
        lo = -offset.y / zoom;
        hi = (getViewSize().height - offset.y) / zoom;
        // Mirrors the span into distances from the top. With a view of 100, content of 500, zoom 1
        // and offset -400, the span 400 to 500 becomes 0 to 100; cells of 50 then give indices 0
        // and 1, since cell 2 only touches the edge.
        if (fillOrder_ == VerticalFillOrder::TOP_DOWN) {
            const float h = getContainer()->getContentSize().height;
            const float top = h - lo;
            lo = h - hi;
            hi = top;
        }
    } else {
        lo = -offset.x / zoom;
        hi = (getViewSize().width - offset.x) / zoom;
    }
    // First cell ending after lo, last cell starting before hi.
    const ssize_t a = static_cast<ssize_t>(std::upper_bound(positions_.begin(), positions_.end(), lo) -
                                           positions_.begin()) -
                      1;
    const ssize_t b = static_cast<ssize_t>(std::lower_bound(positions_.begin(), positions_.end(), hi) -
                                           positions_.begin()) -
                      1;
    *first = std::max<ssize_t>(a, 0);
    *last = std::min(b, count - 1);
    // Except when there are no cells, both outputs are written even if the result is false; first
    // is then greater than last.
    return *first <= *last;
}

void TableView::relayout() {
    RefPtr<Node> keep(this);
    const ssize_t count = dataSource_ ? std::max<ssize_t>(dataSource_->numberOfCellsInTableView(this), 0) : 0;
    // One entry more than there are cells: sizes 50, 30, 20 give 0, 50, 80, 100. The last entry is
    // the total, and getCellCount relies on the extra one.
    positions_.assign(static_cast<size_t>(count) + 1, 0.0f);
    for (ssize_t i = 0; i < count; ++i) {
        // Negative sizes count as zero because the binary searches need positions_ in ascending
        // order.
        const float along = std::max(alongOf(dataSource_->tableCellSizeForIndex(this, i)), 0.0f);
        positions_[static_cast<size_t>(i) + 1] = positions_[static_cast<size_t>(i)] + along;
    }
    const Size& view = getViewSize();
    const float total = positions_.back();
    setContentSize(isVertical() ? Size(view.width, std::max(total, view.height))
                                : Size(std::max(total, view.width), view.height));
    // Live cells move after the resize because TOP_DOWN corners depend on the content height.
    // Cells past the new count are skipped here and fall outside the visible range below.
    for (const RefPtr<TableViewCell>& cell : used_) {
        if (cell->getIdx() < count) cell->setPosition(offsetFromIndex(cell->getIdx()));
    }
    updateVisibleCells();
}

void TableView::contentOffsetChanged() {
    RefPtr<Node> keep(this);
    if (loaded_) updateVisibleCells();
    ScrollView::contentOffsetChanged();
}

// --- cells -----------------------------------------------------------------

void TableView::updateVisibleCells() {
    // A nested call, for example from a data source that scrolls while making a cell, only asks
    // the outer loop for another round.
    if (updating_) {
        updateAgain_ = true;
        return;
    }
    RefPtr<Node> keep(this);
    updating_ = true;
    for (int round = 0; round < kMaxUpdateRounds; ++round) {
        updateAgain_ = false;
        // This empty range survives when there are no cells, so the loop below recycles every live
        // one.
        ssize_t first = 0;
        ssize_t last = -1;
        visibleRange(&first, &last);
        // A copy, because recycle erases from used_ and calls the delegate.
        const std::vector<RefPtr<TableViewCell>> live = used_;
        for (const RefPtr<TableViewCell>& cell : live) {
            if (cell->getIdx() < first || cell->getIdx() > last) recycle(cell.get());
        }
        // dataSource_ is tested at each step since a callback may unset it.
        for (ssize_t idx = first; idx <= last && dataSource_; ++idx) {
            if (!cellAtIndex(idx)) requestCell(idx);
        }
        if (!updateAgain_) break;
    }
    updating_ = false;
}

void TableView::requestCell(ssize_t idx) {
    RefPtr<TableViewCell> cell(dataSource_->tableCellAtIndex(this, idx));
    if (!cell) return;
    if (cell->getParent() && cell->getParent() != getContainer()) {
        log("TableView: the cell for index %zd belongs to another node", idx);
        return;
    }
    // The index is checked again because the data source may have caused it to be filled while
    // making this cell.
    if (std::find(used_.begin(), used_.end(), cell) != used_.end() || cellAtIndex(idx)) {
        log("TableView: the cell for index %zd is already shown", idx);
        return;
    }
    // A queued cell the data source took without dequeueing it.
    freed_.erase(std::remove(freed_.begin(), freed_.end(), cell), freed_.end());
    cell->setIdx(idx);
    cell->setPosition(offsetFromIndex(idx));
    if (!cell->getParent()) getContainer()->addChild(cell.get());
    // Inserting in order keeps used_ sorted by index, as getVisibleCells promises.
    const auto at =
        std::lower_bound(used_.begin(), used_.end(), idx,
                         [](const RefPtr<TableViewCell>& c, ssize_t i) { return c->getIdx() < i; });
    used_.insert(at, cell);
}

// The delegate is told while the cell still has its index and parent; only then is it detached,
// reset and queued. The local reference is needed because used_ may hold the last one.
void TableView::recycle(TableViewCell* cell) {
    RefPtr<TableViewCell> keep(cell);
    if (touchedCell_ == cell) clearTouchedCell();
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    used_.erase(std::remove(used_.begin(), used_.end(), keep), used_.end());
    if (cell->getParent() == getContainer()) cell->removeFromParentAndCleanup(false);
    cell->reset();
    freed_.push_back(keep);
}

TableViewCell* TableView::dequeueCell() {
    if (freed_.empty()) return nullptr;
    // Taking from the front while recycle appends at the back gives the oldest cell first. The
    // table no longer holds the cell unless the data source returns it.
    RefPtr<TableViewCell> cell = std::move(freed_.front());
    freed_.pop_front();
    return cell.autorelease();
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    for (const RefPtr<TableViewCell>& cell : used_) {
        if (cell->getIdx() == idx) return cell.get();
    }
    return nullptr;
}

std::vector<TableViewCell*> TableView::getVisibleCells() const {
    std::vector<TableViewCell*> cells;
    cells.reserve(used_.size());
    for (const RefPtr<TableViewCell>& cell : used_) cells.push_back(cell.get());
    return cells;
}

void TableView::reloadData() {
    RefPtr<Node> keep(this);
    loaded_ = true;
    clearTouchedCell();
    const std::vector<RefPtr<TableViewCell>> live = used_;
    // Every live cell must go, since updateVisibleCells makes no request for an index that still
    // has one.
    for (const RefPtr<TableViewCell>& cell : live) recycle(cell.get());
    relayout();
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (!loaded_ || !dataSource_ || idx < 0 || idx >= getCellCount()) return;
    RefPtr<Node> keep(this);
    if (TableViewCell* cell = cellAtIndex(idx)) recycle(cell);
    ssize_t first = 0;
    ssize_t last = -1;
    // The range is worked out after recycling, whose delegate call may have scrolled the table.
    if (visibleRange(&first, &last) && idx >= first && idx <= last) requestCell(idx);
}

void TableView::insertCellAtIndex(ssize_t idx) {
    if (!loaded_ || !dataSource_) return;
    // Checked against the data source's count, which already includes the new cell, so appending
    // to three cells means index 3 of 4.
    if (idx < 0 || idx >= dataSource_->numberOfCellsInTableView(this)) {
        log("TableView: insert at %zd is outside the data source", idx);
        return;
    }
    RefPtr<Node> keep(this);
    // Inserting at 1 turns live indices 1 and 2 into 2 and 3. Index 1 is left without a cell, and
    // relayout requests it if visible.
    for (const RefPtr<TableViewCell>& cell : used_) {
        if (cell->getIdx() >= idx) cell->setIdx(cell->getIdx() + 1);
    }
    relayout();
}

void TableView::removeCellAtIndex(ssize_t idx) {
    if (!loaded_ || idx < 0 || idx >= getCellCount()) {
        log("TableView: no cell %zd to remove", idx);
        return;
    }
    RefPtr<Node> keep(this);
    // Recycled before the others shift; otherwise the cell after it would briefly share its index.
    if (TableViewCell* cell = cellAtIndex(idx)) recycle(cell);
    for (const RefPtr<TableViewCell>& cell : used_) {
        if (cell->getIdx() > idx) cell->setIdx(cell->getIdx() - 1);
    }
    relayout();
}

void TableView::cleanup() {
    RefPtr<Node> keep(this);
    touchedCell_ = nullptr;
    ScrollView::cleanup();
    // Queued cells have no parent, so the base cleanup does not reach them.
    for (const RefPtr<TableViewCell>& cell : freed_) cell->cleanup();
}

// --- taps ------------------------------------------------------------------

TableViewCell* TableView::liveCellAt(const Vec2& worldPoint) const {
    // A cell at the edge can reach beyond the view; its hidden part must not take taps.
    if (!getViewRect().containsPoint(worldPoint)) return nullptr;
    return cellAtIndex(indexFromOffset(getContainer()->convertToNodeSpace(worldPoint)));
}

void TableView::clearTouchedCell() {
    if (!touchedCell_) return;
    RefPtr<TableViewCell> cell = touchedCell_;
    // Cleared before the callback, so a nested call returns early and the cell is unhighlighted
    // once.
    touchedCell_ = nullptr;
    if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell.get());
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event)) return false;
    RefPtr<Node> keep(this);
    touchedCell_.reset(liveCellAt(touch->getLocation()));
    if (touchedCell_ && tableDelegate_) tableDelegate_->tableCellHighlight(this, touchedCell_.get());
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    RefPtr<Node> keep(this);
    ScrollView::onTouchMoved(touch, event);
    // Dropping the cell here also rules out a tap when this touch ends.
    if (isDragging()) clearTouchedCell();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (touch->getId() != getTouchId()) return;
    RefPtr<Node> keep(this);
    RefPtr<TableViewCell> cell = touchedCell_;
    // Decided before the base handles the end of the touch, which may change the drag state.
    const bool tapped = cell && !isDragging() && liveCellAt(touch->getLocation()) == cell.get();
    clearTouchedCell();
    ScrollView::onTouchEnded(touch, event);
    // The callbacks above may have recycled the cell or given its index to another, so it must
    // still be the live one.
    if (tapped && tableDelegate_ && cellAtIndex(cell->getIdx()) == cell.get()) {
        tableDelegate_->tableCellTouched(this, cell.get());
    }
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    if (touch->getId() != getTouchId()) return;
    RefPtr<Node> keep(this);
    clearTouchedCell();
    ScrollView::onTouchCancelled(touch, event);
}

}  // namespace engine
