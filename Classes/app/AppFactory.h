// The entry point the host (or the phone's loader) calls to get the game's
// application object. The caller owns it and calls its hooks.
#pragma once

namespace engine {
class Application;
}

extern "C" __attribute__((visibility("default"))) engine::Application* rhymblast2_create_application();
