// The invisible touch area "mTouchLayer" over the item shown on top of the
// shop and the home gun picker: a transparent nine-slice "mask9.png" that
// claims and swallows the touches starting inside it, so nothing below
// reacts, and reports them. Unlocked guns pass handlers that spin the model
// with the finger; locked items pass none, and the area only swallows.
#pragma once

#include <functional>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {
class Scale9Sprite;
}  // namespace engine

class ShowcaseTouchArea {
public:
    static constexpr const char* kName = "mTouchLayer";

    struct Handlers {
        std::function<void()> began;
        // The finger's horizontal movement since the last report (points).
        std::function<void(float dx)> moved;
        // Lifted or cancelled.
        std::function<void()> ended;
    };

    // An area of `size` centred at `centre` (in its future parent's space),
    // named "mTouchLayer"; touches are claimed only while it and all its
    // ancestors are visible. Null when the picture is missing.
    static engine::Scale9Sprite* create(const engine::Size& size, const engine::Vec2& centre,
                                        const Handlers& handlers);
    // The area as wide as the window and `height` high, centred 15 points
    // below the item shown at `itemAt`.
    static engine::Scale9Sprite* createBelow(const engine::Vec2& itemAt, float height,
                                             const Handlers& handlers);

    // The handlers that spin a model with the finger: `dragging` is true
    // while a finger holds the model (its own turning waits meanwhile), and
    // each move turns it through `turn` by `degreesPerPoint` per point of
    // horizontal travel. `dragging` is a member of the area's owner, which
    // outlives the area.
    static Handlers spinning(bool& dragging, float degreesPerPoint,
                             const std::function<void(float degrees)>& turn);
};
