#pragma once
#include <atomic>

// What the run is on right now: the profile and layer the pages show, the model picked, the
// keyboard's connection, the tab selected and whether the window is shown. The main window owns
// the one instance and hands it to every part that needs it. The worker and the filter monitor
// read it from their own threads, so every field is atomic; each is written by one owner (the
// profile list, the device session, the window) and read as a snapshot, never as a set.
namespace keystead::base {

class SessionState {
public:
    int ProfileId() const { return m_profileId; }
    void SetProfileId(int id) { m_profileId = id; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    // The model whose database and layout are loaded (0 before the first).
    int DeviceType() const { return m_deviceType; }
    void SetDeviceType(int type) { m_deviceType = type; }

    // The keyboard's connection as the last detection found it; mode 0 is the cable.
    bool KeyboardConnected() const { return m_keyboardConnected; }
    void SetKeyboardConnected(bool connected) { m_keyboardConnected = connected; }
    int ConnectionMode() const { return m_connectionMode; }
    void SetConnectionMode(int mode) { m_connectionMode = mode; }

    int CurrentTab() const { return m_currentTab; }
    void SetCurrentTab(int index) { m_currentTab = index; }
    bool WindowShown() const { return m_windowShown; }
    void SetWindowShown(bool shown) { m_windowShown = shown; }

private:
    std::atomic<int> m_profileId{0};
    std::atomic<int> m_layer{0};
    std::atomic<int> m_deviceType{0};
    std::atomic<bool> m_keyboardConnected{false};
    std::atomic<int> m_connectionMode{0};
    std::atomic<int> m_currentTab{0};
    std::atomic<bool> m_windowShown{true};
};

} // namespace keystead::base
