// Table views: cell reuse, cells of their own sizes in both fill orders,
// reloads, per-index updates, and taps.
#include "engine/scene/TableView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ViewsFixture.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// A list of item ids; cell i shows items[i] as its tag. Cells are square,
// sized by `sizes` (100 each when empty).
struct Rows : TableViewDataSource, TableViewDelegate {
    // A non-empty `sizes` is indexed without a check, so it needs an entry for each item before
    // the table asks; tableCellAtIndex and expectConsistent go through this method too.
    Size tableCellSizeForIndex(TableView*, ssize_t idx) override {
        const float s = sizes.empty() ? 100.0f : sizes[static_cast<size_t>(idx)];
        return Size(s, s);
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return static_cast<ssize_t>(items.size()); }
    // Notes the request first, then prefers a dequeued cell and creates one only when dequeueCell
    // gives null, so `asked.size()` equals `created + dequeued`.
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        asked.push_back(idx);
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++dequeued;
            // `erase` returns 0 when the cell was not announced through tableCellWillRecycle since
            // it was last handed out. The flag then stays set until Rows is replaced, so one bad
            // dequeue in a long scroll is still seen at the end.
            if (!waiting.erase(cell)) dequeuedUnknown = true;
        } else {
            cell = TableViewCell::create();
            ++created;
        }
        // A reused cell still carries the tag and size of the item it showed before, so both are
        // written on either path.
        cell->setTag(items[static_cast<size_t>(idx)]);
        cell->setContentSize(tableCellSizeForIndex(table, idx));
        return cell;
    }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override { waiting.insert(cell); }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellHighlight(TableView*, TableViewCell*) override { ++highlights; }
    void tableCellUnhighlight(TableView*, TableViewCell*) override { ++unhighlights; }

    std::vector<int> items;
    std::vector<float> sizes;
    // Indexes in the order the table requested them. Tests clear it just before an operation to
    // see what that operation alone asked for.
    std::vector<ssize_t> asked;
    std::set<TableViewCell*> waiting;  // recycled and not handed back yet
    int created = 0;
    int dequeued = 0;
    bool dequeuedUnknown = false;
    std::vector<ssize_t> touched;
    int highlights = 0;
    int unhighlights = 0;
};

// ids(500, 3) gives 500, 501, 502; a count of 0 gives an empty list.
std::vector<int> ids(int first, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i);
    return v;
}

class TableViewTest : public ViewsTest {
protected:
    // A view of `viewSize` at (100, 200), loaded and scrolled to its start.
    TableView* makeTable(const Size& viewSize,
                         TableView::VerticalFillOrder order = TableView::VerticalFillOrder::TOP_DOWN,
                         ScrollView::Direction direction = ScrollView::Direction::VERTICAL) {
        // The table is given the address of the fixture's own `rows_`, so tests change the data by
        // assigning to that object in place and then telling the table.
        TableView* table = TableView::create(&rows_, viewSize);
        table->setDelegate(&rows_);
        table->setDirection(direction);
        table->setVerticalFillOrder(order);
        table->setPosition(100, 200);
        scene_->addChild(table);
        table->reloadData();
        // Top-down content starts at the high end of y, so its start is the minimum offset: 50
        // cells of 100 in a 400 view give 400 − 5000 = −4600. Bottom-up and horizontal tables
        // start at the maximum offset; a horizontal one disregards the fill order.
        const bool fromTop =
            direction != ScrollView::Direction::HORIZONTAL && order == TableView::VerticalFillOrder::TOP_DOWN;
        table->setContentOffset(fromTop ? table->minContainerOffset() : table->maxContainerOffset());
        return table;
    }

    // The live cells are exactly the container's children, show their own
    // items, sit at their offsets, and are exactly the cells in view.
    void expectConsistent(TableView* table, const std::string& what) {
        const std::vector<TableViewCell*> cells = table->getVisibleCells();
        EXPECT_EQ(table->getContainer()->getChildrenCount(), cells.size()) << what;
        // The container moves opposite to the view, so negating its offset gives the visible band
        // in container coordinates: offset −4600 with a 400 view covers y 4600 to 5000. Only y is
        // looked at, so this check suits vertical tables.
        const float lo = -table->getContentOffset().y;
        const float hi = lo + table->getViewSize().height;
        size_t inView = 0;
        for (ssize_t i = 0; i < table->getCellCount(); ++i) {
            const float y = table->offsetFromIndex(i).y;
            const float h = rows_.tableCellSizeForIndex(table, i).height;
            // Both comparisons are strict, so a cell that merely touches an edge is out of view.
            // With the band 4600 to 5000, a cell at 4500 ends exactly at 4600 and is not counted.
            if (y < hi && y + h > lo) ++inView;
        }
        EXPECT_EQ(cells.size(), inView) << what;
        for (TableViewCell* cell : cells) {
            // The index is used to read `rows_.items` below, so a negative one has to stop here.
            // The assertion leaves this helper only; the calling test carries on.
            ASSERT_GE(cell->getIdx(), 0) << what;
            EXPECT_EQ(cell->getParent(), table->getContainer()) << what;
            EXPECT_EQ(cell->getTag(), rows_.items[static_cast<size_t>(cell->getIdx())]) << what;
            EXPECT_EQ(cell->getPosition(), table->offsetFromIndex(cell->getIdx())) << what;
        }
    }

    Rows rows_;
};

TEST_F(TableViewTest, ScrollingALongListReusesTheCellsThatLeftTheView) {
    // Ids start at 1000 so that a tag can't match by being mistaken for an index.
    rows_.items = ids(1000, 100);
    TableView* table = makeTable(Size(300, 400));
    size_t mostVisible = 0;
    int steps = 0;
    // 100 cells of 100 in a 400 view start at −9600, and steps of 37 give 260 offsets up to 0. As
    // 37 shares no factor with 100, the cell edges fall at many different places against the
    // view's edges.
    for (float y = table->minContainerOffset().y; y <= 0; y += 37, ++steps) {
        table->setContentOffset(Vec2(0, y));
        expectConsistent(table, "offset " + std::to_string(y));
        mostVisible = std::max(mostVisible, table->getVisibleCells().size());
    }
    EXPECT_GT(steps, 200);
    // A 400 view shows four cells when aligned to their edges and five when the first and last are
    // cut.
    EXPECT_EQ(mostVisible, 5u);
    EXPECT_LE(rows_.created, static_cast<int>(mostVisible) + 1);
    // All 100 items are requested at least once and at most 6 cells may be created, so at least 94
    // requests must have been met by reuse.
    EXPECT_GT(rows_.dequeued, 90);
    EXPECT_FALSE(rows_.dequeuedUnknown) << "dequeued cells are the recycled ones";

    // The same by finger: a drag back up through the list.
    drag(Vec2(250, 550), Vec2(250, 250), 30);
    // Lets the scroll settle after release; the limit of 300 frames ends the wait even if the
    // table keeps moving.
    for (int i = 0; i < 300 && (table->isDecelerating() || table->isAnimating()); ++i) step();
    expectConsistent(table, "after the drag");
    EXPECT_LE(rows_.created, static_cast<int>(mostVisible) + 1);
}

TEST_F(TableViewTest, EachCellTakesItsOwnSizeInEitherFillOrder) {
    using Order = TableView::VerticalFillOrder;
    using Dir = ScrollView::Direction;
    struct Case {
        const char* what;
        std::vector<float> sizes;
        Order order;
        Dir direction;
        bool toEnd;  // scrolled to the far end instead of the start
        // Compared as a sequence, so the table must return its visible cells in ascending index
        // order, and `at` lines up with it entry by entry.
        std::vector<ssize_t> visible;
        std::vector<float> at;  // y (x when horizontal) of each visible cell
        Size content;
    };
    const std::vector<float> five = {50, 120, 80, 200, 30};  // starts 0, 50, 170, 250, 450; 480
    // Top-down positions are content height less start less size: cell 1 sits at 480 − 50 − 120 =
    // 310. Bottom-up and horizontal positions are the starts themselves. A list shorter than the
    // view has its content stretched to 250, so top-down cell 0 of 50 sits at 200 instead of 60.
    const Case cases[] = {
        {"top-down, at the top",
         five,
         Order::TOP_DOWN,
         Dir::VERTICAL,
         false,
         {0, 1, 2},
         {430, 310, 230},
         Size(250, 480)},
        {"top-down, at the bottom",
         five,
         Order::TOP_DOWN,
         Dir::VERTICAL,
         true,
         {2, 3, 4},
         {230, 30, 0},
         Size(250, 480)},
        {"bottom-up, at the bottom",
         five,
         Order::BOTTOM_UP,
         Dir::VERTICAL,
         false,
         {0, 1, 2},
         {0, 50, 170},
         Size(250, 480)},
        {"bottom-up, at the top",
         five,
         Order::BOTTOM_UP,
         Dir::VERTICAL,
         true,
         {2, 3, 4},
         {170, 250, 450},
         Size(250, 480)},
        {"horizontal",
         five,
         Order::TOP_DOWN,
         Dir::HORIZONTAL,
         false,
         {0, 1, 2},
         {0, 50, 170},
         Size(480, 250)},
        {"short list, top-down: from the top",
         {50, 60},
         Order::TOP_DOWN,
         Dir::VERTICAL,
         false,
         {0, 1},
         {200, 140},
         Size(250, 250)},
        {"short list, bottom-up: from the bottom",
         {50, 60},
         Order::BOTTOM_UP,
         Dir::VERTICAL,
         false,
         {0, 1},
         {0, 50},
         Size(250, 250)},
    };
    for (const Case& c : cases) {
        SetUp();
        // Drops the sizes and counts of the previous case.
        rows_ = Rows();
        rows_.sizes = c.sizes;
        rows_.items = ids(0, static_cast<int>(c.sizes.size()));
        TableView* table = makeTable(Size(250, 250), c.order, c.direction);
        EXPECT_EQ(table->getContentSize(), c.content) << c.what;
        if (c.toEnd) {
            const bool topDown = c.order == Order::TOP_DOWN;
            // makeTable leaves the table at its start, so the far end is the opposite limit:
            // maximum for top-down, minimum for bottom-up.
            table->setContentOffset(topDown ? table->maxContainerOffset() : table->minContainerOffset());
        }
        std::vector<ssize_t> visible;
        std::vector<float> at;
        for (TableViewCell* cell : table->getVisibleCells()) {
            visible.push_back(cell->getIdx());
            at.push_back(c.direction == Dir::HORIZONTAL ? cell->getPositionX() : cell->getPositionY());
            const float own = c.sizes[static_cast<size_t>(cell->getIdx())];
            EXPECT_EQ(cell->getContentSize(), Size(own, own)) << c.what;
        }
        EXPECT_EQ(visible, c.visible) << c.what;
        EXPECT_EQ(at, c.at) << c.what;
        TearDown();
    }
}

TEST_F(TableViewTest, ReloadKeepsTheOffsetWithinTheNewLimits) {
    // Six cells make 600 of content, so the limits are 400 − 600 = −200 and 0: −4600 is pulled to
    // −200, while −100 stays. With two cells or none the content is no taller than the view, both
    // limits are 0, and so is the offset.
    const struct {
        const char* what;
        float offset;  // 50 cells of 100 in a 400 view: −4600 is the top
        int count;
        float expected;
    } cases[] = {
        {"top of a long list, then 6 cells: their top", -4600, 6, -200},
        {"still inside the new limits: kept", -100, 6, -100},
        {"fewer cells than fill the view", -4600, 2, 0},
        {"no cells", -4600, 0, 0},
    };
    for (const auto& c : cases) {
        rows_.items = ids(0, 50);
        TableView* table = makeTable(Size(300, 400));
        table->setContentOffset(Vec2(0, c.offset));
        // New ids start at 500, clear of the old 0 to 49, so a cell still showing its old item
        // fails the tag check.
        rows_.items = ids(500, c.count);
        rows_.asked.clear();
        table->reloadData();
        EXPECT_EQ(table->getContentOffset().y, c.expected) << c.what;
        expectConsistent(table, c.what);
        // A reload requests each cell in view once and nothing outside the view.
        EXPECT_EQ(rows_.asked.size(), table->getVisibleCells().size()) << c.what;
        table->removeFromParent();
    }

    // An empty table never asks for a cell.
    rows_ = Rows();
    // makeTable reloads and sets the offset here as well, so both run with zero cells before the
    // checks.
    TableView* empty = makeTable(Size(300, 400));
    EXPECT_TRUE(rows_.asked.empty());
    EXPECT_EQ(empty->getContainer()->getChildrenCount(), 0u);
}

TEST_F(TableViewTest, UpdateInsertAndRemoveKeepCellsInStepWithTheData) {
    rows_.items = ids(100, 20);
    TableView* table = makeTable(Size(300, 400));  // cells 0–3 in view

    // The data changes before the table is told, since the table reads the new item back through
    // tableCellAtIndex during the call. Removal and insertion below keep the same order.
    rows_.items[1] = 555;
    rows_.asked.clear();
    table->updateCellAtIndex(1);
    EXPECT_EQ(rows_.asked, std::vector<ssize_t>{1});
    ASSERT_NE(table->cellAtIndex(1), nullptr);
    EXPECT_EQ(table->cellAtIndex(1)->getTag(), 555);
    rows_.asked.clear();
    table->updateCellAtIndex(10);  // out of view
    table->updateCellAtIndex(20);  // out of range
    EXPECT_TRUE(rows_.asked.empty());
    expectConsistent(table, "after updates");

    // Removing cell 1: cells 2 and 3 move up with their content; only the
    // cell coming into view at the bottom is asked for.
    rows_.items.erase(rows_.items.begin() + 1);
    rows_.asked.clear();
    table->removeCellAtIndex(1);
    // The old cell 4 is index 3 after the removal, so it is the one newly requested.
    EXPECT_EQ(rows_.asked, std::vector<ssize_t>{3});
    EXPECT_EQ(table->getCellCount(), 19);
    expectConsistent(table, "after remove");

    rows_.items.insert(rows_.items.begin() + 2, 777);
    rows_.asked.clear();
    table->insertCellAtIndex(2);
    // Cells from index 2 on move up by one index and keep their content, so the new item is the
    // sole request.
    EXPECT_EQ(rows_.asked, std::vector<ssize_t>{2});
    EXPECT_EQ(table->getCellCount(), 20);
    expectConsistent(table, "after insert");

    setLogEcho(false);
    // With 20 cells the last valid index is 19, so 20 is just past the end; both calls must leave
    // the count alone.
    table->removeCellAtIndex(20);
    table->removeCellAtIndex(-1);
    setLogEcho(true);
    EXPECT_EQ(table->getCellCount(), 20);
}

TEST_F(TableViewTest, ATapTouchesItsCellOnceAndADragNone) {
    // 300 × 400 at (100, 200), from the top: cell 0 spans y 500–600 on
    // screen, cell 1 400–500.
    const struct {
        // A wobble of about 6 points still counts as a tap, while a move of 30 does not, even when
        // the finger returns to where it began. Crossing the edge at y 500 between cells 0 and 1
        // also cancels the touch, though the finger moves just 10 points.
        const char* what;
        std::vector<Vec2> path;  // began, moves..., ended
        std::vector<ssize_t> touched;
    } cases[] = {
        {"tap", {{250, 550}, {250, 550}}, {0}},
        {"tap on cell 1 with a small wobble", {{250, 450}, {254, 445}, {254, 445}}, {1}},
        {"drag", {{250, 550}, {250, 580}, {250, 580}}, {}},
        {"drag and back", {{250, 550}, {250, 580}, {250, 550}, {250, 550}}, {}},
        {"ends on the next cell", {{250, 505}, {250, 495}, {250, 495}}, {}},
        {"outside the view", {{50, 550}, {50, 550}}, {}},
    };
    for (const auto& c : cases) {
        rows_ = Rows();
        rows_.items = ids(0, 20);
        TableView* table = makeTable(Size(300, 400));
        touch(TouchKind::BEGAN, c.path.front().x, c.path.front().y);
        // Sends the points between the first and last, so a two-point path has no move at all.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) touch(TouchKind::MOVED, c.path[i].x, c.path[i].y);
        touch(TouchKind::ENDED, c.path.back().x, c.path.back().y);
        EXPECT_EQ(rows_.touched, c.touched) << c.what;
        // A highlight has to be undone however the touch ends, including when it turns into a
        // drag. Both counts may be zero, as for a touch outside the view.
        EXPECT_EQ(rows_.highlights, rows_.unhighlights) << c.what;
        // Each case puts its table at the same place, so the old one must go before the next
        // touches are sent.
        table->removeFromParent();
    }
}

}  // namespace
}  // namespace engine
