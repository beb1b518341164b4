// Declares one catalog property: a protected member with its default and a
// virtual getter/setter pair named after it (getSongName/setSongName). The
// records are made by engine::Factory, which their classes name a friend.
#pragma once

#include <string>

namespace engine {
class Factory;
}  // namespace engine

// Numbers and flags, passed by value.
#define RB_MODEL_PROPERTY(type, name, defaultValue) \
protected:                                          \
    type m##name = defaultValue;                    \
                                                    \
public:                                             \
    virtual type get##name() const {                \
        return m##name;                             \
    }                                               \
    virtual void set##name(type value) {            \
        m##name = value;                            \
    }

// Texts, passed by reference.
#define RB_MODEL_TEXT_PROPERTY(name, defaultValue)     \
protected:                                             \
    std::string m##name = defaultValue;                \
                                                       \
public:                                                \
    virtual const std::string& get##name() const {     \
        return m##name;                                \
    }                                                  \
    virtual void set##name(const std::string& value) { \
        m##name = value;                               \
    }
