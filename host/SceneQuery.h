// Reads the running scene for the driver: node descriptions as JSON, nodes
// by name in the order touches are offered (topmost drawn first), counts.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace host {

class JsonWriter;

class SceneQuery {
public:
    // Writes one node object; with children when `withChildren`.
    static void write(JsonWriter& json, engine::Node* node, bool withChildren);

    // Every node of the subtree, first drawn first.
    static std::vector<engine::Node*> drawOrder(engine::Node* root);

    // The first node named `name` in reverse draw order (the topmost), or null.
    // With `visibleOnly`, a node counts only when it and all its ancestors are
    // visible.
    static engine::Node* findTopmost(engine::Node* root, const std::string& name, bool visibleOnly);

    static int count(engine::Node* root, const std::string& name);

    // Names from the root down to the node.
    static std::vector<std::string> path(engine::Node* root, engine::Node* node);

    static bool isVisibleOnScreen(engine::Node* node);
};

}  // namespace host
