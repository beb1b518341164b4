// One row (or column) of a TableView: a plain node that remembers the index
// it shows. The table places it by its lower-left corner (anchor (0, 0));
// the data source gives it its content and its content size.
#pragma once

#include <sys/types.h>

#include "engine/scene/Node.h"

namespace engine {

class TableViewCell : public Node {
public:
    static constexpr ssize_t kInvalidIndex = -1;

    static TableViewCell* create();

    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    // Forgets the index (the cell waits in the table's reuse queue).
    void reset() { idx_ = kInvalidIndex; }

protected:
    friend class Factory;
    TableViewCell() = default;

private:
    ssize_t idx_ = kInvalidIndex;
};

}  // namespace engine
