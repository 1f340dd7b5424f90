/*
 * Records keyboard hook events into the page's event list while recording, and times the gaps
 * between them. StartRecording reads the delay settings and turns on key capture. OnHookEvent
 * keeps key presses and releases, remaps keypad keys, and drops ignored keys and auto-repeats.
 * AddRecordedEvent then writes the gap onto the previous event and appends the new one with a
 * delay of zero. StopRecording turns capture off, saves, and re-enables editing.
 */
#include "macros/MacroRecorder.h"

#include "keycodes/KeyFunctionNames.h"

#include <chrono>
#include <cwchar>

namespace keystead::macros {

using keystead::keycodes::GetKeyName;
using keystead::keycodes::KeyEventSource;
using keystead::keycodes::KeyName;

namespace {

// Keypad keys by scan code, recorded by their digit codes whatever the Num Lock state.
int KeypadCode(uint32_t scanCode)
{
    switch (scanCode) {
    case 71: return 103;
    case 72: return 104;
    case 73: return 105;
    case 75: return 100;
    case 76: return 101;
    case 77: return 102;
    case 79: return 97;
    case 80: return 98;
    case 81: return 99;
    case 82: return 96;
    case 83: return 110;
    default: return 0;
    }
}

constexpr uint32_t kKeypadEnterScan = 28;
constexpr int kKeypadEnterCode = 108;

} // namespace

int64_t SteadyMilliseconds()
{
    // The clock in 100-nanosecond ticks, times 100, divided by 1 000 000.
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
        std::chrono::steady_clock::now().time_since_epoch());
    // For example, 25,000,000 ticks (2.5 s) × 100 / 1,000,000 gives 2500 ms, with the remainder
    // truncated.
    return ticks.count() * 100 / 1'000'000;
}

MacroRecorder::MacroRecorder(RecordingPage& page, MillisecondClock clock) : m_page(page), m_clock(std::move(clock)) {}

// These codes are compared after GetKeyName has mapped the key, so the check in OnHookEvent uses
// mapped codes.
void MacroRecorder::LoadIgnoredKeys()
{
    m_ignoredKeys.clear();
    for (int code = 166; code <= 180; ++code)
        m_ignoredKeys.insert(code);
    m_ignoredKeys.insert(182);
    m_ignoredKeys.insert(183);
}

void MacroRecorder::StartRecording()
{
    // With no macro selected (id ≤ 0), nothing changes and capture stays off.
    if (m_page.SelectedMacroId() <= 0)
        return;
    m_delayMode = m_page.DelayMode();
    m_fixedDelay = kDefaultFixedDelay;
    // wcstol gives 0 for text it cannot read. A zero fixed delay then never overwrites the
    // recorded delays.
    if (m_delayMode == 3)
        m_fixedDelay = static_cast<int>(std::wcstol(m_page.FixedDelayText().c_str(), nullptr, 10));
    m_page.ShowRecordingButtons(true);
    m_page.EnableEditing(false);
    // Zero makes MeasureDelay return 0 for the first event.
    m_previousTime = 0;
    m_captureMode = kRecording;
    m_page.SetKeyCapture(true);
}

void MacroRecorder::StopRecording()
{
    m_page.ShowRecordingButtons(false);
    m_page.SetKeyCapture(false);
    m_page.SaveEventsAndRefresh();
    m_page.EnableEditing(true);
    m_captureMode = kIdle;
    m_previousTime = 0;
}

int MacroRecorder::OnHookEvent(const platform::KeyHookEvent* event)
{
    if (event == nullptr)
        return 0;
    bool pressed = false;
    switch (event->message) {
    case platform::kWmKeyDown:
    case platform::kWmSysKeyDown:
        pressed = true;
        break;
    case platform::kWmKeyUp:
    case platform::kWmSysKeyUp:
        break;
    default:
        // Messages that are neither key down nor key up are passed over without recording.
        return 1;
    }
    if (m_captureMode != kRecording)
        return 1;

    int code = static_cast<int>(event->vkCode);
    const uint32_t plainFlags = pressed ? 0 : platform::kHookFlagUp;
    const uint32_t extendedFlags = plainFlags | platform::kHookFlagExtended;
    // Only flags that are exactly "nothing" or "up" mark a plain key, whose keypad scan codes are
    // remapped. The same scan codes with the extended bit keep their vkCode. Only Enter with the
    // extended bit and scan code 28 becomes the keypad Enter code.
    if (event->flags == plainFlags) {
        if (const int keypad = KeypadCode(event->scanCode))
            code = keypad;
    } else if (event->flags == extendedFlags && event->scanCode == kKeypadEnterScan) {
        code = kKeypadEnterCode;
    }
    if (code == 0)
        return 1;
    const KeyName key = GetKeyName(code, KeyEventSource::Hook);
    code = key.virtualKey;
    if (m_ignoredKeys.count(code) != 0)
        return 1;
    if (pressed) {
        // A press of a key already in the held set is an auto-repeat.
        if (!m_heldKeys.insert(code).second)
            return 1;  // auto-repeat of a key already down
    } else {
        m_heldKeys.erase(code);
    }
    AddRecordedEvent(RecordedInput::Keyboard, pressed, code, key.name);
    return 1;
}

void MacroRecorder::AddRecordedEvent(RecordedInput input, bool pressed, int code, const std::wstring& name)
{
    if (input != RecordedInput::Keyboard)
        return;
    const int delay = MeasureDelay();
    const int count = m_page.EventCount();
    if (count > 0) {
        // Mode 1 stamps the measured gap on the previous event, and mode 3 stamps the fixed delay;
        // any other mode leaves it at 0. For example, a press at 1000 ms and a release at 1120 ms
        // give the press event 120.
        if (m_delayMode == 1 && delay != 0)
            m_page.SetEventDelay(count - 1, delay);
        else if (m_delayMode == 3 && m_fixedDelay != 0)
            m_page.SetEventDelay(count - 1, m_fixedDelay);
    }
    // Type 2 for a press and 3 for a release; MacroPlayer sends type 2 as a press.
    m_page.AppendEvent({name, pressed ? 2 : 3, code, 0});
}

int MacroRecorder::MeasureDelay()
{
    const int64_t now = m_clock();
    int delay = 0;
    if (m_previousTime != 0) {
        const int64_t d = now - m_previousTime;
        // A clock that ran backwards, or a gap longer than kMaxDelay, both give kMaxDelay.
        delay = (d < 0 || d > kMaxDelay) ? kMaxDelay : static_cast<int>(d);
    }
    m_previousTime = now;
    return delay;
}

} // namespace keystead::macros
