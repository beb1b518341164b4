/*
 * A tap flips the stored status, redraws through setStatus and then runs the changed callback.
 */
#include "Classes/menus/Switcher.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/base/RefPtr.h"

Switcher* Switcher::create(SWITCHER_STATUS status) {
    return engine::Factory::create<Switcher>([&](Switcher& s) {
        // init picks the picture from status_, so it is set first.
        s.status_ = status;
        return s.init();
    });
}

bool Switcher::init() {
    if (!Sprite::init()) return false;
    return ozk_SetPicture(this, status_ == SWITCHER_ON ? kOnPicture : kOffPicture);
}

void Switcher::setStatus(SWITCHER_STATUS status) {
    status_ = status;
    ozk_SetPicture(this, status_ == SWITCHER_ON ? kOnPicture : kOffPicture);
}

void Switcher::startSwitch() {
    engine::RefPtr<Switcher> keep(this);
    switching_ = true;
    setStatus(status_ == SWITCHER_ON ? SWITCHER_OFF : SWITCHER_ON);
    if (changedCallback_) {
        // Runs a copy, so a callback that replaces changedCallback_ does not destroy the function
        // it is running in.
        ChangedCallback callback = changedCallback_;
        callback(status_ == SWITCHER_ON);
    }
    switching_ = false;
}
