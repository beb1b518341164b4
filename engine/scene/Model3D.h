// A 3D model node read from our `.c3b` text model format: a flat card of
// `size` model units showing its texture, with named attach points and
// named animations (see Animation3D, Animate3D).
//
// The card is the content size; the anchor is its centre. The model turns
// about its pivot (model units from the card's centre, 0 0 0 unless the file
// says otherwise), and the pivot is what shows at the anchor: a pivot below
// or beside the card lets a caller place the model by its grip or its foot.
// The renderer draws the texture on the card turned by the node's 3D
// rotation; projectPoint() gives the same turn for points on the model
// (right-handed turns, about y first, then about x; z, the 2D rotation,
// comes with the node transform).
// Attach nodes are children placed at the projected attach points and follow
// every change of the 3D rotation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec3.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class Model3D : public Node {
public:
    struct AttachPoint {
        std::string name;
        Vec3 position;  // model units from the card's centre
    };
    struct AnimationInfo {
        std::string name;  // "default" for the file's unnamed animation
        float duration = 0.0f;
    };
    // What a model file says. The texture is already joined to the file's
    // folder.
    struct FileData {
        Size size;
        Vec3 pivot;  // model units from the card's centre
        std::string texture;
        std::vector<AttachPoint> attachPoints;
        std::vector<AnimationInfo> animations;
    };

    // Reads a model file through FileUtils. False, with one log line, when it
    // is missing or not a model (the first directive must be `rbmodel 1`;
    // `size` and `texture` are required, `pivot` is optional; a malformed one
    // of these fails the file). Malformed `attach` or `animation` lines are
    // logged and skipped.
    static bool readFile(const std::string& file, FileData* out);

    // Null when the file is missing or not a model.
    static Model3D* create(const std::string& modelFile);
    virtual bool initWithFile(const std::string& modelFile);

    const std::string& getFile() const { return file_; }
    const Size& getModelSize() const { return data_.size; }
    const Vec3& getPivot() const { return data_.pivot; }
    const FileData& getFileData() const { return data_; }

    // False (keeping the current texture) when the picture cannot be found.
    bool setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    const std::string& getTextureFile() const { return textureFile_; }

    // A child node at the named attach point (made on first request), or null
    // for a name the model lacks.
    Node* getAttachNode(const std::string& name);
    bool hasAttachPoint(const std::string& name) const;
    // The point in the node's space where a model point shows under the
    // current 3D rotation; the pivot shows at the centre of the content box.
    Vec2 projectPoint(const Vec3& modelPoint) const;

    // Draw in the 2D queue (with the sprites, by global z) instead of the 3D
    // pass.
    void setForce2DQueue(bool force) { force2DQueue_ = force; }
    bool isForce2DQueue() const { return force2DQueue_; }

    // Which cameras draw the model; applyChildren also sets the model nodes
    // below it.
    void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return cameraMask_; }

    // The animation an Animate3D is playing on the model, and its time.
    const std::string& getPlayingAnimation() const { return playingAnimation_; }
    float getAnimationTime() const { return animationTime_; }
    void setAnimationState(const std::string& animation, float time);
    void clearAnimationState() { setAnimationState(std::string(), 0.0f); }

    void setRotation3D(const Vec3& degrees) override;
    void setContentSize(const Size& size) override;
    std::string inspectImage() const override { return textureFile_; }

    ~Model3D() override;

protected:
    friend class Factory;
    Model3D();

private:
    void placeAttachNodes();

    struct Attached {
        std::string name;
        Vec3 position;
        RefPtr<Node> node;
    };

    std::string file_;
    FileData data_;
    RefPtr<Texture2D> texture_;
    std::string textureFile_;
    std::vector<Attached> attached_;
    bool force2DQueue_ = false;
    unsigned short cameraMask_ = 1;
    std::string playingAnimation_;
    float animationTime_ = 0.0f;
};

}  // namespace engine
