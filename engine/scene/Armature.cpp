/*
 * Builds a tree of nodes from registered armature data, one node per bone with a sprite as its
 * display, and poses it. bones_ runs parallel to data_->bones, so one index serves both, and a
 * parent's index is smaller than its children's. Each frame update() advances the animation
 * object; poses are written bone by bone through applyBonePose(), and refreshOpacity() then
 * carries opacity down the bone tree to the sprites.
 */
#include "engine/scene/Armature.h"

#include <unordered_map>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Factory.h"
#include "engine/base/Log.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// The display picture: a file (relative to the export file's folder), else a
// sprite frame of that name, else an empty sprite so the bone still exists.
Sprite* makeDisplay(const ArmatureBoneData& bone, const std::string& armature) {
    if (bone.displays.empty()) return Sprite::create();
    const std::string& picture = bone.displays.front();
    Sprite* sprite = nullptr;
    if (FileUtils::getInstance()->isFileExist(picture)) {
        sprite = Sprite::create(picture);
    } else {
        // The frame lookup drops the folder: "hero/arm.png" is sought as "arm.png".
        const size_t slash = picture.find_last_of('/');
        const std::string frame = slash == std::string::npos ? picture : picture.substr(slash + 1);
        if (SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
            sprite = Sprite::createWithSpriteFrameName(frame);
        } else {
            log("Armature '%s': picture '%s' of bone '%s' not found", armature.c_str(), picture.c_str(),
                bone.name.c_str());
        }
    }
    // A missing picture is logged but does not fail the armature; the bone can still move and
    // carry children.
    return sprite ? sprite : Sprite::create();
}

}  // namespace

Armature::Armature() : animation_(new ArmatureAnimation(this)) {}
Armature::~Armature() = default;

Armature* Armature::create(const std::string& name) {
    return Factory::create<Armature>([&](Armature& a) { return a.initWithName(name); });
}

bool Armature::initWithName(const std::string& name) {
    if (!init()) return false;
    data_ = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!data_) {
        log("Armature: no armature named '%s' is registered", name.c_str());
        return false;
    }
    armatureName_ = name;

    std::unordered_map<std::string, int> indexOf;
    bones_.reserve(data_->bones.size());
    for (const ArmatureBoneData& b : data_->bones) {
        Bone bone;
        bone.node.reset(Node::create());
        bone.node->setName(b.name);
        bone.display.reset(makeDisplay(b, name));
        bone.display->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        bone.display->setPosition(Vec2::ZERO);
        bone.node->addChild(bone.display.get());
        // Only bones built so far can be found. A bone whose parent is unnamed, unknown or listed
        // later gets -1 and hangs directly on the armature.
        auto parent = b.parent.empty() ? indexOf.end() : indexOf.find(b.parent);
        bone.parent = parent == indexOf.end() ? -1 : parent->second;
        Node* holder = bone.parent < 0 ? static_cast<Node*>(this) : bones_[bone.parent].node.get();
        holder->addChild(bone.node.get());
        // Taken before the push, so this is the index the bone is about to get.
        indexOf[b.name] = static_cast<int>(bones_.size());
        bones_.push_back(std::move(bone));
    }
    applySetupPose();
    return true;
}

// Returns the first bone of that name, or null when there is none.
Node* Armature::getBone(const std::string& boneName) const {
    for (size_t i = 0; i < bones_.size(); ++i) {
        if (data_->bones[i].name == boneName) return bones_[i].node.get();
    }
    return nullptr;
}

Sprite* Armature::getBoneDisplay(const std::string& boneName) const {
    for (size_t i = 0; i < bones_.size(); ++i) {
        if (data_->bones[i].name == boneName) return bones_[i].display.get();
    }
    return nullptr;
}

// Returns the bones to the pose stored in the data, at full opacity, undoing whatever an animation
// has applied.
void Armature::applySetupPose() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        const ArmatureBoneData& b = data_->bones[i];
        Node* node = bones_[i].node.get();
        node->setPosition(b.x, b.y);
        node->setScale(b.scaleX, b.scaleY);
        node->setRotation(b.rotation);
        bones_[i].opacity = 255.0f;
    }
    refreshOpacity();
}

// Stores the opacity without touching the sprite: displays change only at the next
// refreshOpacity(), so a whole pose can be written and then refreshed in one pass.
void Armature::applyBonePose(size_t i, const ArmatureKeyFrame& pose) {
    Node* node = bones_[i].node.get();
    node->setPosition(pose.x, pose.y);
    node->setScale(pose.scaleX, pose.scaleY);
    node->setRotation(pose.rotation);
    bones_[i].opacity = pose.opacity;
}

void Armature::refreshOpacity() {
    // Parents come first, so each bone's effective opacity builds on its
    // parent's, already computed.
    std::vector<float> effective(bones_.size(), 1.0f);
    const float own = static_cast<float>(getOpacity()) / 255.0f;
    for (size_t i = 0; i < bones_.size(); ++i) {
        const float parent = bones_[i].parent < 0 ? own : effective[static_cast<size_t>(bones_[i].parent)];
        // On a fully opaque armature, a parent bone at 51 gives 0.2 and its child at 102 gives 0.2
        // * 0.4 = 0.08, so the child's sprite is set to 20.
        effective[i] = parent * bones_[i].opacity / 255.0f;
        float value = effective[i] * 255.0f + 0.5f;
        // Clamped before the cast, because converting an out-of-range float to uint8_t is
        // undefined.
        value = value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value);
        bones_[i].display->setOpacity(static_cast<uint8_t>(value));
    }
}

void Armature::setOpacity(uint8_t opacity) {
    // The base call comes first, since refreshOpacity() reads the armature's own value back
    // through getOpacity().
    Node::setOpacity(opacity);
    refreshOpacity();
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();  // again after a clean-up; a second request is ignored
}

void Armature::update(float dt) {
    // A movement callback may remove the armature and drop its last owner.
    RefPtr<Node> keep(this);
    animation_->update(dt);
}

}  // namespace engine
