/*
 * Answers questions about a scene tree and writes its nodes as JSON, without changing the tree.
 * Searching for the topmost node and numbering nodes both rest on the engine's draw order, while
 * counting and the children output follow the child lists. Boxes are computed in a node's own
 * space and then carried to world space by worldBox. write() works out the draw places once for
 * the whole tree and hands them down through the recursive writeNode().
 */
#include "host/SceneQuery.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/AffineTransform.h"
#include "engine/base/Rect.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawOrder.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/Node.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/TrueTypeFont.h"
#include "host/JsonWriter.h"

namespace host {
namespace {

void writeVec(JsonWriter& json, const char* key, float x, float y) {
    json.key(key).beginArray().value(x).value(y).endArray();
}

void writeRect(JsonWriter& json, const char* key, const engine::Rect& r) {
    json.key(key)
        .beginArray()
        .value(r.origin.x)
        .value(r.origin.y)
        .value(r.size.width)
        .value(r.size.height)
        .endArray();
}

// The axis-aligned box around points of the node's space, in world space.
engine::Rect worldBox(const engine::Node* node, const engine::Vec2* points, int n) {
    // Needs at least one point, since the first seeds both corners of the box. Turned shapes get a
    // larger box: a 10 by 10 square turned by 45 degrees yields about 14.1 by 14.1.
    const engine::AffineTransform toWorld = node->getNodeToWorldTransform();
    engine::Vec2 lo = toWorld.applyToPoint(points[0]);
    engine::Vec2 hi = lo;
    for (int i = 1; i < n; ++i) {
        const engine::Vec2 p = toWorld.applyToPoint(points[i]);
        lo = engine::Vec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
        hi = engine::Vec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    return engine::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

engine::Rect worldBox(const engine::Node* node, const engine::Rect& local) {
    // All four corners are needed, because under a rotation any of them can become the outermost.
    const engine::Vec2 corners[4] = {{local.getMinX(), local.getMinY()},
                                     {local.getMaxX(), local.getMinY()},
                                     {local.getMinX(), local.getMaxY()},
                                     {local.getMaxX(), local.getMaxY()}};
    return worldBox(node, corners, 4);
}

// The laid-out text of a TrueType label in its own space: from the leftmost
// line start to the rightmost line end, over the block of lines as the
// label aligns it.
engine::Rect textRect(const engine::Label& label) {
    const auto& lines = label.getLines();
    // Without lines there is no front() to read; the result is a default rectangle.
    if (lines.empty()) return engine::Rect();
    float left = lines.front().x;
    float right = lines.front().x + lines.front().width;
    for (const auto& line : lines) {
        left = std::min(left, line.x);
        right = std::max(right, line.x + line.width);
    }
    const float lineHeight = label.getLineHeight();
    // Without a font the full line height stands in for the ascender.
    const float ascender = label.getFont() ? label.getFont()->getAscender(label.getFontSize()) : lineHeight;
    // y grows upwards, so the block hangs down from its top. With a first baseline of 30, ascender
    // 16 and two lines of height 20, the top is 46, the height 40 and the origin's y 6.
    const float top = lines.front().baseline + ascender;
    const float height = lineHeight * static_cast<float>(lines.size());
    return engine::Rect(left, top - height, right - left, height);
}

}  // namespace

engine::Rect SceneQuery::bounds(engine::Node* node) {
    // The general case below would take the flat content rectangle and miss the model's turn in
    // 3D.
    if (auto* model = dynamic_cast<engine::Model3D*>(node)) {
        // The card as the model's turn projects it.
        const engine::Size& cs = model->getContentSize();
        // The card is centred on the model's origin: a 100 by 60 card has its corners at x ±50 and
        // y ±30 before projection.
        const float hw = cs.width * 0.5f, hh = cs.height * 0.5f;
        const engine::Vec2 corners[4] = {
            model->projectPoint(engine::Vec3(-hw, hh, 0)), model->projectPoint(engine::Vec3(hw, hh, 0)),
            model->projectPoint(engine::Vec3(-hw, -hh, 0)), model->projectPoint(engine::Vec3(hw, -hh, 0))};
        return worldBox(node, corners, 4);
    }
    const engine::Size& size = node->getContentSize();
    return worldBox(node, engine::Rect(0, 0, size.width, size.height));
}

// True with the node's own clip area in *out; false, with *out left as it was, when the node does
// not clip to a rectangle. Clips set by ancestors are not combined in.
bool SceneQuery::clipRect(engine::Node* node, engine::Rect* out) {
    if (auto* clipping = dynamic_cast<engine::ClippingNode*>(node)) {
        // An inverted stencil shows what lies outside it, which is no single rectangle.
        if (!clipping->getStencil() || clipping->isInverted()) return false;
        // A stencil without area lets nothing through.
        if (!clipping->getStencilWorldRect(out)) *out = engine::Rect(bounds(node).origin, engine::Size::ZERO);
        return true;
    }
    if (auto* scroll = dynamic_cast<engine::ScrollView*>(node)) {
        if (!scroll->isClippingToBounds()) return false;
        *out = scroll->getViewRect();
        return true;
    }
    return false;
}

// A later place in the list means drawn later, hence on top. A null root gives an empty list.
std::vector<engine::Node*> SceneQuery::drawOrder(engine::Node* root) {
    std::vector<engine::Node*> nodes;
    if (root) engine::DrawOrder::collect(root, &nodes, false);
    return nodes;
}

// One hidden ancestor hides the node. Only the visible flags count: opacity, clipping and a
// position off the screen are not looked at.
bool SceneQuery::isVisibleOnScreen(engine::Node* node) {
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

engine::Node* SceneQuery::findTopmost(engine::Node* root, const std::string& name, bool visibleOnly) {
    const auto nodes = drawOrder(root);
    // Walk from the last node drawn to the first, so the first match is the one on top. With
    // visibleOnly a hidden match is passed over and the search goes on below it.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if ((*it)->getName() != name) continue;
        if (visibleOnly && !isVisibleOnScreen(*it)) continue;
        return *it;
    }
    return nullptr;
}

// Counts root itself and all its descendants, hidden ones included, since it follows the child
// lists and checks no visibility.
int SceneQuery::count(engine::Node* root, const std::string& name) {
    if (!root) return 0;
    int n = root->getName() == name ? 1 : 0;
    for (engine::Node* child : root->getChildren()) n += count(child, name);
    return n;
}

// Climbs from the node to root, both included, and then reverses, so the names read from root
// down. If root is not an ancestor, the climb ends at the top of the node's tree.
std::vector<std::string> SceneQuery::path(engine::Node* root, engine::Node* node) {
    std::vector<std::string> names;
    for (engine::Node* n = node; n; n = n->getParent()) {
        names.push_back(n->getName());
        if (n == root) break;
    }
    std::reverse(names.begin(), names.end());
    return names;
}

// The node must not be null. Numbering the whole tree gives a node the same "draw" value whether
// it is queried alone or as part of a parent.
void SceneQuery::write(JsonWriter& json, engine::Node* node, bool withChildren) {
    // Places in the draw order of the whole tree the node belongs to.
    engine::Node* root = node;
    while (root->getParent()) root = root->getParent();
    const std::vector<engine::Node*> order = drawOrder(root);
    std::unordered_map<const engine::Node*, size_t> places;
    places.reserve(order.size());
    // The map spares a search through the list for each node written.
    for (size_t i = 0; i < order.size(); ++i) places.emplace(order[i], i);
    writeNode(json, node, withChildren, places);
}

// Writes one object and calls itself for the children. Keys that do not apply are left out rather
// than written as null, so a reader must allow for their absence.
void SceneQuery::writeNode(JsonWriter& json, engine::Node* node, bool withChildren,
                           const std::unordered_map<const engine::Node*, size_t>& places) {
    json.beginObject();
    json.key("type").value(node->getTypeName());
    json.key("name").value(node->getName());
    json.key("tag").value(node->getTag());
    json.key("z").value(node->getLocalZOrder());
    json.key("gz").value(node->getGlobalZOrder());
    writeVec(json, "pos", node->getPositionX(), node->getPositionY());
    // "pos" is relative to the parent; "world" is where the node's anchor point ends up after all
    // transforms above it.
    const engine::Vec2 world = node->convertToWorldSpace(node->getAnchorPointInPoints());
    writeVec(json, "world", world.x, world.y);
    writeVec(json, "size", node->getContentSize().width, node->getContentSize().height);
    writeVec(json, "anchor", node->getAnchorPoint().x, node->getAnchorPoint().y);
    writeVec(json, "scale", node->getScaleX(), node->getScaleY());
    json.key("rot").value(node->getRotation());
    const engine::Vec3 rot3d = node->getRotation3D();
    json.key("rot3d").beginArray().value(rot3d.x).value(rot3d.y).value(rot3d.z).endArray();
    json.key("opacity").value(static_cast<int>(node->getOpacity()));
    const auto& c = node->getColor();
    json.key("color")
        .beginArray()
        .value(static_cast<int>(c.r))
        .value(static_cast<int>(c.g))
        .value(static_cast<int>(c.b))
        .endArray();
    json.key("visible").value(node->isVisible());
    json.key("running").value(node->isRunning());
    json.key("actions").value(static_cast<unsigned long>(node->getNumberOfRunningActions()));
    const std::string image = node->inspectImage();
    if (!image.empty()) json.key("image").value(image);
    const std::string text = node->inspectText();
    // Labels report their text even when it is empty.
    if (!text.empty() || node->getTypeName().find("Label") != std::string::npos) json.key("text").value(text);
    float percent = 0;
    // The key appears only for nodes that report a percentage, so a missing one differs from 0.
    if (node->inspectPercent(&percent)) json.key("percent").value(percent);
    const auto place = places.find(node);
    // A node that the draw order does not contain gets no "draw" key.
    if (place != places.end()) json.key("draw").value(static_cast<unsigned long>(place->second));
    writeRect(json, "bounds", bounds(node));
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        // textSize stays in the label's own units while textBounds is in world space: an 80 by 20
        // text in a label scaled by 2, with no other scaling or turning, reports 80 by 20 and a
        // box of 160 by 40.
        const engine::Rect text = textRect(*label);
        writeVec(json, "textSize", text.size.width, text.size.height);
        writeRect(json, "textBounds", worldBox(node, text));
    } else if (dynamic_cast<engine::LabelBMFont*>(node)) {
        // A bitmap-font label is as large as its text.
        writeVec(json, "textSize", node->getContentSize().width, node->getContentSize().height);
        writeRect(json, "textBounds", bounds(node));
    }
    engine::Rect clip;
    if (clipRect(node, &clip)) writeRect(json, "clip", clip);
    if (withChildren) {
        json.key("children").beginArray();
        // Children come in child-list order; their "draw" numbers tell which is painted over
        // which.
        for (engine::Node* child : node->getChildren()) writeNode(json, child, true, places);
        json.endArray();
    }
    json.endObject();
}

}  // namespace host
