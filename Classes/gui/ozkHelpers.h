// Small scene helpers used by nearly every screen: relative positions, plain
// sprites by frame or file name, the dimming mask behind dialogs, the touch
// blocking of overlays, and the side-by-side centring of an icon and a label.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Vec2.h"

namespace engine {
class EventListenerTouchOneByOne;
class Node;
class Scale9Sprite;
class Sprite;
}  // namespace engine

// (fx x width, fy x height) of the node's content size, or of the window
// when `node` is null.
engine::Vec2 perVec(float fx, float fy, const engine::Node* node = nullptr);

// A sprite of the sprite frame `name` when the frame cache has one, else of
// the image file `name`; named `name`. Never null: an empty name, or a name
// that is neither a frame nor a readable picture, gives an empty unnamed
// sprite. `flag` is not used.
engine::Sprite* ozk_CreateSprite(const std::string& name, bool flag = false);

// The full-window dimming mask behind a dialog: a nine-slice "mask9.png"
// (caps of 2 pixels on every side; the frame of that name when the frame
// cache has one) centred on the window, covering it, at opacity 204 (80 %),
// added to `node` (when given) at z-order -1, behind its other children.
// Callers may change its opacity and give it a touch listener. Null, with a
// log line, only when the packaged picture is missing.
engine::Scale9Sprite* create_9scale_mask(engine::Node* node);

// A window-sized nine-slice "mask9.png" with caps of 2 on every side,
// anchored at its centre at the window centre, at `opacity`; not added
// anywhere. Null when the picture is missing. The dialogs' and overlays'
// masks are made with it.
engine::Scale9Sprite* ozk_CreateWindowMask(uint8_t opacity);

// Registers for `node`, with scene-graph priority, a one-by-one touch
// listener that claims and swallows every touch, so that nothing drawn below
// the node can be touched while it is on the stage. Returns the listener,
// which the event dispatcher holds.
engine::EventListenerTouchOneByOne* ozk_SwallowAllTouches(engine::Node* node);

// Centres `left` and `right` side by side in `parent` with `gap` between
// them (widths times x scales): left is anchored at its middle-right, right
// at its middle-left. Only x changes.
void alignCenterOnlyPosX(engine::Node* parent, engine::Node* left, engine::Node* right, float gap);
// The same, and both are put at half the parent's height.
void alignCenterPosX(engine::Node* parent, engine::Node* left, engine::Node* right, float gap);
