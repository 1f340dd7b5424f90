#include "shell/HomePage.h"

#include "base/Language.h"
#include "lumo/CDeviceCtrl.h"
#include "lumo/MPanel.h"
#include "lumo/MText.h"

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
    status_ = MakeText(container, kStatusText);
    status_->SetTextColor(kStatusColour);
    status_->SetFont(nullptr, 20, Lumo::FontStyleRegular);
    status_->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER);
    devices_ = static_cast<Lumo::CDeviceCtrl*>(container.CreateControl(L"CDeviceCtrl", kDeviceList, Lumo::Rect()));
    devices_->SetImage(L"img_device_state.png", 2);
    devices_->SetFont(nullptr, 20, Lumo::FontStyleRegular);
    copyright_ = MakeText(container, kCopyright);
    copyright_->SetTextColor(kFooterColour);
    copyright_->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER);
    version_ = MakeText(container, kVersion);
    version_->SetTextColor(kFooterColour);
    version_->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    ApplyLanguage();
    Layout(client);
}

void HomePage::Layout(Lumo::Rect c)
{
    const int w = c.Width(), h = c.Height();
    const int x0 = (w - 460) / 2;
    status_->SetRect(Lumo::Rect(x0, 280, x0 + 472, 318));
    devices_->SetRect(Lumo::Rect(x0, 318, x0 + 472, 580));
    version_->SetRect(Lumo::Rect(10, h - 40, 170, h - 5));
    copyright_->SetRect(Lumo::Rect(w / 2 - 350, h - 40, w / 2 + 350, h - 5));
}

void HomePage::ApplyLanguage()
{
    status_->SetTitle(GetLanguageText(statusText_).c_str());
    copyright_->SetTitle((copyrightText_.empty() ? GetLanguageText(kCopyrightText) : copyrightText_).c_str());
}

void HomePage::SetStatusText(int textNumber)
{
    statusText_ = textNumber;
    if (status_)
        status_->SetTitle(GetLanguageText(textNumber).c_str());
}

void HomePage::SetFooterText(int controlId, const std::wstring& text)
{
    if (controlId == int(kVersion) && version_)
        version_->SetTitle(text.c_str());
    if (controlId == int(kCopyright) && copyright_) {
        copyrightText_ = text;
        ApplyLanguage();
    }
}

} // namespace keystead::shell
