#include "shell/DeviceSession.h"

#include "device/DeviceLink.h"
#include "device/Uploads.h"
#include "lighting/LiveLighting.h"
#include "lumo/CDeviceCtrl.h"
#include "platform/hid/DeviceWatcher.h"
#include "base/AppPaths.h"
#include "shell/SessionWindow.h"

using keystead::devicedesc::DeviceEntry;
using keystead::devicedesc::FindKeyboardByType;
using keystead::devicedesc::LoadDeviceConfig;
using keystead::devicedesc::LoadProductConfig;
namespace PageFlag = keystead::devicedesc::PageFlag;
using keystead::devicedesc::ProductConfigTargets;

namespace keystead::shell {

namespace {
constexpr unsigned kFamilyPageFlags = PageFlag::KeyPage | PageFlag::MacroPage | PageFlag::LightPage | PageFlag::ThirdPicture;
} // namespace

DeviceSession::DeviceSession(SessionWindow& window, base::SessionState& state, std::wstring configPath)
    : window_(window), state_(state), configPath_(std::move(configPath)),
      worker_(std::make_unique<device::DeviceWorker>(queues_, device::GetDeviceLink(), store_, *this, state))
{
}

DeviceSession::~DeviceSession()
{
    if (watcher_)
        watcher_->Stop();
    StopWorker();
}

void DeviceSession::LoadProductConfiguration()
{
    ProductConfigTargets targets;
    targets.deviceList = this;
    targets.deviceTable = &device::GetDeviceLink();
    targets.footer = this;
    targets.hooks = this;
    LoadProductConfig(configPath_, config_, targets);
    worker_->SetModeList(config_.modes);
}

void DeviceSession::StartWorker() { worker_->Start(); }

void DeviceSession::SetMacroPlayer(device::MacroPlayer* player)
{
    player_ = player;
    worker_->SetMacroPlayer(player);
}

void DeviceSession::StopWorker()
{
    if (player_)
        player_->Stop(); // a long macro must not hold the worker's end back
    if (worker_)
        worker_->Stop();
}

bool DeviceSession::ResetModelDatabase()
{
    if (config_.modes.empty())
        return false;
    const int deviceType = config_.modes.front().deviceType;
    const DeviceEntry* model = FindKeyboardByType(config_.keyboards, deviceType);
    const std::wstring name = model ? model->name : std::wstring();
    store_.CloseDatabase();
    store_.DeleteDeviceDatabase(GetUserDataDir(), name);
    std::lock_guard lock(layoutLock_);
    LoadDeviceConfig(deviceType, config_.keyboards, layout_, *this);
    return true;
}

device::KeyIndexMap DeviceSession::KeyPositions()
{
    std::lock_guard lock(layoutLock_);
    return layout_.keyIndexMap;
}

unsigned DeviceSession::PageFlags()
{
    std::lock_guard lock(layoutLock_);
    return layout_.pageFlags;
}

void DeviceSession::EnableMainWindow(bool enable)
{
    window_.RunOnUiThread([this, enable] { window_.EnableMainWindow(enable); });
}

void DeviceSession::CloseWaitDialog()
{
    window_.RunOnUiThread([this] { window_.CloseWaitDialog(); });
}

void DeviceSession::ReloadPage(int page)
{
    window_.RunOnUiThread([this, page] { window_.ReloadPage(page); });
}

void DeviceSession::StartMusicAnalyser()
{
    if (live_)
        live_->StartAnalyser();
}

int DeviceSession::CurrentLightMode()
{
    const LightingPageState* page = lighting_;
    return page ? page->CurrentLightMode() : 0;
}

int DeviceSession::CurrentLightOption()
{
    const LightingPageState* page = lighting_;
    return page ? page->CurrentLightOption() : 0;
}

void DeviceSession::SelectCustomLighting(int mode, int slot)
{
    device::SelectCustomLighting(device::GetDeviceLink(), store_, mode, slot);
}

int DeviceSession::CurrentLightConfigFunc() { return live_ ? live_->EffectFunc() : 0; }

// Music and screen lighting: the keys sampled now, which the picture then shows as well.
std::vector<device::KeyColour> DeviceSession::PictureKeyColours()
{
    return live_ ? live_->SampleKeys() : std::vector<device::KeyColour>{};
}

void DeviceSession::RefreshKeyTable()
{
    if (refreshKeyTable_)
        refreshKeyTable_();
}

void DeviceSession::ResetAllDeviceStates()
{
    window_.RunOnUiThread([this] {
        if (auto* list = window_.DeviceList())
            list->ResetAllState();
    });
}

void DeviceSession::SetDeviceState(int deviceType, int state)
{
    window_.RunOnUiThread([this, deviceType, state] {
        if (auto* list = window_.DeviceList())
            list->SetDeviceState(deviceType, state);
    });
}

void DeviceSession::CloseOwnPopups()
{
    window_.RunOnUiThread([this] { window_.CloseOwnPopups(); });
}

void DeviceSession::SetStatusText(int textNumber)
{
    window_.RunOnUiThread([this, textNumber] { window_.SetStatusText(textNumber); });
}

void DeviceSession::ApplyConnectionMode(int mode)
{
    state_.SetConnectionMode(mode);
    window_.RunOnUiThread([this, mode] { window_.SetConnectionMode(mode); });
}

void DeviceSession::ShowDevicePages(bool show)
{
    const int deviceType = state_.DeviceType();
    const int mode = state_.ConnectionMode();
    // Keyboards of the 201 to 299 family have every page, whatever their layout says; the
    // worker's reload after the connection reads the flags next, so they change here.
    if (show && deviceType > 200 && deviceType < 300) {
        std::lock_guard lock(layoutLock_);
        layout_.pageFlags = kFamilyPageFlags;
    }
    window_.RunOnUiThread([this, show, deviceType, mode] { window_.ShowDevicePages(show, deviceType, mode); });
}

void DeviceSession::LoadDefaultModel(int deviceType)
{
    std::lock_guard lock(layoutLock_);
    LoadDeviceConfig(deviceType, config_.keyboards, layout_, *this);
}

bool DeviceSession::LoadModel(int deviceType)
{
    if (!FindKeyboardByType(config_.keyboards, deviceType))
        return false;
    LoadDefaultModel(deviceType);
    return true;
}

void DeviceSession::RegisterDeviceNotifications()
{
    watcher_ = device::GetDeviceLink().MakeWatcher();
    if (watcher_ && !watcher_->Start([this](platform::DeviceChange change, const std::string& identity) {
            worker_->OnDeviceChange(change, identity);
        }))
        watcher_.reset();
}

void DeviceSession::SwitchModelDatabase(const std::wstring& modelName, int deviceType)
{
    devicedesc::SwitchModelDatabase(store_, GetUserDataDir(), modelName, deviceType);
    state_.SetDeviceType(deviceType);
}

void DeviceSession::SetTabVisible(int tab, bool visible)
{
    window_.RunOnUiThread([this, tab, visible] { window_.SetTabVisible(tab, visible); });
}

void DeviceSession::ShowFirmwareButton(bool visible)
{
    window_.RunOnUiThread([this, visible] { window_.ShowFirmwareButton(visible); });
}

void DeviceSession::AddDevice(const std::wstring& name, int vendorId, int productId, int deviceType, bool connected)
{
    window_.RunOnUiThread([this, name, vendorId, productId, deviceType, connected] {
        if (auto* list = window_.DeviceList())
            list->AddDevice(name, vendorId, productId, deviceType, connected);
    });
}

void DeviceSession::SetFooterText(int controlId, const std::wstring& text)
{
    window_.RunOnUiThread([this, controlId, text] { window_.SetFooterText(controlId, text); });
}

} // namespace keystead::shell
