#pragma once
#include "sdk/SdkServer.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The lighting SDK server as the running program has it: on or off as the user last chose
// (settings "sdk_server", with "sdk_port" and "sdk_address" where the user set them), its
// direct colours streamed by the worker where the keyboard takes a colour stream and stored as
// per-key colours where it does not.
namespace keystead::shell {

class KeyboardDlg;

class ProgramSdkServer : private sdk::DirectColours {
public:
    ProgramSdkServer(KeyboardDlg& window, control::Commands& commands);
    ~ProgramSdkServer() override;

    // Starts the server when the settings say so; once, when the window runs.
    void StartIfEnabled();
    // Turns the server on or off and remembers it; false (and off) when it cannot listen.
    bool SetEnabled(bool on, std::string* error = nullptr);
    bool Enabled() const { return m_server.Running(); }
    // "off", or the address and port listened on ("127.0.0.1:6742").
    std::string Status() const;
    control::Events& Events() { return m_server.Events(); }

private:
    // sdk::DirectColours (the server's thread)
    void Show(std::vector<sdk::DirectKey> keys) override;
    void Stop() override;
    // Family B: the newest colours become the keyboard's per-key colours, one upload at a time.
    void StoreNext();

    KeyboardDlg& m_window;
    control::Commands& m_commands;
    sdk::SdkServer m_server;
    std::string m_address;
    std::mutex m_lock;  // guards the two below
    std::optional<std::vector<sdk::DirectKey>> m_pending;
    bool m_storing = false;
};

} // namespace keystead::shell
