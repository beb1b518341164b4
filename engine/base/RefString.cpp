/*
 * Both factories end in create(), which sets the text inside Factory's init step. The object comes
 * back autoreleased, so whoever keeps it beyond the frame must retain it.
 */
#include "engine/base/RefString.h"

#include <cstdarg>

#include "engine/base/Factory.h"
#include "engine/base/StringFormat.h"

namespace engine {

RefString* RefString::create(const std::string& text) {
    return Factory::create<RefString>([&](RefString& s) {
        s.text_ = text;
        return true;
    });
}

RefString* RefString::createWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatStringV(format, args);
    va_end(args);
    return create(text);
}

}  // namespace engine
