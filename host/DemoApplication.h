// A small application the host runs until the game's own start-up is in the
// module: one scene with a background, a few turning blocks and a button
// node that logs when tapped, so the driver has something to drive.
#pragma once

#include "engine/runtime/Application.h"

namespace host {

class DemoApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace host
