/*
 * Builds, during static initialisation, one release event per key code from 1 to KEY_MAX followed
 * by SYN_REPORT, and hands out that array so a single write(2) can send it.
 */
#include "platform/input/ReleaseEverything.h"

#include <array>
#include <cstdint>
#include <linux/input.h>

namespace platform {
namespace {

struct Events {
    std::array<input_event, KEY_MAX + 1> events{};
    Events()
    {
        for (uint16_t code = 1; code <= KEY_MAX; ++code)
            events[code - 1] = input_event{{}, EV_KEY, code, 0};
        events[KEY_MAX] = input_event{{}, EV_SYN, SYN_REPORT, 0};
    }
};
const Events kEvents;

} // namespace

const void* ReleaseEverythingEvents(size_t& bytes) noexcept
{
    bytes = sizeof(kEvents.events);
    return kEvents.events.data();
}

} // namespace platform
