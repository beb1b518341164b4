// Keys the game reacts to. BACK is the phone's back key (Escape on a desktop),
// MENU its menu key.
#pragma once

namespace engine {

enum class KeyCode {
    NONE,
    BACK,
    MENU,
    ENTER,
    SPACE,
    LEFT_ARROW,
    RIGHT_ARROW,
    UP_ARROW,
    DOWN_ARROW,
};

}  // namespace engine
