// Reads the running scene for the driver: node descriptions as JSON, nodes
// by name in the order touches are offered (topmost drawn first), counts.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Node;
struct Rect;
}  // namespace engine

namespace host {

class JsonWriter;

class SceneQuery {
public:
    // Writes one node object; with children when `withChildren`. Each object
    // carries the node's place in its tree's draw order.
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

    // The node's box as drawn, in design points: its content rectangle (a 3D
    // model: its card as turned) through every transform up to the scene,
    // axis-aligned.
    static engine::Rect bounds(engine::Node* node);
    // Where the node lets its children be seen, in design points: a clipping
    // node's stencil box, a scroll view's view rectangle. False for nodes that
    // do not clip.
    static bool clipRect(engine::Node* node, engine::Rect* out);

private:
    static void writeNode(JsonWriter& json, engine::Node* node, bool withChildren,
                          const std::unordered_map<const engine::Node*, size_t>& places);
};

}  // namespace host
