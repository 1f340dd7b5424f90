/*
 * Runs the SDK server on the program's commands and takes its per-key colours; the enabled flag,
 * address and port come from the registry. Colours for keyboards that take the stream go straight
 * to the session. For other keyboards they are stored through SetKeyColours one upload at a time,
 * chained through each upload's reply. A newer set replaces one still waiting, so only the newest
 * is uploaded next.
 */
#include "shell/ProgramSdkServer.h"

#include "shell/DeviceSession.h"
#include "shell/KeyboardDlg.h"
#include "shell/Settings.h"
#include "shell/UiLog.h"

#include "platform/text/TextCodec.h"

namespace keystead::shell {

namespace {

constexpr const wchar_t* kEnabledValue = L"sdk_server";
constexpr const wchar_t* kPortValue = L"sdk_port";
constexpr const wchar_t* kAddressValue = L"sdk_address";

// Family B keyboards take no colour stream: device types 200 to 299.
bool TakesColourStream(int deviceType)
{
    // For example, 250 gives false, while 199 and 300 give true.
    return deviceType < 200 || deviceType > 299;
}

std::uint32_t ToRgb(std::uint32_t colorref)
{
    // Swaps the lowest and third bytes: 0x00332211 becomes 0x00112233.
    return (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

} // namespace

ProgramSdkServer::ProgramSdkServer(KeyboardDlg& window, control::Commands& commands)
    : m_window(window), m_commands(commands), m_server(commands, *this)
{
}

ProgramSdkServer::~ProgramSdkServer()
{
    m_server.Stop();
}

void ProgramSdkServer::StartIfEnabled()
{
    if (ReadRegistryInt(kEnabledValue) == 1)
        SetEnabled(true);
}

bool ProgramSdkServer::SetEnabled(bool on, std::string* error)
{
    // The flag is written before the start, so a failed start resets it to "0" below and the next
    // StartIfEnabled does not retry.
    WriteRegistryString(kEnabledValue, on ? L"1" : L"0");
    if (!on) {
        m_server.Stop();
        LogUi("sdk server off");
        return true;
    }
    if (m_server.Running())
        return true;
    // The protocol has no authentication: only the loopback address unless the user names another.
    const std::wstring address = ReadRegistryString(kAddressValue);
    m_address = address.empty() ? sdk::kDefaultAddress : platform::ToUtf8(address);
    const int port = ReadRegistryInt(kPortValue);
    std::string why;
    // A port of 0 or 70000 falls back to the default port.
    const bool ok = m_server.Start(m_address, port > 0 && port < 65536 ? std::uint16_t(port) : sdk::kDefaultPort, why);
    LogUi(ok ? "sdk server " + Status() : "sdk server failed " + why);
    if (!ok) {
        WriteRegistryString(kEnabledValue, L"0");
        if (error)
            *error = why;
    }
    return ok;
}

std::string ProgramSdkServer::Status() const
{
    if (!m_server.Running())
        return "off";
    // A colon marks an IPv6 address, which is bracketed so the port stays apart: "::1" on 4000
    // gives "[::1]:4000".
    const bool v6 = m_address.find(':') != std::string::npos;
    return (v6 ? "[" + m_address + "]" : m_address) + ":" + std::to_string(m_server.Port());
}

void ProgramSdkServer::Show(std::vector<sdk::DirectKey> keys)
{
    DeviceSession* session = m_window.Session();
    if (!session)
        return;
    if (TakesColourStream(m_window.State().DeviceType())) {
        std::vector<device::KeyColour> colours;
        colours.reserve(keys.size());
        for (const sdk::DirectKey& k : keys)
            colours.push_back({k.usage, k.colour});
        session->SetDirectColours(std::move(colours));
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_pending = std::move(keys);
        if (m_storing)
            return;  // the upload under way takes the newest colours when it is done
        m_storing = true;
    }
    StoreNext();
}

void ProgramSdkServer::StoreNext()
{
    std::vector<control::KeyColour> colours;
    {
        std::lock_guard lock(m_lock);
        if (!m_pending) {
            m_storing = false;
            return;
        }
        for (const sdk::DirectKey& k : *m_pending)
            colours.push_back({k.index, ToRgb(k.colour)});
        m_pending.reset();
    }
    // The reply runs StoreNext again, which takes whatever arrived meanwhile; m_storing stays true
    // until a pass finds nothing pending.
    m_commands.SetKeyColours(std::move(colours), [this](const control::Outcome&) { StoreNext(); });
}

void ProgramSdkServer::Stop()
{
    // The stream ends; per-key colours on their way are stored still: they are the client's last
    // picture, which the keyboard keeps as its custom colours.
    if (DeviceSession* session = m_window.Session())
        session->SetDirectColours(std::nullopt);
}

} // namespace keystead::shell
