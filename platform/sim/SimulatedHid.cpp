/*
 * Exposes simulated keyboards through the HID backend interface: Enumerate lists each present
 * interface under a path sim:<keyboard index>/<identity>, and Open parses that path back into a
 * device that forwards feature and output reports to the keyboard. The backend registers a
 * listener on each added keyboard and fans its plug and unplug notices out to subscribers, which
 * the watchers from MakeWatcher add and remove. One mutex guards the keyboard list, the listener
 * ids, the subscribers and the availability flag; handlers are copied out and called without it.
 */
#include "platform/sim/SimulatedHid.h"

#include <charconv>

namespace platform {
namespace {

constexpr std::string_view kPathPrefix = "sim:";

class SimulatedHidDevice : public HidDevice {
public:
    SimulatedHidDevice(std::shared_ptr<SimulatedKeyboard> keyboard, std::string identity)
        : m_keyboard(std::move(keyboard)), m_identity(std::move(identity))
    {
    }

    int SendFeatureReport(std::span<const std::uint8_t> data) override
    {
        // Each call goes through Result so a failure leaves an error text for LastError.
        return Result(m_keyboard->SetFeature(m_identity, data));
    }
    int GetFeatureReport(std::span<std::uint8_t> data) override
    {
        return Result(m_keyboard->GetFeature(m_identity, data));
    }
    int Write(std::span<const std::uint8_t> data) override { return Result(m_keyboard->Write(m_identity, data)); }
    // Fixed at 65 bytes, the size the simulated keyboard pads output reports to.
    std::size_t OutputReportLength() const override { return 65; }
    std::wstring LastError() const override { return m_lastError; }
    bool IsGone() const override { return !m_keyboard->IsPresent(m_identity); }

private:
    // A negative result records an error text, telling an unplugged interface from a rejected
    // report by asking the keyboard whether the identity is still present; non-negative results
    // leave the last error as it was.
    int Result(int result)
    {
        if (result < 0)
            m_lastError = IsGone() ? L"No such device" : L"Input/output error";
        return result;
    }

    std::shared_ptr<SimulatedKeyboard> m_keyboard;
    std::string m_identity;
    std::wstring m_lastError;
};

} // namespace

SimulatedHidBackend::~SimulatedHidBackend()
{
    // Listener ids sit parallel to m_keyboards, index for index, so each keyboard drops the
    // listener that captures this backend.
    for (std::size_t i = 0; i < m_keyboards.size(); ++i)
        m_keyboards[i]->RemoveListener(m_keyboardListeners[i]);
}

void SimulatedHidBackend::AddKeyboard(std::shared_ptr<SimulatedKeyboard> keyboard)
{
    // The listener captures this and stays registered until the destructor removes it.
    const int listener =
        keyboard->AddListener([this](bool arrival, const std::string& identity) { Dispatch(arrival, identity); });
    std::lock_guard lock(m_mutex);
    m_keyboards.push_back(std::move(keyboard));
    m_keyboardListeners.push_back(listener);
}

std::vector<std::shared_ptr<SimulatedKeyboard>> SimulatedHidBackend::Keyboards() const
{
    std::lock_guard lock(m_mutex);
    return m_keyboards;
}

void SimulatedHidBackend::SetAvailable(bool available)
{
    std::lock_guard lock(m_mutex);
    m_available = available;
}

bool SimulatedHidBackend::Available()
{
    std::lock_guard lock(m_mutex);
    return m_available;
}

std::vector<HidInterfaceInfo> SimulatedHidBackend::Enumerate()
{
    std::vector<HidInterfaceInfo> result;
    // An unavailable backend enumerates nothing, as if HID access could not be set up.
    if (!Available())
        return result;
    // A copy of the list is taken so the loop runs without holding the mutex.
    const auto keyboards = Keyboards();
    for (std::size_t k = 0; k < keyboards.size(); ++k) {
        for (const SimulatedInterface& i : keyboards[k]->PresentInterfaces()) {
            HidInterfaceInfo info;
            info.identity = i.Identity();
            // Example: interface <identity> on the second keyboard gets path sim:1/<identity>;
            // Open reverses this.
            info.path = std::string(kPathPrefix) + std::to_string(k) + "/" + info.identity;
            info.vendorId = i.vendorId;
            info.productId = i.productId;
            info.releaseNumber = 0x0100;
            info.usagePage = i.usagePage;
            info.usage = i.usage;
            // Bluetooth interfaces report interface number -1.
            info.interfaceNumber = i.bus == HidBus::Bluetooth ? -1 : i.interfaceNumber;
            info.bus = i.bus;
            info.productString = i.productString;
            result.push_back(std::move(info));
        }
    }
    return result;
}

std::unique_ptr<HidDevice> SimulatedHidBackend::Open(const std::string& path)
{
    // Example: "sim:1/abc" passes the prefix, splits at the first slash, parses 1 as the keyboard
    // index and looks for a present, openable interface abc. A missing slash, an empty or
    // non-numeric index, an index past the list or an absent interface gives null.
    if (!Available() || path.rfind(kPathPrefix, 0) != 0)
        return nullptr;
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos)
        return nullptr;
    std::size_t index = 0;
    const char* first = path.data() + kPathPrefix.size();
    const auto [end, ec] = std::from_chars(first, path.data() + slash, index);
    if (ec != std::errc() || end != path.data() + slash)
        return nullptr;
    const auto keyboards = Keyboards();
    if (index >= keyboards.size())
        return nullptr;
    const std::string identity = path.substr(slash + 1);
    for (const SimulatedInterface& i : keyboards[index]->PresentInterfaces())
        if (i.Identity() == identity && i.openable)
            return std::make_unique<SimulatedHidDevice>(keyboards[index], identity);
    return nullptr;
}

namespace {

class SimulatedDeviceWatcher : public DeviceWatcher {
public:
    explicit SimulatedDeviceWatcher(SimulatedHidBackend& backend) : m_backend(backend) {}
    // Stopping in the destructor unsubscribes, so the backend stops calling the handler.
    ~SimulatedDeviceWatcher() override { Stop(); }

    bool Start(DeviceChangeHandler handler) override
    {
        // Restarting replaces any earlier subscription instead of adding a second one.
        Stop();
        m_subscription = m_backend.Subscribe(std::move(handler));
        return true;
    }

    void Stop() override
    {
        // Zero means no subscription; ids start at 1.
        if (m_subscription)
            m_backend.Unsubscribe(m_subscription);
        m_subscription = 0;
    }

private:
    SimulatedHidBackend& m_backend;
    int m_subscription = 0;
};

} // namespace

std::unique_ptr<DeviceWatcher> SimulatedHidBackend::MakeWatcher()
{
    return std::make_unique<SimulatedDeviceWatcher>(*this);
}

int SimulatedHidBackend::Subscribe(DeviceChangeHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_subscribers[m_nextSubscriber] = std::move(handler);
    // Ids count up from 1 and are not reused.
    return m_nextSubscriber++;
}

void SimulatedHidBackend::Unsubscribe(int id)
{
    std::lock_guard lock(m_mutex);
    m_subscribers.erase(id);
}

void SimulatedHidBackend::Dispatch(bool arrival, const std::string& identity)
{
    // Handlers are copied under the lock and called after it is released, so a handler may
    // subscribe or unsubscribe without deadlock.
    std::vector<DeviceChangeHandler> handlers;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, h] : m_subscribers)
            handlers.push_back(h);
    }
    for (const DeviceChangeHandler& h : handlers)
        h(arrival ? DeviceChange::Arrival : DeviceChange::Removal, identity);
}

} // namespace platform
