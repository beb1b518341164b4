// Small scene helpers used by nearly every screen: the window size and
// relative positions, pictures by frame or file name, the dimming mask behind
// dialogs, the touch blocking of overlays, the side-by-side centring of an
// icon and a label, and the pop-in and pulse animations.
#pragma once

#include <cstdint>
#include <string>

#include "engine/actions/FiniteTimeAction.h"
#include "engine/actions/RepeatForever.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {
class EventListenerTouchOneByOne;
class Node;
class Scale9Sprite;
class Sprite;
}  // namespace engine

// The window size in design points.
engine::Size ozk_WinSize();

// (fx x width, fy x height) of the node's content size, or of the window
// when `node` is null.
engine::Vec2 perVec(float fx, float fy, const engine::Node* node = nullptr);

// A sprite of the sprite frame `name` when the frame cache has one, else of
// the image file `name`; named `name`. Never null: an empty name, or a name
// that is neither a frame nor a readable picture, gives an empty unnamed
// sprite. `flag` is not used.
engine::Sprite* ozk_CreateSprite(const std::string& name, bool flag = false);

// Whether the sprite-frame cache holds a frame called `name`.
bool ozk_HasSpriteFrame(const std::string& name);

// The "frame or file" look-up behind every picture by name: T made from the
// cached sprite frame `name` when there is one, else from the picture file
// `name`; `args` follow the name in both factories. Null when T's factory
// fails (an empty name reaches the file factory).
//     ozk_CreateFrameOrFile<engine::Scale9Sprite>("mask9.png");
//     ozk_CreateFrameOrFile<MySprite>(name, callback, effect);
template <class T, class... Args>
T* ozk_CreateFrameOrFile(const std::string& name, const Args&... args) {
    return ozk_HasSpriteFrame(name) ? T::createWithSpriteFrameName(name, args...) : T::create(name, args...);
}

// Shows `name` on `node` when it is a sprite: the cached sprite frame of that
// name, else the picture file. A name that is neither (or empty), or a node
// that is not a sprite, keeps the current picture and answers false.
bool ozk_SetPicture(engine::Node* node, const std::string& name);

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

// Shrink to fit: scales `node` evenly so that its width (content width times
// the scale) is at most `maxWidth`, but not below `minScale`; it never grows,
// and a node that fits (or a room that is not positive) is set to scale 1.
// Returns the scale. Labels whose text changes later are fitted again by the
// caller.
float ozk_FitWidth(engine::Node* node, float maxWidth, float minScale = 0.0f);

// A label that follows the language (a MultiLangLabelTTF) takes the current
// translation of its key again; any other node is left as it is. Returns
// `node`, so that a fit can follow: ozk_FitWidth(ozk_RefreshText(label), w).
engine::Node* ozk_RefreshText(engine::Node* node);

// Whether `node` and every ancestor are visible (false for null).
bool ozk_IsVisibleUpToRoot(const engine::Node* node);
// Whether the window point `world` lies on the node's content rectangle.
bool ozk_ContainsWorldPoint(const engine::Node* node, const engine::Vec2& world);
// Whether `world` lies where the nearest scrolling list holding `node` shows
// its content; true for a node that is in no scrolling list. Controls inside
// a list claim a touch only there, so rows scrolled out of sight stay inert.
bool ozk_IsInVisibleList(const engine::Node* node, const engine::Vec2& world);

// Turns `node` by `degrees` about its vertical axis (the y of its 3D
// rotation); nothing for null.
void ozk_TurnAboutVertical(engine::Node* node, float degrees);

// The pop-in of dialogs: the node is set to scale 0, then scales to 1.1 in
// 0.1 s and to 1.0 in 0.1 s. Other actions of the node keep running.
void ozk_PopIn(engine::Node* node);
// The scaling part of the pop-in (1.1 in 0.1 s, then 1.0 in 0.1 s), for
// callers that chain or combine it; the node must be set to scale 0 first.
engine::FiniteTimeAction* ozk_PopInAction();
// The delayed pop-in with an overshoot: the node is set to scale 0, then
// after `delay` seconds scales to scale + 0.2 in 0.2 s, to scale - 0.1 in
// 0.1 s and to `scale` in 0.1 s.
void ozk_PopInAfter(engine::Node* node, float delay, float scale = 1.0f);

// One pulse: scale to `peak` in `upSeconds`, then back to 1.0 in
// `downSeconds`. The caller runs it (and stops or resets the node first when
// pulses may overlap).
engine::FiniteTimeAction* ozk_PulseAction(float peak, float upSeconds, float downSeconds);
// The endless breathing pulse of an inviting button: scale 1.025, 1.0,
// 0.975, 1.0, each step in `stepSeconds`, round after round.
engine::RepeatForever* ozk_PulseForeverAction(float stepSeconds);
