#include "engine/base/RefString.h"

#include <cstdarg>

#include "engine/base/StringFormat.h"

namespace engine {

RefString* RefString::create(const std::string& text) {
    auto* s = new RefString(text);
    s->autorelease();
    return s;
}

RefString* RefString::createWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatStringV(format, args);
    va_end(args);
    return create(text);
}

}  // namespace engine
