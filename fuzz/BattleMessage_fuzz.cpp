// A battle message from the other player's device: whatever is accepted
// must survive its own wire form unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/platform/MultiplayerMessage.h"
#include "engine/base/RefPtr.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpEngine();
    engine::RefPtr<MultiplayerMessage> message(
        MultiplayerMessage::create(std::string(reinterpret_cast<const char*>(data), size)));
    if (message) {
        int32_t number = 0;
        message->getValueAsInt(&number);
        const std::string wire = message->toJson();
        engine::RefPtr<MultiplayerMessage> again(MultiplayerMessage::create(wire));
        if (!again || again->getType() != message->getType() || again->getValue() != message->getValue())
            __builtin_trap();
    }
    message.reset();
    rbfuzz::endInput();
    return 0;
}
