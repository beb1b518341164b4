/*
 * Checks a list that builds its rows through callbacks on top of the engine's table view.
 * makeList() installs a process callback that creates a cell when the list offers none and refills
 * the offered one otherwise, counting both cases. Since each cell carries its index as a tag on
 * its content, shown() can compare the index the table gives a cell with the one last written into
 * it. Rows are built on reloadData(), so the tests set their other callbacks before calling it.
 */
#include "engine/scene/TableView.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Classes/gui/ozkUITableView.h"
#include "GuiTestEnv.h"
#include "engine/base/RefPtr.h"

namespace {

using engine::Size;
using engine::TableViewCell;
using engine::TouchKind;
using engine::Vec2;

// A 720 × 300 list of `count` rows at the window's lower-left corner; each
// cell holds a child "content" whose tag is the index it shows.
class TableViewTest : public guitest::GuiTest {
protected:
    // Creates the list, stores it in table_ and installs the process callback. No cell is
    // requested until the test calls reloadData(). With the default row height of 100, three rows
    // fill the view.
    ozkUITableView* makeList(int count, float rowHeight = 100.0f) {
        table_ = ozkUITableView::create(Size(720, 300), Size(720, rowHeight), true);
        // With anchor and position at zero, list coordinates equal window coordinates, which the
        // taps and world positions below rely on.
        table_->setAnchorPoint(Vec2::ZERO);
        table_->setPosition(Vec2::ZERO);
        scene_->addChild(table_);
        table_->cellCount = count;
        table_->setCellProcessCallback([this](engine::Node* node) {
            ++processed_;
            indices_.push_back(table_->currentIndex);
            // Null means there is no cell to reuse, so the callback must add one with addCell(). A
            // reused cell still has its "content" child, and adding another would leave two.
            TableViewCell* cell = table_->getCurrentCell();
            EXPECT_EQ(node, cell);
            if (cell == nullptr) {
                ++created_;
                cell = table_->addCell();
                engine::Node* content = engine::Node::create();
                cell->addChild(content, 0, "content");
            } else {
                ++reused_;
            }
            // Runs for new and reused cells alike; without it a reused cell would keep the tag of
            // the row it showed before.
            cell->getChildByName("content")->setTag(table_->currentIndex);
        });
        return table_;
    }

    // Index shown by each visible cell, as its content says.
    std::map<ssize_t, int> shown() const {
        std::map<ssize_t, int> out;
        for (TableViewCell* cell : table_->getTableView()->getVisibleCells()) {
            out[cell->getIdx()] = cell->getChildByName("content")->getTag();
        }
        return out;
    }

    ozkUITableView* table_ = nullptr;
    int processed_ = 0;
    std::vector<int> indices_;  // in the order filled
    int created_ = 0;
    int reused_ = 0;
};

TEST_F(TableViewTest, AnEmptyListShowsNothingAndNeverAsksForACell) {
    makeList(0);
    table_->reloadData();
    step();
    EXPECT_EQ(processed_, 0);
    EXPECT_TRUE(table_->getTableView()->getVisibleCells().empty());
    table_->refreshTable();
    table_->updateCellAtIndex(0);
    // Must not take the count below zero, as the check on cellCount confirms.
    table_->removeCellAtIndex(0);
    EXPECT_EQ(processed_, 0);
    EXPECT_EQ(table_->cellCount, 0);
}

TEST_F(TableViewTest, StartsAtTheTopAndReusesCellsWhenScrolledBack) {
    makeList(20);
    EXPECT_EQ(table_->getContentSize(), Size(720, 300));
    table_->reloadData();
    // The first three rows fill the 300-point view, row 0 at its top.
    EXPECT_EQ(shown(), (std::map<ssize_t, int>{{0, 0}, {1, 1}, {2, 2}}));
    TableViewCell* first = table_->getTableView()->cellAtIndex(0);
    // Local y 100 is the top edge of a 100-point row, and the view's top edge is at 300 in the
    // window.
    EXPECT_FLOAT_EQ(first->convertToWorldSpace(Vec2(0, 100)).y, 300.0f);
    // Built top first: nothing else was built before.
    EXPECT_EQ(indices_, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(created_, 3);

    engine::TableView* view = table_->getTableView();
    // The 20 rows are 2000 points high in a 300-point view. The smallest offset, 300 - 2000 =
    // -1700, shows the top of the list, and the largest shows the bottom.
    view->setContentOffset(view->maxContainerOffset());  // the bottom of the list
    EXPECT_EQ(shown(), (std::map<ssize_t, int>{{17, 17}, {18, 18}, {19, 19}}));
    view->setContentOffset(view->minContainerOffset());  // back to the top
    EXPECT_EQ(shown(), (std::map<ssize_t, int>{{0, 0}, {1, 1}, {2, 2}}));
    // Only the first screen built cells; every later one was a reused cell.
    EXPECT_EQ(created_, 3);
    // Three cells were refilled at the bottom and three more on the way back.
    EXPECT_EQ(reused_, 6);

    // A later reload keeps the place.
    view->setContentOffset(Vec2(0, view->minContainerOffset().y + 1000));
    table_->reloadData();
    EXPECT_EQ(shown(), (std::map<ssize_t, int>{{10, 10}, {11, 11}, {12, 12}}));
}

TEST_F(TableViewTest, EveryCellTakesItsOwnSizeWhenCreatedAndWhenReused) {
    makeList(12);
    // Heights repeat as 40, 50, 60, 70, so neighbouring rows differ and a reused cell that kept
    // its old size is noticed. Row 5, for example, is 50 high.
    const auto heightOf = [](int i) { return 40.0f + 10.0f * static_cast<float>(i % 4); };
    std::vector<int> sizeAsked;
    table_->setCellSizeCallback([&sizeAsked](int i) { sizeAsked.push_back(i); });
    table_->setTabelViewNonFixCellSizeCallback(
        [&heightOf](engine::TableView*, int i) { return Size(720, heightOf(i)); });
    table_->reloadData();
    // A reload asks for the size of each of the 12 rows once, including those out of view.
    EXPECT_EQ(sizeAsked.size(), 12u);

    engine::TableView* view = table_->getTableView();
    // The rows add up to 3 x 220 = 660 points, so the offsets stay within the 360 points that can
    // be scrolled. Going back to 0 checks cells that have been reused.
    for (float y : {0.0f, 150.0f, 300.0f, 0.0f}) {
        view->setContentOffset(Vec2(0, view->minContainerOffset().y + y));
        ASSERT_FALSE(view->getVisibleCells().empty());
        for (TableViewCell* cell : view->getVisibleCells()) {
            EXPECT_EQ(cell->getContentSize(), Size(720, heightOf(static_cast<int>(cell->getIdx()))))
                << "cell " << cell->getIdx() << " at " << y;
        }
    }
    EXPECT_GT(reused_, 0);
}

TEST_F(TableViewTest, ATapOnACellRunsTheTouchCallback) {
    makeList(20);
    std::vector<engine::Node*> touched;
    table_->setCellTouchCallback([&touched](engine::Node* cell) { touched.push_back(cell); });
    table_->reloadData();
    EXPECT_EQ(table_->getTouchedIndex(), -1);

    // Row 0 covers y 200 to 300 and row 1 covers 100 to 200, since rows run downwards while y
    // grows upwards.
    tap(360, 150);  // the middle row: index 1
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0], table_->getTableView()->cellAtIndex(1));
    EXPECT_EQ(table_->getTouchedCell(), touched[0]);
    EXPECT_EQ(table_->getTouchedIndex(), 1);

    // A drag scrolls instead.
    touch(TouchKind::BEGAN, 360, 150);
    // The finger travels 90 points in all and lifts over another row; the callback count must stay
    // at one.
    for (int y = 160; y <= 240; y += 20) {
        touch(TouchKind::MOVED, 360, static_cast<float>(y));
        step();
    }
    touch(TouchKind::ENDED, 360, 240);
    EXPECT_EQ(touched.size(), 1u);
}

TEST_F(TableViewTest, RefreshUpdateAndRemove) {
    makeList(5);
    std::vector<ssize_t> showed;
    table_->setCellShowCallback(
        [&showed](engine::Node* cell) { showed.push_back(static_cast<TableViewCell*>(cell)->getIdx()); });
    table_->reloadData();
    EXPECT_EQ(processed_, 3);

    table_->refreshTable();  // the process callback for each visible cell
    EXPECT_EQ(processed_, 6);
    EXPECT_EQ(created_, 3);
    table_->onShowTable();
    EXPECT_EQ(showed, (std::vector<ssize_t>{0, 1, 2}));

    table_->updateCellAtIndex(1);
    EXPECT_EQ(processed_, 7);
    table_->updateCellAtIndex(5);  // beyond the count: ignored
    table_->updateCellAtIndex(-1);
    EXPECT_EQ(processed_, 7);

    table_->removeCellAtIndex(0);
    EXPECT_EQ(table_->cellCount, 4);
    EXPECT_EQ(table_->getTableView()->getCellCount(), 4);
    // The remaining rows move up and are refilled, so their tags match their new indices.
    EXPECT_EQ(shown(), (std::map<ssize_t, int>{{0, 0}, {1, 1}, {2, 2}}));
    // After the removal the last index is 3, so 4 is now just past the end.
    table_->removeCellAtIndex(4);  // no such cell: ignored
    EXPECT_EQ(table_->cellCount, 4);
}

TEST_F(TableViewTest, TheEngineTableOutlivingTheListNoLongerCallsIt) {
    // Holds the engine table beyond the life of the list that created it.
    engine::RefPtr<engine::TableView> view;
    {
        makeList(20);
        table_->reloadData();
        view.reset(table_->getTableView());
        table_->removeFromParent();
        // The pointer is cleared because the list is about to go. A process callback after this
        // would dereference null, so a table that still called its former list would not go
        // unnoticed.
        table_ = nullptr;
        step();  // the list is gone
    }
    view->reloadData();
    EXPECT_TRUE(view->getVisibleCells().empty());
}

}  // namespace
