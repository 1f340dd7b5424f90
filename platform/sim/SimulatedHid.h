#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/hid/DeviceWatcher.h"
#include "platform/hid/HidBackend.h"
#include "platform/sim/SimulatedKeyboard.h"

// The HID backend over simulated keyboards. Its watchers hear every plug and unplug of the
// keyboards it holds, as a udev monitor would.
namespace platform {

class SimulatedHidBackend : public HidBackend {
public:
    SimulatedHidBackend() = default;
    ~SimulatedHidBackend() override;
    SimulatedHidBackend(const SimulatedHidBackend&) = delete;
    SimulatedHidBackend& operator=(const SimulatedHidBackend&) = delete;

    void AddKeyboard(std::shared_ptr<SimulatedKeyboard> keyboard);
    std::vector<std::shared_ptr<SimulatedKeyboard>> Keyboards() const;
    // Pretends that the system's HID access cannot be set up.
    void SetAvailable(bool available);

    bool Available() override;
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    std::unique_ptr<DeviceWatcher> MakeWatcher() override;

    int Subscribe(DeviceChangeHandler handler);
    void Unsubscribe(int id);

private:
    void Dispatch(bool arrival, const std::string& identity);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<SimulatedKeyboard>> m_keyboards;
    std::vector<int> m_keyboardListeners;
    std::map<int, DeviceChangeHandler> m_subscribers;
    int m_nextSubscriber = 1;
    bool m_available = true;
};

} // namespace platform
