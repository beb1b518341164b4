// An on/off switch of the settings list: "setting/sz_bt_1_1.png" when on,
// "setting/sz_bt_1_2.png" when off. A tap that starts and ends on the switch
// flips it and tells the changed callback the new value (true = on); a finger
// that slides off the switch before it lets go leaves it as it was. Its touch
// listener (present while the switch is on the stage) swallows the touches it
// claims; inside a scrolling list it claims only where the list shows it.
#pragma once

#include <cstdint>
#include <functional>

#include "Classes/gui/TapSprite.h"
#include "engine/base/Factory.h"

enum SWITCHER_STATUS : int32_t {
    SWITCHER_OFF = 0,
    SWITCHER_ON = 1,
};

class Switcher : public TapSprite {
public:
    using ChangedCallback = std::function<void(bool)>;

    static constexpr const char* kOnPicture = "setting/sz_bt_1_1.png";
    static constexpr const char* kOffPicture = "setting/sz_bt_1_2.png";

    // A switch showing `status`.
    static Switcher* create(SWITCHER_STATUS status);

    virtual SWITCHER_STATUS getStatus() const { return status_; }
    // Shows the status; the callback is not told.
    virtual void setStatus(SWITCHER_STATUS status);
    virtual const ChangedCallback& getChangedCallback() const { return changedCallback_; }
    virtual void setChangedCallback(const ChangedCallback& callback) { changedCallback_ = callback; }

    // The picture of the status set before.
    bool init() override;

    // Flips the status and tells the changed callback.
    void startSwitch();

protected:
    friend class engine::Factory;
    Switcher() : TapSprite(/*swallowTouches=*/true) {}

    void onTap() override { startSwitch(); }
    // No new tap while the changed callback runs.
    bool canTakeTap() const override { return !switching_; }

private:
    SWITCHER_STATUS status_ = SWITCHER_ON;
    ChangedCallback changedCallback_;
    bool switching_ = false;
};
