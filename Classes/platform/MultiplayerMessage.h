// One message of the online battle between the two players: a type and a
// text value. On the wire it is the compact JSON object
// {"type":<int32>,"value":"<text>"}; a start message carries the game number
// as decimal text ({"type":0,"value":"12"}).
//
// A received message comes from the other player's device and is trusted in
// nothing: it must be one JSON object in well-formed UTF-8 whose "type" is a
// JSON integer in the int32 range; "value", when present, must be a string
// (absent, it is empty). Anything else (not an object, wrong member types, a
// fractional or out-of-range type, bytes that are not UTF-8, trailing text)
// is refused as a whole rather than read in part. Nesting is parsed without
// recursion, so a deeply nested text cannot exhaust the stack.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Factory.h"
#include "engine/base/Ref.h"

typedef int32_t MULTIPLAYER_TYPE;

class MultiplayerMessage : public engine::Ref {
public:
    // The battle starts; the value is the game number.
    static constexpr MULTIPLAYER_TYPE kTypeStart = 0;
    // The opponent left.
    static constexpr MULTIPLAYER_TYPE kTypeOpponentLeft = 2;

    // A received message; null for an empty text or one refused as above.
    static MultiplayerMessage* create(const std::string& json);
    // A message to send.
    static MultiplayerMessage* create(MULTIPLAYER_TYPE type, const std::string& value);

    virtual MULTIPLAYER_TYPE getType() const { return type_; }
    virtual void setType(MULTIPLAYER_TYPE type) { type_ = type; }
    virtual const std::string& getValue() const { return value_; }
    virtual void setValue(const std::string& value) { value_ = value; }

    // The wire form, members "type" then "value"; empty when the value is
    // not well-formed UTF-8 (such a message cannot be sent).
    std::string toJson() const;

    // The value as a decimal int32: an optional sign and digits, nothing
    // else. False for an empty value, any other character (spaces
    // included) or a number outside the int32 range, which is refused
    // rather than wrapped.
    bool getValueAsInt(int32_t* out) const;

protected:
    friend class engine::Factory;
    MultiplayerMessage() = default;

    bool initWithJson(const std::string& json);
    bool initWithTypeAndValue(MULTIPLAYER_TYPE type, const std::string& value);

private:
    MULTIPLAYER_TYPE type_ = 0;
    std::string value_;
};
