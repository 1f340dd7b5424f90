#pragma once
#include "base/SessionState.h"
#include "device/Worker.h"
#include "device/WorkerQueues.h"
#include "devicedesc/DeviceConfig.h"
#include "devicedesc/ProductConfig.h"
#include "shell/LightingPageState.h"
#include "store/DataStore.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class DeviceWatcher;
}

namespace keystead::lighting {
class LiveLighting;
}

// The keyboard side of the main window: the product configuration and the loaded model's
// layout and database, the device watcher and the worker with its task queue. It implements
// what the worker and the configuration loaders need of the window, and hands everything
// visible to the window's thread through SessionWindow. The model picked and the connection
// mode go into the window's session state, where the worker reads them.
namespace keystead::shell {

class SessionWindow;

class DeviceSession : public device::WorkerHost,
                      public devicedesc::ProductConfigHooks,
                      public devicedesc::LayoutTargets,
                      public devicedesc::DeviceListTarget,
                      public devicedesc::FooterTextTarget {
public:
    DeviceSession(SessionWindow& window, base::SessionState& state, std::wstring configPath);
    ~DeviceSession() override; // stops the watcher and the worker before the store goes
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // The software key table is refreshed through this (the software key execution).
    void SetKeyTableRefresh(std::function<void()> refresh) { m_refreshKeyTable = std::move(refresh); }
    void SetUpdateTaskRunner(device::UpdateTaskRunner* runner) { m_worker->SetUpdateTaskRunner(runner); }
    // What plays the macros the software key execution queues (QueueMacro, any thread).
    void SetMacroPlayer(device::MacroPlayer* player);
    void QueueMacro(int macroId) { m_queues.PushPlay(macroId); }
    // The music and screen lighting that the worker starts and samples (outlives the session).
    void SetLiveLighting(lighting::LiveLighting* live);

    // Reads the product configuration (with the default model and the device watcher).
    void LoadProductConfiguration();
    // Starts the worker thread (16 ms).
    void StartWorker();
    void StopWorker();
    void QueueTask(int task) { m_queues.PushTask(task); }
    device::WorkerQueues& Queues() { return m_queues; }
    // The next lighting upload sends the mode itself, not only its parameters.
    void RequestLightingMode() { m_worker->RequestLightingMode(); }
    // Family A's custom colour slot, sent at once from the window's thread.
    void SelectCustomLighting(int mode, int slot);
    // Told (on the worker's thread) whenever the device pages are shown or hidden: a keyboard
    // was found or went.
    void SetConnectionListener(std::function<void(bool connected)> listener)
    {
        std::lock_guard lock(m_listenerLock);
        m_connectionListener = std::move(listener);
    }
    // The lighting page that answers the worker's questions about it (null: none yet).
    void SetLightingPage(const LightingPageState* page) { m_lighting = page; }
    std::deque<int> QueuedTasks() const { return m_queues.Tasks(); }

    // The model picked in the device list, loaded as start-up loads the default one: its
    // database, its layout and the session's device type. False (nothing done) when the product
    // configuration has no keyboard of that type.
    bool LoadModel(int deviceType);
    // Deletes the model's database, opens a fresh one and loads the first mode's layout again;
    // false (nothing done) when the product configuration lists no mode.
    bool ResetModelDatabase();

    const devicedesc::ProductConfig& Config() const { return m_config; }
    devicedesc::DeviceLayout Layout() const
    {
        std::lock_guard lock(m_layoutLock);
        return m_layout;
    }
    store::DataStore& Store() { return m_store; }

    // WorkerHost
    device::KeyIndexMap KeyPositions() override;
    unsigned PageFlags() override;
    void EnableMainWindow(bool enable) override;
    void CloseWaitDialog() override;
    void ReloadPage(int page) override;
    void RefreshKeyTable() override;
    void StartMusicAnalyser() override;
    void TasksDone() override;
    int CurrentLightMode() override;
    int CurrentLightConfigFunc() override;
    int CurrentLightOption() override;
    std::vector<device::KeyColour> PictureKeyColours() override;
    bool DirectKeyColours(std::vector<device::KeyColour>& colours) override;
    // The keys' colours as another program drives them (any thread); nothing: it stopped.
    void SetDirectColours(std::optional<std::vector<device::KeyColour>> colours);
    // DeviceStatusView
    void ResetAllDeviceStates() override;
    void SetDeviceState(int deviceType, int state) override;
    void CloseOwnPopups() override;
    void SetStatusText(int textNumber) override;
    void ApplyConnectionMode(int mode) override;
    void ShowDevicePages(bool show) override;
    // ProductConfigHooks
    void LoadDefaultModel(int deviceType) override;
    void RegisterDeviceNotifications() override;
    // LayoutTargets
    void SwitchModelDatabase(const std::wstring& modelName, int deviceType) override;
    void SetTabVisible(int tab, bool visible) override;
    void ShowFirmwareButton(bool visible) override;
    void SetLightSliderMaxima(int, int) override {}
    devicedesc::LayoutPicture* Picture(unsigned) override { return nullptr; }
    // DeviceListTarget
    void AddDevice(const std::wstring& name, int vendorId, int productId, int deviceType, bool connected) override;
    // FooterTextTarget
    void SetFooterText(int controlId, const std::wstring& text) override;

private:
    void LoadLayoutOf(int deviceType);

    SessionWindow& m_window;
    base::SessionState& m_state;
    std::wstring m_configPath;
    store::DataStore m_store;
    device::WorkerQueues m_queues;
    std::unique_ptr<device::DeviceWorker> m_worker;
    std::mutex m_directLock;  // guards m_direct, set from the lighting SDK server's thread
    std::optional<std::vector<device::KeyColour>> m_direct;
    device::MacroPlayer* m_player = nullptr;
    std::unique_ptr<platform::DeviceWatcher> m_watcher;
    devicedesc::ProductConfig m_config;
    mutable std::mutex m_layoutLock; // the layout, read by the worker
    devicedesc::DeviceLayout m_layout;
    std::function<void()> m_refreshKeyTable;
    std::mutex m_listenerLock; // the listener, called on the worker's thread
    std::function<void(bool)> m_connectionListener;
    lighting::LiveLighting* m_live = nullptr;
    std::atomic<const LightingPageState*> m_lighting{nullptr};
};

} // namespace keystead::shell
