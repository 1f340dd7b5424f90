#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program's icon in the desktop's notification area: a StatusNotifierItem on the session
// bus, with its menu served over the dbusmenu interface. Everything on the bus runs on a thread
// of the icon's own; the handlers are called there, so the owner posts them to its window.
namespace platform {

struct TrayIconPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // width × height, 0xAARRGGBB, row by row
};

struct TrayMenuItem {
    int command = 0;
    std::string label;
};

struct TrayIconHandlers {
    std::function<void()> activate;                 // left click or double click
    std::function<void(int x, int y)> contextMenu;  // a host that shows no menu of its own asks for one at (x, y)
    std::function<void(int command)> menuCommand;   // an item of the icon's menu was chosen
};

class TrayIcon {
public:
    explicit TrayIcon(TrayIconHandlers handlers);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon. id names the item (the device name), tooltip is its tip, iconName a theme
    // icon and pixels the same picture for hosts that cannot find it. False when there is no
    // session bus or no notification area (no StatusNotifierWatcher); the icon is then not shown.
    bool Show(const std::string& id, const std::string& tooltip, const std::string& iconName, TrayIconPixels pixels,
              std::vector<TrayMenuItem> menu);
    // New menu texts (a language change); nothing when not shown.
    void SetMenu(std::vector<TrayMenuItem> menu);
    // Takes the icon away; nothing when not shown.
    void Remove();
    bool IsShown() const;

    class Service; // the bus side, one per shown icon

private:
    TrayIconHandlers m_handlers;
    std::unique_ptr<Service> m_service;
};

} // namespace platform
