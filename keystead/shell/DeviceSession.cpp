/*
 * Connects the keyboard worker, the product configuration loaders and the main window. Worker
 * callbacks that change visible controls are posted to the window's thread through
 * SessionWindow::RunOnUiThread. The data that other threads read or set each sit behind their own
 * mutex: the layout, the direct colours and the connection listener. The session passes itself as
 * the worker's host and as the device list, footer and hook target of the configuration loader, so
 * most methods are called back from those. The destructor detaches live lighting, stops the
 * watcher and then the worker.
 */
#include "shell/DeviceSession.h"

#include "device/DeviceLink.h"
#include "device/Uploads.h"
#include "lighting/LiveLighting.h"
#include "lumo/CDeviceCtrl.h"
#include "platform/hid/DeviceWatcher.h"
#include "base/AppPaths.h"
#include "shell/PickedModel.h"
#include "shell/SessionWindow.h"
#include "shell/UiLog.h"

using keystead::base::GetUserDataDir;

using keystead::devicedesc::DeviceEntry;
using keystead::devicedesc::FindKeyboardByType;
using keystead::devicedesc::LoadDeviceConfig;
using keystead::devicedesc::LoadProductConfig;
namespace PageFlag = keystead::devicedesc::PageFlag;
using keystead::devicedesc::ProductConfigTargets;

namespace keystead::shell {

namespace {
// Forced onto keyboard types 201 to 299 when ShowDevicePages shows the pages.
constexpr unsigned kFamilyPageFlags = PageFlag::KeyPage | PageFlag::MacroPage | PageFlag::LightPage | PageFlag::ThirdPicture;
} // namespace

// m_queues and m_store are declared before m_worker, so they already exist when the worker is
// built from them.
DeviceSession::DeviceSession(SessionWindow& window, base::SessionState& state, std::wstring configPath)
    : m_window(window), m_state(state), m_configPath(std::move(configPath)),
      m_worker(std::make_unique<device::DeviceWorker>(m_queues, device::GetDeviceLink(), m_store, *this, state))
{
}

DeviceSession::~DeviceSession()
{
    // Live lighting outlives the session, so its listener is removed first; otherwise it could
    // still call Wake on a worker that is being destroyed.
    SetLiveLighting(nullptr);
    if (m_watcher)
        m_watcher->Stop();
    StopWorker();
}

void DeviceSession::SetLiveLighting(lighting::LiveLighting* live)
{
    // The previous live lighting is detached before the new pointer is stored, so at most one of
    // them calls back into this session.
    if (m_live)
        m_live->SetViewListener(nullptr);
    m_live = live;
    // Music or screen colours coming into view end the worker's wait for work.
    if (m_live)
        m_live->SetViewListener([this] { m_worker->Wake(); });
}

void DeviceSession::LoadProductConfiguration()
{
    ProductConfigTargets targets;
    targets.deviceList = this;
    targets.deviceTable = &device::GetDeviceLink();
    targets.footer = this;
    targets.hooks = this;
    // This object is passed as the list, footer and hook target, so loading may call back into it.
    // The worker gets the mode list only afterwards.
    LoadProductConfig(m_configPath, m_config, targets);
    m_worker->SetModeList(m_config.modes);
}

void DeviceSession::StartWorker() { m_worker->Start(); }

void DeviceSession::SetMacroPlayer(device::MacroPlayer* player)
{
    m_player = player;
    m_worker->SetMacroPlayer(player);
}

void DeviceSession::StopWorker()
{
    if (m_player)
        m_player->Stop(); // a long macro must not hold the worker's end back
    if (m_worker)
        m_worker->Stop();
}

bool DeviceSession::ResetModelDatabase()
{
    // Returns before anything is closed or deleted when there is no mode.
    if (m_config.modes.empty())
        return false;
    // The model whose pages are shown loses its database, not another one that was picked
    // before; the first model of the list is loaded afterwards.
    const int deviceType = m_config.modes.front().deviceType;
    // The type picked in the session state is tried first, then the first mode's type. For
    // example, if picked type 205 is not listed and the first mode is 101, the database of model
    // 101 is deleted.
    const DeviceEntry* model = FindKeyboardByType(m_config.keyboards, m_state.DeviceType());
    if (!model)
        model = FindKeyboardByType(m_config.keyboards, deviceType);
    const std::wstring name = model ? model->name : std::wstring();
    // The database is closed before its model's database is deleted. The layout is then reloaded
    // under the layout lock because the worker reads it.
    m_store.CloseDatabase();
    m_store.DeleteDeviceDatabase(GetUserDataDir(), name);
    std::lock_guard lock(m_layoutLock);
    LoadDeviceConfig(deviceType, m_config.keyboards, m_layout, *this);
    return true;
}

device::KeyIndexMap DeviceSession::KeyPositions()
{
    std::lock_guard lock(m_layoutLock);
    // Returns a copy made under the lock, so the worker never sees a layout that is only half
    // reloaded.
    return m_layout.keyIndexMap;
}

unsigned DeviceSession::PageFlags()
{
    std::lock_guard lock(m_layoutLock);
    return m_layout.pageFlags;
}

void DeviceSession::EnableMainWindow(bool enable)
{
    // Runs later on the window's thread; only copies of the arguments are captured.
    m_window.RunOnUiThread([this, enable] { m_window.EnableMainWindow(enable); });
}

void DeviceSession::CloseWaitDialog()
{
    m_window.RunOnUiThread([this] { m_window.CloseWaitDialog(); });
}

void DeviceSession::ReloadPage(int page)
{
    m_window.RunOnUiThread([this, page] { m_window.ReloadPage(page); });
}

void DeviceSession::StartMusicAnalyser()
{
    if (m_live)
        m_live->StartAnalyser();
}

// After what the tasks handed to the window's thread (page reloads, the window enabled again):
// the window takes input on pages that stay as they are. Scripts and tests wait for this line.
void DeviceSession::TasksDone()
{
    m_window.RunOnUiThread([this] {
        // Checked when the post runs on the window's thread. If a task was queued meanwhile,
        // "ready" waits for a later TasksDone.
        if (m_queues.Tasks().empty()) // nothing queued meanwhile
            LogUi("ready");
    });
}

int DeviceSession::CurrentLightMode()
{
    // m_lighting is atomic. It is loaded once, so the null check and the call use the same page;
    // with no page the answer is 0.
    const LightingPageState* page = m_lighting;
    return page ? page->CurrentLightMode() : 0;
}

int DeviceSession::CurrentLightOption()
{
    const LightingPageState* page = m_lighting;
    return page ? page->CurrentLightOption() : 0;
}

void DeviceSession::SelectCustomLighting(int mode, int slot)
{
    device::SelectCustomLighting(device::GetDeviceLink(), m_store, mode, slot);
}

int DeviceSession::CurrentLightConfigFunc() { return m_live ? m_live->EffectFunc() : 0; }

// Music and screen lighting: the keys sampled now, which the picture then shows as well.
std::vector<device::KeyColour> DeviceSession::PictureKeyColours()
{
    return m_live ? m_live->SampleKeys() : std::vector<device::KeyColour>{};
}

bool DeviceSession::DirectKeyColours(std::vector<device::KeyColour>& colours)
{
    std::lock_guard lock(m_directLock);
    if (!m_direct)
        return false;
    // Copied under the lock; when false is returned, colours is left untouched.
    colours = *m_direct;
    return true;
}

void DeviceSession::SetDirectColours(std::optional<std::vector<device::KeyColour>> colours)
{
    {
        std::lock_guard lock(m_directLock);
        // An empty optional ends the direct driving, and DirectKeyColours returns false from then
        // on.
        m_direct = std::move(colours);
    }
    // A worker waiting for work streams the new colours at once.
    if (m_worker)
        m_worker->Wake();
}

void DeviceSession::RefreshKeyTable()
{
    // Does nothing until SetKeyTableRefresh has supplied a function.
    if (m_refreshKeyTable)
        m_refreshKeyTable();
}

void DeviceSession::ResetAllDeviceStates()
{
    m_window.RunOnUiThread([this] {
        if (auto* list = m_window.DeviceList())
            list->ResetAllState();
    });
}

void DeviceSession::SetDeviceState(int deviceType, int state)
{
    m_window.RunOnUiThread([this, deviceType, state] {
        if (auto* list = m_window.DeviceList())
            list->SetDeviceState(deviceType, state);
    });
}

void DeviceSession::CloseOwnPopups()
{
    m_window.RunOnUiThread([this] { m_window.CloseOwnPopups(); });
}

void DeviceSession::SetStatusText(int textNumber)
{
    m_window.RunOnUiThread([this, textNumber] { m_window.SetStatusText(textNumber); });
}

void DeviceSession::ApplyConnectionMode(int mode)
{
    m_state.SetConnectionMode(mode);
    m_window.RunOnUiThread([this, mode] { m_window.SetConnectionMode(mode); });
}

void DeviceSession::ShowDevicePages(bool show)
{
    const int deviceType = m_state.DeviceType();
    const int mode = m_state.ConnectionMode();
    // Keyboards of the 201 to 299 family have every page, whatever their layout says; the
    // worker's reload after the connection reads the flags next, so they change here.
    if (show && deviceType > 200 && deviceType < 300) {
        std::lock_guard lock(m_layoutLock);
        m_layout.pageFlags = kFamilyPageFlags;
    }
    m_window.RunOnUiThread([this, show, deviceType, mode] { m_window.ShowDevicePages(show, deviceType, mode); });
    // The listener is called while its lock is held, so SetConnectionListener waits for a running
    // call to finish.
    std::lock_guard lock(m_listenerLock);
    if (m_connectionListener)
        m_connectionListener(show);
}

// At start: the model picked last, when the product configuration still lists it.
void DeviceSession::LoadDefaultModel(int deviceType)
{
    const int start = StartDeviceType(m_config.keyboards, deviceType);
    LoadLayoutOf(start);
    LogUi("model " + std::to_string(start));
}

bool DeviceSession::LoadModel(int deviceType)
{
    // An unlisted type is refused before the layout lock is taken or anything is loaded.
    if (!FindKeyboardByType(m_config.keyboards, deviceType))
        return false;
    LoadLayoutOf(deviceType);
    return true;
}

void DeviceSession::LoadLayoutOf(int deviceType)
{
    std::lock_guard lock(m_layoutLock);
    LoadDeviceConfig(deviceType, m_config.keyboards, m_layout, *this);
}

void DeviceSession::RegisterDeviceNotifications()
{
    m_watcher = device::GetDeviceLink().MakeWatcher();
    // A null watcher, or one that fails to start, leaves the session without device notifications.
    if (m_watcher && !m_watcher->Start([this](platform::DeviceChange change, const std::string& identity) {
            m_worker->OnDeviceChange(change, identity);
        }))
        m_watcher.reset();
}

void DeviceSession::SwitchModelDatabase(const std::wstring& modelName, int deviceType)
{
    devicedesc::SwitchModelDatabase(m_store, GetUserDataDir(), modelName, deviceType);
    // Stored after the database has switched; the worker reads the type from the session state.
    m_state.SetDeviceType(deviceType);
}

void DeviceSession::SetTabVisible(int tab, bool visible)
{
    m_window.RunOnUiThread([this, tab, visible] { m_window.SetTabVisible(tab, visible); });
}

void DeviceSession::ShowFirmwareButton(bool visible)
{
    m_window.RunOnUiThread([this, visible] { m_window.ShowFirmwareButton(visible); });
}

void DeviceSession::AddDevice(const std::wstring& name, int vendorId, int productId, int deviceType, bool connected)
{
    m_window.RunOnUiThread([this, name, vendorId, productId, deviceType, connected] {
        if (auto* list = m_window.DeviceList())
            list->AddDevice(name, vendorId, productId, deviceType, connected);
    });
}

void DeviceSession::SetFooterText(int controlId, const std::wstring& text)
{
    m_window.RunOnUiThread([this, controlId, text] { m_window.SetFooterText(controlId, text); });
}

} // namespace keystead::shell
