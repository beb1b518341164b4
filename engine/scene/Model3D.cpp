/*
 * Turns a line-based text model into a scene node. readFile() parses the whole text into a local
 * FileData and hands it over only on success; initWithFile() then sizes the node, loads the
 * texture and copies the attach points into attached_, whose nodes stay null until getAttachNode()
 * is asked for them. From then on projectPoint() supplies their positions, and both the rotation
 * and the content size setters move them again. The base setter has to run before that step,
 * because the projection reads the node's current rotation and size.
 */
#include "engine/scene/Model3D.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Factory.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// The whole string must be one finite number: "1.5x" fails the end check, while "nan", "inf" and
// an overflowing "1e99" fail isfinite. On failure *out is left untouched.
bool parseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Stream extraction splits on any whitespace, including a trailing '\r', so files with CRLF line
// ends parse the same.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

}  // namespace

bool Model3D::readFile(const std::string& file, FileData* out) {
    FileUtils* fu = FileUtils::getInstance();
    if (!fu->isFileExist(file)) {
        log("Model3D: model file '%s' not found", file.c_str());
        return false;
    }
    const std::string text = fu->getStringFromFile(file);
    const size_t slash = file.find_last_of('/');
    // Keeps the trailing slash: "models/a.c3b" gives "models/", and a bare "a.c3b" gives an empty
    // prefix.
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);

    // Parsed into a local so that a failure halfway leaves the caller's *out as it was.
    FileData data;
    bool first = true;
    bool haveSize = false;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const size_t hash = raw.find('#');
        // The comment is cut before the line is split, so no name or path in a model can contain
        // '#'.
        if (hash != std::string::npos) raw.erase(hash);
        const std::vector<std::string> t = tokens(raw);
        if (t.empty()) continue;
        // Blank and comment lines may come before the header, since they are skipped above without
        // clearing the flag.
        if (first) {
            first = false;
            if (t.size() != 2 || t[0] != "rbmodel" || t[1] != "1") {
                log("Model3D: '%s' is not a model", file.c_str());
                return false;
            }
            continue;
        }
        const std::string& d = t[0];
        // A repeated size, pivot or texture line overwrites the earlier one, while attach and
        // animation lines accumulate in file order.
        if (d == "size") {
            if (t.size() != 3 || !parseFloat(t[1], &data.size.width) ||
                !parseFloat(t[2], &data.size.height) || data.size.width < 0.0f || data.size.height < 0.0f) {
                log("Model3D: '%s' line %d: bad size", file.c_str(), lineNo);
                return false;
            }
            haveSize = true;
        } else if (d == "pivot") {
            if (t.size() != 4 || !parseFloat(t[1], &data.pivot.x) || !parseFloat(t[2], &data.pivot.y) ||
                !parseFloat(t[3], &data.pivot.z)) {
                log("Model3D: '%s' line %d: bad pivot", file.c_str(), lineNo);
                return false;
            }
        } else if (d == "texture") {
            if (t.size() != 2) {
                log("Model3D: '%s' line %d: bad texture", file.c_str(), lineNo);
                return false;
            }
            data.texture = folder + t[1];
        } else if (d == "attach") {
            AttachPoint p;
            if (t.size() != 5 || !parseFloat(t[2], &p.position.x) || !parseFloat(t[3], &p.position.y) ||
                !parseFloat(t[4], &p.position.z)) {
                log("Model3D: '%s' line %d: bad attach point, skipped", file.c_str(), lineNo);
                continue;
            }
            p.name = t[1];
            data.attachPoints.push_back(p);
        } else if (d == "animation") {
            AnimationInfo a;
            if (t.size() != 3 || !parseFloat(t[2], &a.duration) || a.duration < 0.0f) {
                log("Model3D: '%s' line %d: bad animation, skipped", file.c_str(), lineNo);
                continue;
            }
            a.name = t[1];
            data.animations.push_back(a);
        } else {
            log("Model3D: '%s' line %d: unknown directive '%s' ignored", file.c_str(), lineNo, d.c_str());
        }
    }
    // Still set only when no line held a token, as in an empty file or one made up of comments.
    if (first) {
        log("Model3D: '%s' is not a model", file.c_str());
        return false;
    }
    // Size needs its own flag because "size 0 0" is accepted, so a zero size cannot stand for a
    // missing one. When both are missing, the log names the size.
    if (!haveSize || data.texture.empty()) {
        log("Model3D: '%s' lacks its %s", file.c_str(), haveSize ? "texture" : "size");
        return false;
    }
    *out = std::move(data);
    return true;
}

Model3D::Model3D() = default;
Model3D::~Model3D() = default;

Model3D* Model3D::create(const std::string& modelFile) {
    return Factory::create<Model3D>([&](Model3D& m) { return m.initWithFile(modelFile); });
}

bool Model3D::initWithFile(const std::string& modelFile) {
    if (!init()) return false;
    if (!readFile(modelFile, &data_)) return false;
    file_ = modelFile;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Reaches the override below, which finds attached_ still empty and so moves nothing.
    setContentSize(data_.size);
    // A missing default texture leaves the card blank (the cache logs it);
    // callers usually set their own.
    setTexture(data_.texture);
    for (const AttachPoint& p : data_.attachPoints) attached_.push_back({p.name, p.position, nullptr});
    return true;
}

bool Model3D::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Model3D::setTexture(Texture2D* texture) {
    // Null is allowed: it clears both the texture and the file name that inspectImage() reports.
    texture_.reset(texture);
    textureFile_ = texture ? texture->getFileName() : std::string();
}

bool Model3D::hasAttachPoint(const std::string& name) const {
    for (const Attached& a : attached_) {
        if (a.name == name) return true;
    }
    return false;
}

Node* Model3D::getAttachNode(const std::string& name) {
    for (Attached& a : attached_) {
        // With duplicate names the first attach point in the file wins.
        if (a.name != name) continue;
        if (!a.node) {
            // The RefPtr in attached_ keeps the node alive even while it is off the model, so
            // later requests return the same node with whatever hangs on it.
            a.node.reset(Node::create());
            a.node->setName(name);
        }
        // Someone may have taken it off the model; it belongs here.
        if (a.node->getParent() != this) {
            // addChild() refuses a node that has a parent, so it must be detached first. Passing
            // false keeps its actions, timers and listeners through the move.
            if (a.node->getParent()) a.node->removeFromParentAndCleanup(false);
            addChild(a.node.get());
        }
        a.node->setPosition(projectPoint(a.position));
        return a.node.get();
    }
    return nullptr;
}

// Example: with a 100 x 50 content size, a pivot at 0 0 0 and a y rotation of 90, the point (0, 0,
// 10) gives x1 = 10 and y2 = 0, so it shows at (60, 25).
Vec2 Model3D::projectPoint(const Vec3& point) const {
    // Measured from the pivot, so the pivot itself becomes zero and lands on the centre under
    // every rotation.
    const Vec3 p(point.x - data_.pivot.x, point.y - data_.pivot.y, point.z - data_.pivot.z);
    const Vec3 r = getRotation3D();
    const float ry = r.y * kPi / 180.0f;
    const float rx = r.x * kPi / 180.0f;
    // About y, then about x; the view looks down −z, so z drops out.
    const float x1 = p.x * std::cos(ry) + p.z * std::sin(ry);
    const float z1 = -p.x * std::sin(ry) + p.z * std::cos(ry);
    const float y2 = p.y * std::cos(rx) - z1 * std::sin(rx);
    const Size& size = getContentSize();
    return {size.width * 0.5f + x1, size.height * 0.5f + y2};
}

void Model3D::placeAttachNodes() {
    for (Attached& a : attached_) {
        // Skips nodes not yet requested and nodes moved under another parent, whose position is in
        // that parent's space; getAttachNode() places those again when it takes them back.
        if (a.node && a.node->getParent() == this) a.node->setPosition(projectPoint(a.position));
    }
}

void Model3D::setRotation3D(const Vec3& degrees) {
    Node::setRotation3D(degrees);
    placeAttachNodes();
}

void Model3D::setContentSize(const Size& size) {
    // Changes only the node's box; getModelSize() still returns the size read from the file.
    Node::setContentSize(size);
    placeAttachNodes();
}

void Model3D::setCameraMask(unsigned short mask, bool applyChildren) {
    cameraMask_ = mask;
    if (!applyChildren) return;
    // Depth-first over the subtree; only model nodes carry a mask.
    std::vector<Node*> stack = getChildren().toVector();
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // Writes the field directly, since calling setCameraMask() here would walk the same
        // subtree again.
        if (auto* model = dynamic_cast<Model3D*>(n)) model->cameraMask_ = mask;
        const RefPtrView<Node> children = n->getChildren();
        // Children of plain nodes are pushed too, so a model hung on an attach node is reached.
        // Models added later keep their own mask.
        stack.insert(stack.end(), children.begin(), children.end());
    }
}

void Model3D::setAnimationState(const std::string& animation, float time) {
    // Only records the state; the name is not checked against the animations in data_.
    playingAnimation_ = animation;
    animationTime_ = time;
}

}  // namespace engine
