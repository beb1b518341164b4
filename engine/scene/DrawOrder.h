// The order in which a tree is drawn, for renderers, touch priority and the
// host's driver.
//
// Within a node's subtree: children with local z < 0, the node, then the
// other children, each group by (local z, order of arrival). Across the whole
// tree, a node's own global z then overrides: nodes are stably sorted by it,
// so global z −1 goes behind everything at 0, and equal global z keeps tree
// order. (It applies to the node alone; its children keep their own.)
#pragma once

#include <vector>

namespace engine {

class Node;

class DrawOrder {
public:
    // Appends the nodes of `root`'s tree (root included) to `out`, first
    // drawn first. With visibleOnly an invisible node and its subtree are
    // left out.
    static void collect(Node* root, std::vector<Node*>* out, bool visibleOnly);
};

}  // namespace engine
