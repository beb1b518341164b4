#include "host/SceneQuery.h"

#include <algorithm>

#include "engine/scene/DrawOrder.h"
#include "engine/scene/Node.h"
#include "host/JsonWriter.h"

namespace host {
namespace {

void writeVec(JsonWriter& json, const char* key, float x, float y) {
    json.key(key).beginArray().value(x).value(y).endArray();
}

}  // namespace

std::vector<engine::Node*> SceneQuery::drawOrder(engine::Node* root) {
    std::vector<engine::Node*> nodes;
    if (root) engine::DrawOrder::collect(root, &nodes, false);
    return nodes;
}

bool SceneQuery::isVisibleOnScreen(engine::Node* node) {
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

engine::Node* SceneQuery::findTopmost(engine::Node* root, const std::string& name, bool visibleOnly) {
    const auto nodes = drawOrder(root);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if ((*it)->getName() != name) continue;
        if (visibleOnly && !isVisibleOnScreen(*it)) continue;
        return *it;
    }
    return nullptr;
}

int SceneQuery::count(engine::Node* root, const std::string& name) {
    if (!root) return 0;
    int n = root->getName() == name ? 1 : 0;
    for (engine::Node* child : root->getChildren()) n += count(child, name);
    return n;
}

std::vector<std::string> SceneQuery::path(engine::Node* root, engine::Node* node) {
    std::vector<std::string> names;
    for (engine::Node* n = node; n; n = n->getParent()) {
        names.push_back(n->getName());
        if (n == root) break;
    }
    std::reverse(names.begin(), names.end());
    return names;
}

void SceneQuery::write(JsonWriter& json, engine::Node* node, bool withChildren) {
    json.beginObject();
    json.key("type").value(node->getTypeName());
    json.key("name").value(node->getName());
    json.key("tag").value(node->getTag());
    json.key("z").value(node->getLocalZOrder());
    json.key("gz").value(node->getGlobalZOrder());
    writeVec(json, "pos", node->getPositionX(), node->getPositionY());
    const engine::Vec2 world = node->convertToWorldSpace(node->getAnchorPointInPoints());
    writeVec(json, "world", world.x, world.y);
    writeVec(json, "size", node->getContentSize().width, node->getContentSize().height);
    writeVec(json, "anchor", node->getAnchorPoint().x, node->getAnchorPoint().y);
    writeVec(json, "scale", node->getScaleX(), node->getScaleY());
    json.key("rot").value(node->getRotation());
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
    if (node->inspectPercent(&percent)) json.key("percent").value(percent);
    if (withChildren) {
        json.key("children").beginArray();
        for (engine::Node* child : node->getChildren()) write(json, child, true);
        json.endArray();
    }
    json.endObject();
}

}  // namespace host
