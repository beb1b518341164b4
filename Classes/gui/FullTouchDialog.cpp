/*
 * Builds a touch-blocking layer with a preset remaining time; when that runs out, the layer either
 * hands itself to the callable or removes itself.
 */
#include "Classes/gui/FullTouchDialog.h"

#include "engine/base/Factory.h"

FullTouchDialog* FullTouchDialog::create() {
    return engine::Factory::create<FullTouchDialog>();
}

bool FullTouchDialog::init() {
    if (!initWithMask(0, "bg")) return false;
    setRemainingTime(kTimeoutSeconds);
    return true;
}

void FullTouchDialog::timeOut() {
    if (timeoutCallback_) {
        TimeoutCallback callback = timeoutCallback_;
        callback(this);  // the owner removes the layer
    } else {
        removeFromParent();
    }
}
