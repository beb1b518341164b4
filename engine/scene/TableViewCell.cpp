/*
 * Gets each cell from Factory, with idx_ still at kInvalidIndex.
 */
#include "engine/scene/TableViewCell.h"

#include "engine/base/Factory.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    return Factory::create<TableViewCell>();
}

}  // namespace engine
