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
    int ProfileId() const { return profileId_; }
    void SetProfileId(int id) { profileId_ = id; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // The model whose database and layout are loaded (0 before the first).
    int DeviceType() const { return deviceType_; }
    void SetDeviceType(int type) { deviceType_ = type; }

    // The keyboard's connection as the last detection found it; mode 0 is the cable.
    bool KeyboardConnected() const { return keyboardConnected_; }
    void SetKeyboardConnected(bool connected) { keyboardConnected_ = connected; }
    int ConnectionMode() const { return connectionMode_; }
    void SetConnectionMode(int mode) { connectionMode_ = mode; }

    int CurrentTab() const { return currentTab_; }
    void SetCurrentTab(int index) { currentTab_ = index; }
    bool WindowShown() const { return windowShown_; }
    void SetWindowShown(bool shown) { windowShown_ = shown; }

private:
    std::atomic<int> profileId_{0};
    std::atomic<int> layer_{0};
    std::atomic<int> deviceType_{0};
    std::atomic<bool> keyboardConnected_{false};
    std::atomic<int> connectionMode_{0};
    std::atomic<int> currentTab_{0};
    std::atomic<bool> windowShown_{true};
};

} // namespace keystead::base
