#pragma once
#include "platform/desktop/Clipboard.h"
#include "platform/process/Shell.h"
#include "softkeys/SoftKeyExecution.h"

#include <string>
#include <vector>

// The surroundings of soft-key execution when no main window runs (simulator tools,
// benchmarks, child processes of tests): profile 1, layer 0, macros, key data rows and profile
// switches dropped, no clipboard, nothing started.
namespace keystead::softkeys {

struct HeadlessSessionState : keystead::base::SessionState {
    HeadlessSessionState() { SetProfileId(1); }
};

struct HeadlessSoftKeyHost : SoftKeyHost {
    void QueueMacro(int) override {}
    void SwitchProfile(int) override {}
    void PostKeyData(int) override {}
};

struct HeadlessClipboard : platform::Clipboard {
    bool SetText(const std::wstring&) override { return true; }
    void Clear() override {}
};

struct HeadlessShell : platform::Shell {
    bool Open(const std::wstring&) override { return false; }
    bool Start(const std::wstring&, const std::vector<std::wstring>&) override { return false; }
};

} // namespace keystead::softkeys
