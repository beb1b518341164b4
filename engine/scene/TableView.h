// A scroll view that shows a long list of cells while keeping only the
// visible ones alive, refilled from a data source as they scroll into view.
//
// Layout. Cells follow each other along the scrolling axis (vertical unless
// setDirection(HORIZONTAL); BOTH counts as vertical), each with the size the
// data source gives for its index; cell i starts at the sum of the sizes
// before it. Vertically, TOP_DOWN (the default) puts cell 0 at the top and
// BOTTOM_UP at the bottom. The content is as long as the cells together, and
// at least as long as the view, so a short list starts at its first edge.
// The cross-axis extent is the view's.
//
// Cells. Only cells that overlap the view are children of the container.
// A cell that leaves the view is told to the delegate
// (tableCellWillRecycle), detached without cleanup (its actions pause) and
// put in the reuse queue; dequeueCell() hands the oldest one back for the
// data source to refill. tableCellAtIndex is asked only for indices that
// come into view and have no live cell.
//
// The data source is first asked on reloadData(): call it once the data
// source is ready, and again whenever the data changes. It keeps the content
// offset (clamped to the new limits). insertCellAtIndex / removeCellAtIndex
// are for a data source whose count has already grown or shrunk by one: live
// cells keep their content and move to their new index. updateCellAtIndex
// refills one visible cell in place (sizes are not asked again).
//
// Taps. A touch that begins and ends on the same live cell without becoming
// a drag calls tableCellTouched once; the cell is highlighted while the
// finger rests on it.
//
// The data source and the delegate are not retained: they must outlive the
// table or unset themselves. Set the delegate through TableView::setDelegate.
#pragma once

#include <sys/types.h>

#include <deque>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/TableViewCell.h"

namespace engine {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of the cell at `idx`; by default cellSizeForTable().
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* table) {
        (void)table;
        return Size::ZERO;
    }
    // The cell to show at `idx`: a dequeued cell refilled, or a new one
    // (autoreleased). Null leaves the place empty.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);

    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDelegate* getDelegate() const { return tableDelegate_; }
    void setDelegate(TableViewDelegate* delegate);

    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    void setVerticalFillOrder(VerticalFillOrder order);
    void setDirection(Direction direction) override;
    void setViewSize(const Size& size) override;

    // Asks the data source again for the count and every size, and refills
    // the visible cells (all live cells go to the reuse queue first).
    void reloadData();
    // The oldest cell of the reuse queue, or null. It stays alive until the
    // end of the frame; the data source adopts it by returning it.
    TableViewCell* dequeueCell();
    // The live cell showing `idx`, or null.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    void updateCellAtIndex(ssize_t idx);
    void insertCellAtIndex(ssize_t idx);
    void removeCellAtIndex(ssize_t idx);

    // Live cells in index order.
    std::vector<TableViewCell*> getVisibleCells() const;
    // The number of cells as of the last reload, insert or remove.
    ssize_t getCellCount() const { return static_cast<ssize_t>(positions_.size()) - 1; }
    // The lower-left corner of cell `idx` in the container (zero when out of
    // range), and the index of the cell under a container point (or −1).
    Vec2 offsetFromIndex(ssize_t idx) const;
    ssize_t indexFromOffset(const Vec2& containerPoint) const;

    void cleanup() override;

    ~TableView() override;

protected:
    friend class Factory;
    TableView();

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void contentOffsetChanged() override;

private:
    bool isVertical() const { return getDirection() != Direction::HORIZONTAL; }
    float alongOf(const Size& size) const { return isVertical() ? size.height : size.width; }
    // The indices overlapping the view; false when none.
    bool visibleRange(ssize_t* first, ssize_t* last) const;
    void relayout();
    void updateVisibleCells();
    void requestCell(ssize_t idx);
    void recycle(TableViewCell* cell);
    TableViewCell* liveCellAt(const Vec2& worldPoint) const;
    void clearTouchedCell();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TOP_DOWN;
    bool loaded_ = false;  // reloadData has run

    std::vector<float> positions_{0.0f};       // start of each cell along the axis, then the total
    std::vector<RefPtr<TableViewCell>> used_;  // live cells, by index
    std::deque<RefPtr<TableViewCell>> freed_;  // the reuse queue
    RefPtr<TableViewCell> touchedCell_;
    bool updating_ = false;
    bool updateAgain_ = false;
};

}  // namespace engine
