// A callback-driven list over the engine's table view. The owner sets the
// cell count, installs a process callback that fills the current cell, and
// calls reloadData():
//
//   table->cellCount = rows;
//   table->setCellProcessCallback([table](engine::Node*) {
//       engine::TableViewCell* cell = table->getCurrentCell();
//       if (cell == nullptr) cell = table->addCell();   // new: build content
//       ...                                             // reused: refresh it
//   });
//   table->reloadData();
//
// Cells that scroll out of view are reused: the process callback then sees a
// non-empty current cell (with the content it built before) and only updates
// it. For cells of different sizes, setTabelViewNonFixCellSizeCallback gives
// the size of each index; otherwise every cell has the fixed cell size.
//
// The node's content size is the view size and its anchor point the centre;
// the engine table view is its child at its lower-left corner. The first
// reloadData() shows the start of the list (the top of a vertical one).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/TableView.h"

namespace engine {
class Factory;
}  // namespace engine
#include "engine/scene/TableViewCell.h"

class ozkUITableView : public engine::Node,
                       public engine::TableViewDataSource,
                       public engine::TableViewDelegate {
public:
    using NodeCallback = std::function<void(engine::Node*)>;
    using IndexCallback = std::function<void(int32_t)>;
    using CellSizeCallable = std::function<engine::Size(engine::TableView*, int32_t)>;

    static ozkUITableView* create(const engine::Size& viewSize, const engine::Size& cellSize, bool vertical);

    // --- engine data source and delegate -------------------------------------
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size cellSizeForTable(engine::TableView* table) override;

    // --- callbacks -------------------------------------------------------------
    // Run with the cell when a cell is tapped.
    virtual const NodeCallback& getCellTouchCallback() const { return cellTouchCallback_; }
    virtual void setCellTouchCallback(const NodeCallback& callback) { cellTouchCallback_ = callback; }
    // Fills the current cell (see above); run with the cell (null when none
    // was reused).
    virtual const NodeCallback& getCellProcessCallback() const { return cellProcessCallback_; }
    virtual void setCellProcessCallback(const NodeCallback& callback) { cellProcessCallback_ = callback; }
    // Run with the index whenever the size of a cell is asked.
    virtual const IndexCallback& getCellSizeCallback() const { return cellSizeCallback_; }
    virtual void setCellSizeCallback(const IndexCallback& callback) { cellSizeCallback_ = callback; }
    // Run with each visible cell by onShowTable().
    virtual const NodeCallback& getCellShowCallback() const { return cellShowCallback_; }
    virtual void setCellShowCallback(const NodeCallback& callback) { cellShowCallback_ = callback; }
    // Stored for the owner; the table does not use it.
    virtual const engine::Vec2& getOriginContentOffset() const { return originContentOffset_; }
    virtual void setOriginContentOffset(const engine::Vec2& offset) { originContentOffset_ = offset; }

    // The size of each cell by index, for cells of different sizes.
    void setTabelViewNonFixCellSizeCallback(const CellSizeCallable& callable) {
        cellSizeCallable_ = callable;
    }
    // Told of every scroll and zoom of the list (not retained).
    void setScrollDelegate(engine::ScrollViewDelegate* delegate) { scrollDelegate_ = delegate; }

    // --- use -------------------------------------------------------------------
    // Asks for the count, the sizes and the visible cells again.
    void reloadData();
    // From inside the process callback: the cell being filled (null for a
    // new one until addCell()).
    engine::TableViewCell* getCurrentCell() const { return currentCell_.get(); }
    // A new cell for the current index, sized for it; it becomes the current
    // cell. Autoreleased: the table keeps it once the callback returns.
    engine::TableViewCell* addCell();
    engine::TableView* getTableView() const { return tableView_.get(); }

    // Refills cell i in place (only when i < cell count).
    void updateCellAtIndex(int32_t i);
    // One cell fewer: removes cell i and reloads (only for a valid i).
    void removeCellAtIndex(int32_t i);
    // Runs the process callback for every visible cell.
    void refreshTable();
    // Runs the show callback for every visible cell.
    void onShowTable();
    void setBounceable(bool bounceable);

    void setCellCount(int32_t count) { cellCount = count; }
    int32_t getCellCount() const { return cellCount; }
    int32_t getCurrentIndex() const { return currentIndex; }
    const engine::Size& getCellSize() const { return cellSize_; }
    const engine::Size& getViewSize() const { return viewSize_; }
    // The cell tapped last and its index (null and -1 before any tap).
    engine::TableViewCell* getTouchedCell() const { return touchedCell_.get(); }
    int32_t getTouchedIndex() const { return touchedIndex_; }

    // Set by the owner before reloadData().
    int32_t cellCount = 0;
    // The index being filled, while the process callback runs.
    int32_t currentIndex = 0;

    ~ozkUITableView() override;

protected:
    friend class engine::Factory;
    ozkUITableView() = default;
    virtual bool initWithSizes(const engine::Size& viewSize, const engine::Size& cellSize, bool vertical);

private:
    engine::Size sizeForIndex(int32_t idx);
    // Makes cell as the current cell at idx and runs the process callback.
    void process(engine::TableViewCell* cell, int32_t idx);

    NodeCallback cellTouchCallback_;
    NodeCallback cellProcessCallback_;
    IndexCallback cellSizeCallback_;
    NodeCallback cellShowCallback_;
    engine::RefPtr<engine::TableView> tableView_;  // a child
    engine::RefPtr<engine::TableViewCell> currentCell_;
    engine::Size cellSize_;
    engine::Size viewSize_;
    engine::RefPtr<engine::TableViewCell> touchedCell_;
    int32_t touchedIndex_ = -1;
    engine::Vec2 originContentOffset_;
    engine::ScrollViewDelegate* scrollDelegate_ = nullptr;
    CellSizeCallable cellSizeCallable_;
    bool reloaded_ = false;
};
