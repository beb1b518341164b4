/*
 * Flattens a node tree into a draw list by a recursive walk, then reorders the list by global z if
 * some visited node has a non-zero one.
 */
#include "engine/scene/DrawOrder.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {
namespace {

void visit(Node* node, std::vector<Node*>* out, bool visibleOnly, bool* anyGlobalZ) {
    if (visibleOnly && !node->isVisible()) return;
    if (node->getGlobalZOrder() != 0.0f) *anyGlobalZ = true;
    const RefPtrView<Node> children = node->getChildren();
    size_t i = 0;
    // Relies on the children being sorted by local z: with -2, -1, 0, 3 the first two go before
    // the node, the rest after.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visit(children[i], out, visibleOnly, anyGlobalZ);
    }
    out->push_back(node);
    for (; i < children.size(); ++i) visit(children[i], out, visibleOnly, anyGlobalZ);
}

}  // namespace

void DrawOrder::collect(Node* root, std::vector<Node*>* out, bool visibleOnly) {
    if (!root || !out) return;
    const size_t first = out->size();
    bool anyGlobalZ = false;
    visit(root, out, visibleOnly, &anyGlobalZ);
    if (anyGlobalZ) {
        // Sorts only from `first`, so entries the caller already had in `out` stay put.
        std::stable_sort(
            out->begin() + static_cast<long>(first), out->end(),
            [](const Node* a, const Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
    }
}

}  // namespace engine
