#include "softkeys/SoftKeyExecution.h"

#include "keycodes/KeyFunction.h"
#include "softkeys/DriverInstaller.h"
#include "store/DataStore.h"

#include <cwchar>

using keystead::store::DataStore;
using keystead::store::KeyMacroData;

namespace keystead::softkeys {

namespace KeyKind = keystead::keycodes::KeyKind;
using keystead::keycodes::MouseButtonBit;
using keystead::keycodes::SystemShortcut;
using keystead::keycodes::kShortcutStepDelayMs;

namespace {

constexpr int kTypeTextPauseMs = 100;
constexpr int kCtrlUsage = 224;
constexpr int kVUsage = 25;
// The keys a recording holds back: the keyboard page from A to right GUI.
constexpr int kFirstKeyboardCode = 4;
constexpr int kLastKeyboardCode = 231;

// _wtoi: leading blanks, an optional sign, then decimal digits; 0 when there are none.
int DecimalValue(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

} // namespace

platform::KeyTable BuildKeyTable(const std::vector<KeyMacroData>& assignments, std::map<int, KeyMacroData>& keyMap)
{
    platform::KeyTable table;
    keyMap.clear();
    size_t n = 0;
    for (const auto& key : assignments) {
        if (n == platform::kKeyTableEntries)
            break;
        table.entries[n++] = platform::KeyTableEntry::ForCode(static_cast<uint16_t>(key.key_code));
        keyMap[key.key_code] = key;
    }
    return table;
}

SoftKeyExecution::SoftKeyExecution(VHidev& vhid, FilterMonitor& monitor, DataStore& store,
                                   const keystead::base::SessionState& session, SoftKeyHost& host,
                                   platform::Clipboard& clipboard, platform::Shell& shell, platform::Clock& clock)
    : m_vhid(vhid), m_monitor(monitor), m_store(store), m_session(session), m_host(host), m_clipboard(clipboard), m_shell(shell),
      m_clock(clock)
{
}

bool SoftKeyExecution::Start(DriverInstaller& installer)
{
    if (!m_vhid.ReopenVirtualDevice()) {
        installer.RemoveVirtualDevice();
        if (installer.InstallDrivers())
            m_vhid.ReopenVirtualDevice();
    }
    if (!m_vhid.ReopenVirtualDevice())
        return false;
    Connect();
    return true;
}

void SoftKeyExecution::Connect()
{
    m_vhid.ReleaseAll();
    m_monitor.AddProxy(this, &SoftKeyExecution::OnFilterKeyEvent);
    m_monitor.OpenFilter();
}

void SoftKeyExecution::RefreshKeyTable()
{
    std::lock_guard lock(m_refreshLock);
    RefreshKeyTableLocked();
}

void SoftKeyExecution::RefreshKeyTableLocked()
{
    // The monitor stops first and everything injected so far is released after it: a press it
    // handled under the old table cannot outlive the change, since its release would be looked up
    // in the new one.
    m_monitor.StopMonitor();
    m_vhid.ReleaseAll();
    m_monitor.SendZeroKeyTable();

    std::vector<KeyMacroData> assignments;
    if (m_sink) {
        for (int code = kFirstKeyboardCode; code <= kLastKeyboardCode; ++code) {
            KeyMacroData key;
            key.key_code = code;
            assignments.push_back(key);
        }
    } else {
        m_store.GetLayerAssignments(m_session.ProfileId(), m_session.Layer(), assignments);
    }
    const platform::KeyTable table = BuildKeyTable(assignments, m_keyMap);
    m_keyDataDown.clear();
    m_monitor.SendKeyTable(table);

    m_monitor.StopMonitor();
    m_monitor.SendControl(platform::kFilterTableLoaded);
    m_monitor.SendControl(platform::kFilterTableApplied);
    m_monitor.StartMonitor();
}

void SoftKeyExecution::RecordKeys(KeySink sink)
{
    std::lock_guard lock(m_refreshLock);
    m_monitor.StopMonitor();
    m_sink = std::move(sink);
    RefreshKeyTableLocked();
}

int SoftKeyExecution::OnFilterKeyEvent(uint8_t, uint16_t keyCode, bool pressed)
{
    if (m_sink) {
        m_sink(keyCode, pressed);
        return 1;
    }
    const auto it = m_keyMap.find(keyCode);
    if (it == m_keyMap.end())
        return 0;
    Execute(it->second, pressed);
    return 1;
}

void SoftKeyExecution::Execute(const KeyMacroData& key, bool pressed)
{
    switch (key.macro_type) {
    case KeyKind::Key:
        if (!m_vhid.EnsureVirtualDevice())
            return;
        if (key.macro_value < 232)
            m_vhid.PressKey(key.macro_value, pressed);
        else
            m_vhid.SendConsumer(key.macro_value, pressed);
        return;
    case KeyKind::Mouse: {
        if (!m_vhid.EnsureVirtualDevice())
            return;
        const int bit = MouseButtonBit(key.macro_value);
        if (bit >= 0)
            m_vhid.SetMouseButton(bit, pressed);
        return;
    }
    case KeyKind::Shortcut: {
        const auto steps = SystemShortcut(key.macro_value);
        if (!pressed || steps.empty() || !m_vhid.EnsureVirtualDevice())
            return;
        for (size_t i = 0; i < steps.size(); ++i) {
            m_vhid.PressKey(steps[i].usage, steps[i].press);
            if (i + 1 < steps.size())
                m_clock.SleepMs(kShortcutStepDelayMs);
        }
        m_vhid.ReleaseAll();
        return;
    }
    case KeyKind::Macro:
        if (pressed)
            m_host.QueueMacro(key.macro_value);
        return;
    case KeyKind::Launch:
    case KeyKind::WebAddress:
    case KeyKind::TypeText:
    case KeyKind::SwitchProfile:
        // A second press without a release between (the same key on two keyboards) starts
        // nothing more: a program or a profile switch must not run twice for one press.
        if (!pressed)
            m_keyDataDown.erase(key.key_code);
        else if (m_keyDataDown.insert(key.key_code).second)
            m_host.PostKeyData(key.macro_value);
        return;
    default:  // disabled and every other kind: the key is only held back
        return;
    }
}

void SoftKeyExecution::RunKeyOtherData(int macroValue)
{
    std::wstring desc;
    std::wstring param;
    int type = 0;
    m_store.GetKeyOtherData(macroValue, desc, param, type);
    switch (type) {
    case KeyKind::Launch:
        // The desktop's opener shows an executable file instead of running it.
        if (platform::IsExecutableFile(param))
            m_shell.Start(param);
        else
            m_shell.Open(param);
        break;
    case KeyKind::WebAddress: {
        std::wstring address = desc;
        if (!address.empty() && address.find(L"www.") == std::wstring::npos)
            address = L"www." + address;
        // The desktop's opener needs a scheme to know an address from a file name.
        if (!address.empty() && address.find(L"://") == std::wstring::npos)
            address = L"http://" + address;
        m_shell.Open(address);
        break;
    }
    case KeyKind::TypeText:
        if (!desc.empty())
            TypeText(desc);
        break;
    case KeyKind::SwitchProfile:
        m_host.SwitchProfile(DecimalValue(param));
        break;
    default:
        break;
    }
}

void SoftKeyExecution::TypeText(const std::wstring& text)
{
    m_clipboard.SetText(text);
    if (m_vhid.EnsureVirtualDevice()) {
        m_vhid.PressKey(kCtrlUsage, true);
        m_vhid.PressKey(kVUsage, true);
        m_clock.SleepMs(kTypeTextPauseMs);
        m_vhid.PressKey(kVUsage, false);
        m_vhid.PressKey(kCtrlUsage, false);
    }
    m_clipboard.Clear();
}

void SoftKeyExecution::ShutDown()
{
    std::lock_guard lock(m_refreshLock);
    m_monitor.StopMonitor();
    if (m_monitor.IsFilterOpen()) {
        m_monitor.SendZeroKeyTable();
        // Closing gives every keyboard back at once (a zero table alone opens a table change).
        m_monitor.CloseFilter();
    }
    m_vhid.ShutDown();
}

} // namespace keystead::softkeys
