// A reference-counted string. create() autoreleases it, so the text stays
// valid until the end of the current frame: RefString::create(t)->getCString().
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

class RefString : public Ref {
public:
    static RefString* create(const std::string& text);
    static RefString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const char* getCString() const { return text_.c_str(); }
    const std::string& getString() const { return text_; }
    size_t length() const { return text_.size(); }

protected:
    friend class Factory;
    RefString() = default;

private:
    std::string text_;
};

}  // namespace engine
