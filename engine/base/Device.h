// Facts about the device as the engine reports them to the game.
#pragma once

#include <string>

namespace engine {

class Device {
public:
    // Two lower-case letters, "en" unless the host set another.
    static std::string getLanguageCode();
    // Keeps the first two letters of `code` ("pt_BR" → "pt"), lower-cased;
    // anything without two leading letters ("C", "", "1x") gives "en". The
    // host maps the locale names "C" and "POSIX" to "en" before calling.
    static void setLanguageCode(const std::string& code);
};

}  // namespace engine
