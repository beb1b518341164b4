/*
 * Makes a new AppDelegate per call, behind an unmangled C symbol.
 */
#include "Classes/app/AppFactory.h"

#include "Classes/app/AppDelegate.h"

extern "C" engine::Application* rhymblast2_create_application() {
    return new AppDelegate();
}
