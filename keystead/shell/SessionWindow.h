#pragma once
#include <functional>
#include <string>

namespace Lumo {
class CDeviceCtrl;
}

// What the device session shows in the main window. RunOnUiThread may be called from any
// thread; everything else only on the window's thread.
namespace keystead::shell {

class SessionWindow {
public:
    virtual ~SessionWindow() = default;
    virtual void RunOnUiThread(std::function<void()> work) = 0;

    virtual Lumo::CDeviceCtrl* DeviceList() = 0;
    virtual void SetStatusText(int textNumber) = 0;
    // The connection mode icon (0 cable, otherwise wireless).
    virtual void SetConnectionMode(int mode) = 0;
    // Connected: tab strip shown with a page of the model's family selected; otherwise the
    // home page alone.
    virtual void ShowDevicePages(bool show, int deviceType, int connectionMode) = 0;
    // A tab item (by index) shown or hidden as the model's layout enables its page.
    virtual void SetTabVisible(int index, bool visible) = 0;
    virtual void CloseOwnPopups() = 0;
    virtual void EnableMainWindow(bool enable) = 0;
    virtual void CloseWaitDialog() = 0;
    virtual void SetFooterText(int controlId, const std::wstring& text) = 0;
    virtual void ShowFirmwareButton(bool show) = 0;
    virtual void SetUpgradeStatus(bool firmware, int status) = 0;
    virtual void SetDownloadProgress(bool firmware, int percent) = 0;
    // A page's data changed in the store: the page at that index (base::PageIndex) reads it again.
    virtual void ReloadPage(int which) = 0;
};

} // namespace keystead::shell
