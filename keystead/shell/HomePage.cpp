#include "shell/HomePage.h"

#include "base/Language.h"
#include "lumo/CDeviceCtrl.h"
#include "lumo/MPanel.h"
#include "lumo/MText.h"

using keystead::base::GetLanguageText;

namespace keystead::shell {

namespace {
constexpr Lumo::ARGB kStatusColour = 0xFFFF0000;
constexpr Lumo::ARGB kFooterColour = 0xFF969696;
constexpr int kCopyrightText = 3;

Lumo::MText* MakeText(Lumo::MTabLayout& container, Lumo::UINT id)
{
    return static_cast<Lumo::MText*>(container.CreateControl(L"MText", id, Lumo::Rect(), L""));
}
} // namespace

void HomePage::Create(Lumo::MTabLayout& container, Lumo::Rect client)
{
    m_status = MakeText(container, kStatusText);
    m_status->SetTextColor(kStatusColour);
    m_status->SetFont(nullptr, 20, Lumo::FontStyleRegular);
    m_status->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER);
    m_devices = static_cast<Lumo::CDeviceCtrl*>(container.CreateControl(L"CDeviceCtrl", kDeviceList, Lumo::Rect()));
    m_devices->SetImage(L"img_device_state.png", 2);
    m_devices->SetFont(nullptr, 20, Lumo::FontStyleRegular);
    m_copyright = MakeText(container, kCopyright);
    m_copyright->SetTextColor(kFooterColour);
    m_copyright->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER);
    m_version = MakeText(container, kVersion);
    m_version->SetTextColor(kFooterColour);
    m_version->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    // Texts are set before positions; the status uses m_statusText, which is 60 unless
    // SetStatusText ran earlier.
    ApplyLanguage();
    Layout(client);
}

void HomePage::Layout(Lumo::Rect c)
{
    const int w = c.Width(), h = c.Height();
    // Centres a 460-wide column, but the controls are 472 wide and so reach 12 pixels further
    // right. For example, a width of 1000 gives x0 270 and a status at 270 to 742.
    const int x0 = (w - 460) / 2;
    m_status->SetRect(Lumo::Rect(x0, 280, x0 + 472, 318));
    m_devices->SetRect(Lumo::Rect(x0, 318, x0 + 472, 580));
    m_version->SetRect(Lumo::Rect(10, h - 40, 170, h - 5));
    m_copyright->SetRect(Lumo::Rect(w / 2 - 350, h - 40, w / 2 + 350, h - 5));
}

void HomePage::ApplyLanguage()
{
    m_status->SetTitle(GetLanguageText(m_statusText).c_str());
    // An empty override falls back to language text 3.
    m_copyright->SetTitle((m_copyrightText.empty() ? GetLanguageText(kCopyrightText) : m_copyrightText).c_str());
}

void HomePage::SetStatusText(int textNumber)
{
    m_statusText = textNumber;
    if (m_status)
        m_status->SetTitle(GetLanguageText(textNumber).c_str());
}

void HomePage::SetFooterText(int controlId, const std::wstring& text)
{
    // The version is set as given, without the language table. A call before Create is dropped,
    // because the control does not exist yet.
    if (controlId == int(kVersion) && m_version)
        m_version->SetTitle(text.c_str());
    if (controlId == int(kCopyright) && m_copyright) {
        m_copyrightText = text;
        ApplyLanguage();
    }
}

} // namespace keystead::shell
