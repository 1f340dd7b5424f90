/*
 * Builds the process's single DeviceLink, backed by hidapi unless KEYSTEAD_DEVICE asks for the
 * simulated keyboard. The simulated backend makes its keyboard on its first Enumerate, from the
 * interfaces the link has registered, read through a callback that MakeProcessLink installs once
 * the link exists. Until SetRegistrationSource has run, Enumerate builds no keyboard.
 * ProcessBackend keeps a non-owning pointer to that backend so ProcessSimulatedKeyboard can reach
 * its keyboard.
 */
#include "device/SimulatedDevice.h"

#include <charconv>
#include <cstdlib>

#include "platform/text/TextCodec.h"

namespace keystead::device {
namespace {

bool ParseInt(std::string_view text, int& value)
{
    // Succeeds only when the whole text is a decimal int: "12x" and the empty string both fail.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int InterfaceNumberOf(const std::string& pattern)
{
    const std::size_t at = pattern.find("MI_");
    int number = 0;
    // at + 5 covers "MI_" and both hex digits, so "MI_03" gives 3 and "MI_0A" gives 10; a missing
    // or malformed number falls back to interface 2.
    if (at != std::string::npos && at + 5 <= pattern.size()) {
        const char* first = pattern.data() + at + 3;
        const auto [end, ec] = std::from_chars(first, first + 2, number, 16);
        if (ec == std::errc() && end == first + 2)
            return number;
    }
    return 2;
}

ConfiguredSimulationBackend*& ProcessBackend()
{
    // Stays null when the hardware backend is used.
    static ConfiguredSimulationBackend* backend = nullptr; // owned by the process-wide link
    return backend;
}

std::unique_ptr<DeviceLink> MakeProcessLink()
{
    const std::optional<SimulationRequest> request = SimulationFromEnvironment();
    if (!request)
        return std::make_unique<DeviceLink>(platform::MakeHidapiBackend(), platform::SystemClock());
    auto backend = std::make_unique<ConfiguredSimulationBackend>(*request, platform::SystemClock());
    ConfiguredSimulationBackend* raw = backend.get();
    auto link = std::make_unique<DeviceLink>(std::move(backend), platform::SystemClock());
    // The lambda captures the link by raw pointer after the backend has been moved into it, so the
    // registrations are read from this same link.
    raw->SetRegistrationSource([l = link.get()] { return l->RegisteredInterfaces(); });
    ProcessBackend() = raw;
    return link;
}

} // namespace

std::optional<SimulationRequest> ParseSimulationRequest(std::string_view device, std::string_view logFile)
{
    constexpr std::string_view kSimulated = "simulated";
    // Examples: "simulated" yields type 201, mode 0; "simulated:105:1" yields type 105, mode 1;
    // "simulatedX", "simulated:105" and "simulated:1:2:3" yield nothing, the last because "2:3" is
    // not a whole number.
    if (device.substr(0, kSimulated.size()) != kSimulated)
        return std::nullopt;
    SimulationRequest request;
    // The log path is kept even when the device string carries no type and mode.
    request.logFile = std::string(logFile);
    std::string_view rest = device.substr(kSimulated.size());
    if (rest.empty())
        return request;
    if (rest[0] != ':')
        return std::nullopt;
    rest.remove_prefix(1);
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos || !ParseInt(rest.substr(0, colon), request.deviceType)
        || !ParseInt(rest.substr(colon + 1), request.mode))
        return std::nullopt;
    return request;
}

std::optional<SimulationRequest> SimulationFromEnvironment()
{
    const char* device = std::getenv("KEYSTEAD_DEVICE");
    const char* log = std::getenv("KEYSTEAD_DEVICE_LOG");
    std::optional<SimulationRequest> request = ParseSimulationRequest(device ? device : "", log ? log : "");
    // Only this environment path turns on the control socket; ParseSimulationRequest alone leaves
    // it off.
    if (request)
        request->control = true;
    return request;
}

std::vector<platform::SimulatedInterface> SimulatedInterfacesFor(
    const std::vector<RegisteredInterface>& registered, int deviceType)
{
    std::vector<platform::SimulatedInterface> interfaces;
    // Skips an interface whose connection mode and identity are already listed, so several
    // registrations for one mode do not duplicate it.
    const auto add = [&](const platform::SimulatedInterface& i) {
        for (const auto& existing : interfaces)
            if (existing.connection == i.connection && existing.Identity() == i.Identity())
                return;
        interfaces.push_back(i);
    };
    for (const RegisteredInterface& r : registered) {
        if (r.deviceType != deviceType)
            continue;
        const std::string pattern = platform::ToUtf8(r.interfacePattern);
        platform::SimulatedInterface vendor;
        vendor.connection = r.mode;
        vendor.vendorId = static_cast<std::uint16_t>(r.vendorId);
        vendor.productId = static_cast<std::uint16_t>(r.productId);
        vendor.productString = r.productName.empty() ? L"Keystead Simulated Keyboard" : r.productName;
        vendor.bus = pattern.find(platform::kBluetoothHidServiceGuid) != std::string::npos ? platform::HidBus::Bluetooth
                                                                                             : platform::HidBus::Usb;
        vendor.interfaceNumber = InterfaceNumberOf(pattern);
        add(vendor);
        // A Bluetooth registration yields only its vendor interface.
        if (vendor.bus == platform::HidBus::Bluetooth)
            continue;
        if (vendor.interfaceNumber != 0) {
            platform::SimulatedInterface boot = vendor;
            boot.interfaceNumber = 0;
            boot.usagePage = 0x0001;
            boot.usage = 0x0006;
            add(boot);
        }
        // Worked: type 105 with a USB pattern holding MI_02 gives interfaces 2, 0 and 3; type 201
        // gives only 2 and 0. The 200 bound is the one FamilyOf uses for family A.
        if (deviceType <= 200 && vendor.interfaceNumber != 3) {
            platform::SimulatedInterface stream = vendor;
            stream.interfaceNumber = 3;
            add(stream);
        }
    }
    return interfaces;
}

ConfiguredSimulationBackend::ConfiguredSimulationBackend(SimulationRequest request, platform::Clock& clock)
    : m_request(std::move(request)), m_clock(clock)
{
}

void ConfiguredSimulationBackend::SetRegistrationSource(RegistrationSource source)
{
    std::lock_guard lock(m_mutex);
    m_source = std::move(source);
}

std::shared_ptr<platform::SimulatedKeyboard> ConfiguredSimulationBackend::Keyboard()
{
    std::lock_guard lock(m_mutex);
    return m_keyboard;
}

bool ConfiguredSimulationBackend::Available()
{
    return m_inner.Available();
}

std::vector<platform::HidInterfaceInfo> ConfiguredSimulationBackend::Enumerate()
{
    {
        std::lock_guard lock(m_mutex);
        // The keyboard is built once, under the lock; with no registration source yet nothing is
        // built and a later call tries again.
        if (!m_keyboard && m_source) {
            m_keyboard = std::make_shared<platform::SimulatedKeyboard>(
                SimulatedInterfacesFor(m_source(), m_request.deviceType), m_clock);
            m_keyboard->KeepLog(false); // nobody reads it here: the log file is the outside view
            if (!m_request.logFile.empty())
                static_cast<void>(m_keyboard->OpenLogFile(m_request.logFile)); // a log that cannot open is no log
            m_keyboard->Attach(m_request.mode); // plugged in before the program looks
            m_inner.AddKeyboard(m_keyboard);
            if (m_request.control) {
                m_control = std::make_unique<platform::SimulatedKeyboardControl>(m_keyboard);
                static_cast<void>(m_control->Start(platform::SimulatorControlPath())); // optional
            }
        }
    }
    // The inner backend is enumerated outside the lock.
    return m_inner.Enumerate();
}

std::unique_ptr<platform::HidDevice> ConfiguredSimulationBackend::Open(const std::string& path)
{
    return m_inner.Open(path);
}

std::unique_ptr<platform::DeviceWatcher> ConfiguredSimulationBackend::MakeWatcher()
{
    return m_inner.MakeWatcher();
}

DeviceLink& GetDeviceLink()
{
    // Initialised once, thread-safely under the language's rules for local statics, and kept until
    // the process ends.
    static const std::unique_ptr<DeviceLink> link = MakeProcessLink();
    return *link;
}

std::shared_ptr<platform::SimulatedKeyboard> ProcessSimulatedKeyboard()
{
    // Called for its side effect: it makes sure MakeProcessLink has run and published the backend.
    GetDeviceLink();
    ConfiguredSimulationBackend* backend = ProcessBackend();
    return backend ? backend->Keyboard() : nullptr;
}

} // namespace keystead::device
