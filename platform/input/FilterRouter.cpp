#include "platform/input/FilterRouter.h"

#include "platform/input/KeyUsageMap.h"

namespace platform {

FilterRouter::Decision FilterRouter::Route(uint16_t evdevCode, int32_t value)
{
    const uint16_t usage = static_cast<uint16_t>(EvdevToKeyboardUsage(evdevCode));
    if (value == 1) {
        if (usage == 0 || m_held.count(usage) == 0)
            return {};
        m_heldDown.insert(evdevCode);
        return {Action::Report, usage, true};
    }
    if (m_heldDown.count(evdevCode) == 0)
        return {};
    if (value == 0) {
        m_heldDown.erase(evdevCode);
        return {Action::Report, usage, false};
    }
    // Held-back keys repeat through the virtual device, which has its own auto-repeat.
    return {Action::Drop};
}

std::vector<FilterRouter::Decision> FilterRouter::ReleaseUnless(const std::function<bool(uint16_t)>& stillDown)
{
    std::vector<Decision> released;
    for (auto it = m_heldDown.begin(); it != m_heldDown.end();) {
        if (stillDown(*it)) {
            ++it;
            continue;
        }
        released.push_back({Action::Report, static_cast<uint16_t>(EvdevToKeyboardUsage(*it)), false});
        it = m_heldDown.erase(it);
    }
    return released;
}

} // namespace platform
