// A skeletal animation built from a registered armature definition (see
// ArmatureDataManager): one child node per bone (named after the bone, nested
// as the bones are), each holding its display sprite centred on the bone's
// origin. The armature's origin is the bones' origin; its content size is
// 0 × 0, so its position places that origin.
//
// A bone shows its set-up pose until a movement moves it; the display's
// opacity is the bone's (times its parent bones') times the armature's own.
// Movements play through getAnimation(), driven by the per-frame update
// while the armature is on stage.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/ArmatureAnimation.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
struct ArmatureData;
struct ArmatureKeyFrame;

class Armature : public Node {
public:
    // Null (with one log line) when no armature of that name is registered.
    static Armature* create(const std::string& name);
    virtual bool initWithName(const std::string& name);

    ArmatureAnimation* getAnimation() const { return animation_.get(); }
    // The definition's name (the node name is free for the game to set).
    const std::string& getArmatureName() const { return armatureName_; }
    const ArmatureData& getArmatureData() const { return *data_; }

    // Null for an unknown bone.
    Node* getBone(const std::string& boneName) const;
    Sprite* getBoneDisplay(const std::string& boneName) const;
    size_t getBoneCount() const { return bones_.size(); }

    void setOpacity(uint8_t opacity) override;
    void onEnter() override;
    void update(float dt) override;

    ~Armature() override;

protected:
    friend class Factory;
    Armature();

private:
    friend class ArmatureAnimation;

    struct Bone {
        RefPtr<Node> node;
        RefPtr<Sprite> display;
        int parent = -1;  // index in bones_, -1 on the armature
        float opacity = 255.0f;
    };

    // Sets every bone to its set-up pose.
    void applySetupPose();
    // Sets bone i to a pose and refreshes the display opacities.
    void applyBonePose(size_t i, const ArmatureKeyFrame& pose);
    void refreshOpacity();

    std::string armatureName_;
    std::shared_ptr<const ArmatureData> data_;
    std::vector<Bone> bones_;  // in the definition's order (parents first)
    std::unique_ptr<ArmatureAnimation> animation_;
};

}  // namespace engine
