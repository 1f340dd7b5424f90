#pragma once
#include "base/Page.h"

namespace Lumo {
class CDeviceCtrl;
class MText;
} // namespace Lumo

// The home page: the connection status, the list of keyboard models and the two footer lines.
namespace keystead::shell {

class HomePage : public base::Page {
public:
    static constexpr Lumo::UINT kStatusText = 55;
    static constexpr Lumo::UINT kDeviceList = 56;
    static constexpr Lumo::UINT kCopyright = 57;
    static constexpr Lumo::UINT kVersion = 58;

    void Create(Lumo::MTabLayout& container, Lumo::Rect client) override;
    void Layout(Lumo::Rect client) override;
    // The device list's own notification is the window's business (it switches pages).
    bool OnControlMessage(Lumo::UINT, Lumo::UINT, Lumo::UINT, Lumo::LPARAM) override { return false; }
    void ApplyLanguage() override;
    void OnSelected() override {}

    // Language text number of the connection status (60 connected, 61 not).
    void SetStatusText(int textNumber);
    int StatusTextNumber() const { return m_statusText; }
    // The copyright line (57; empty keeps the language's own) or the version line (58).
    void SetFooterText(int controlId, const std::wstring& text);
    Lumo::CDeviceCtrl* DeviceList() const { return m_devices; }

private:
    Lumo::MText* m_status = nullptr;
    Lumo::CDeviceCtrl* m_devices = nullptr;
    Lumo::MText* m_copyright = nullptr;
    Lumo::MText* m_version = nullptr;
    int m_statusText = 60;
    std::wstring m_copyrightText; // from the product configuration
};

} // namespace keystead::shell
