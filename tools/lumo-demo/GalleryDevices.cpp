/*
 * Builds one modal window that shows the device controls, each set up once in a state the program
 * uses, and can save a picture of it and close after a delay. RunDeviceGallery creates the dialog,
 * hands it the delay and output path, and runs it modally. InitUI places a title, a close button,
 * a page panel that holds most controls, and a status line below the page. OnInitDialog starts a
 * one-shot timer that opens the profile list's editor and, when a delay was given, the close timer
 * that writes the back buffer to the path before ending the dialog. OnMessage echoes notifications
 * into the status line so a control's codes can be read on screen.
 */
#include "GalleryDevices.h"

#include "lumo/BatteryCtrl.h"
#include "lumo/CDeviceCtrl.h"
#include "lumo/CRecordList.h"
#include "lumo/DListBox.h"
#include "lumo/KeyFuncControl.h"
#include "lumo/MButton.h"
#include "lumo/MDialog.h"
#include "lumo/MPanel.h"
#include "lumo/MRender.h"
#include "lumo/MText.h"
#include "lumo/Notifications.h"
#include "lumo/UpgradeButton.h"

#include <cstring>
#include <string>

namespace Demo {
namespace {
using namespace Lumo;

// Fixed ids for the controls the dialog looks up or reacts to by id; they stay below 100, where
// NextId starts, so generated ids never collide with them.
constexpr UINT kCloseId = 1;
constexpr UINT kStatusId = 2;
constexpr UINT kPageId = 3;
constexpr UINT kProfilesId = 20;
// The rename timer is always started and runs once; the close timer is started only when a delay
// was given.
constexpr UINT kCloseTimer = 1;
constexpr UINT kRenameTimer = 2;
// Window size passed to Create in RunDeviceGallery.
constexpr int kWidth = 1200, kHeight = 700;

class DeviceGalleryDialog : public MDialog {
public:
    // Delay in milliseconds before the picture is saved and the dialog closes; zero or less keeps
    // the window open until the close button is clicked.
    int closeAfterMs = 0;
    // Output path for the picture; left empty, the close timer ends the dialog without writing a
    // file.
    std::wstring shotPath;

    void InitUI(Rect c) override
    {
        m_pm.SetBackColor(0x130D09, 0x473F2A);
        Text(Rect(20, 8, c.right - 60, 40), L"Lumo device controls", 18, 0xFFE6EDF5)->SetFontStyle(FontStyleBold);
        // Created on the dialog rather than in the page, with the fixed kCloseId that OnMessage
        // watches for; the image is set only if creation returned a control.
        if (auto* close = static_cast<CImageButton*>(
                CreateControl(L"CImageButton", kCloseId, Rect(c.right - 40, 8, c.right - 10, 38), L"")))
            close->SetImage(L"main_sysbtn_close.png", 4);
        // The panel-only controls live in a page, as in the program.
        m_page = static_cast<MPanel*>(CreateControl(L"MTabLayout", kPageId, Rect(0, 46, c.right, c.bottom - 36)));

        // Headings go onto the dialog through Text, while Make puts controls into m_page.
        Heading(Rect(20, 56, 600, 78), L"Key function picker (\u201cA\u201d is the key's function)");
        // Colours, font and image are set first, then InitItemInfo fills the items; after that,
        // single items are changed by their numeric value.
        if (auto* picker = static_cast<KeyFuncControl*>(Make(L"KeyFuncControl", Rect(20, 84, 930, 324)))) {
            picker->SetTextColor(0xFFFFFFFF);
            picker->SetFontWidth(10);
            picker->SetImage(L"img_customkey.png", 4);
            picker->InitItemInfo();
            picker->SetItemDesc(242, L"Calculator");
            picker->SetItemCheckByItemData(4, 0, 0);
        }

        Heading(Rect(960, 56, 1180, 78), L"Device list");
        // Created on the dialog itself, not the page. Two devices are added, then the one added
        // with 101 gets state 1, so the two entries show different states.
        if (auto* devices = static_cast<CDeviceCtrl*>(
                CreateControl(L"CDeviceCtrl", NextId(), Rect(960, 84, 1180, 234)))) {
            devices->SetImage(L"img_device_state.png", 2);
            devices->SetFontWidth(16);
            devices->AddDevice(L"Keystead K2 Pro", 0x1209, 0x4B01, 201, true);
            devices->AddDevice(L"Keystead K1", 0x1209, 0x4B10, 101, true);
            devices->SetDeviceState(101, 1);
        }
        Heading(Rect(960, 250, 1180, 272), L"Battery");
        // Pairs passed to SetBatteryInfo; the last two share a level of 37 and differ only in the
        // second value, so they show what that value alone changes.
        const int levels[][2] = {{80, 0}, {37, 0}, {37, 1}};
        // Each gauge is 60 wide at a 72-pixel step: x runs 960 to 1020, 1032 to 1092 and 1104 to
        // 1164.
        for (int i = 0; i < 3; ++i) {
            auto* battery = static_cast<BatteryCtrl*>(
                CreateControl(L"BatteryCtrl", NextId(), Rect(960 + i * 72, 280, 1020 + i * 72, 300)));
            if (!battery)
                continue;
            battery->SetImage(L"icon/icon_battery_bkg.png", 1);
            battery->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png");
            battery->SetTextColor(0xFFFFFFFF);
            battery->SetBatteryInfo(levels[i][0], levels[i][1]);
        }

        Heading(Rect(20, 344, 280, 366), L"Profiles (renaming \u201cRacing\u201d)");
        // Made in the page with the fixed kProfilesId, so its notifications appear in the status
        // line as "control 20".
        if (auto* profiles = static_cast<DListBox*>(m_page->CreateControl(L"DListBox", kProfilesId,
                                                                          Rect(20, 372, 280, 596)))) {
            profiles->SetImage(L"icon//icon_circle.png", 2);
            profiles->SetEditImage(L"img_edit.png", 4);
            profiles->EnableShowEdit(1);
            for (const wchar_t* name : {L"Default", L"Office", L"Racing", L"Shooter", L"\u5DE5\u4F5C", L"Night"})
                profiles->AddString(name, 0, 0);
            // Index 2 is "Racing", the entry the rename timer opens for editing.
            profiles->SetCurSel(2);
            // Kept for OnTimer; stays null if creation failed, and OnTimer checks that.
            m_profiles = profiles;
        }
        Heading(Rect(310, 344, 760, 366), L"Macro events (delay column editable)");
        if (auto* events = static_cast<CRecordList*>(Make(L"CRecordList", Rect(310, 372, 760, 596)))) {
            // Each row becomes one list line from key text, action value, a 0 and the delay.
            const struct {
                const wchar_t* key;
                int action, delay;
            } rows[] = {{L"Left Ctrl", 2, 0}, {L"C", 2, 35}, {L"C", 3, 80}, {L"Left Ctrl", 3, 12}, {L"Enter", 2, 150}};
            for (const auto& r : rows)
                events->AddString(r.key, r.action, 0, r.delay);
            // Selects the second row, the first "C" entry.
            events->SetCurSel(1);
        }
        Heading(Rect(790, 344, 1180, 366), L"Upgrade and download buttons");
        // Two update buttons share one image; only the first gets upgrade status 1, so the two
        // looks sit one above the other.
        if (auto* upgrade = static_cast<UpgradeButton*>(Make(L"UpgradeButton", Rect(790, 372, 990, 410), L"Software update"))) {
            upgrade->SetImage(L"btn_apply.png", 4);
            upgrade->SetUpgradeStatus(1);
        }
        if (auto* plain = static_cast<UpgradeButton*>(Make(L"UpgradeButton", Rect(790, 424, 990, 462), L"Firmware update")))
            plain->SetImage(L"btn_apply.png", 4);
        if (auto* download = static_cast<DownloadButton*>(Make(L"DownloadButton", Rect(790, 476, 990, 514), L"Download"))) {
            download->SetImage(L"img_download.png", 2);
            download->SetDownloadProcess(40);
        }

        // Sits below the page with the fixed kStatusId, which OnMessage skips so the line never
        // reports on itself.
        m_status = static_cast<MText*>(CreateControl(L"MText", kStatusId, Rect(20, c.bottom - 30, c.right - 20, c.bottom - 8),
                                                     L"Notifications of the controls show here."));
        if (m_status)
            m_status->SetTextColor(0xFF9AA7B6);
    }

    int OnInitDialog() override
    {
        MDialog::OnInitDialog();
        SetMTimer(10);
        // Fires 200 ms after start and opens the profile editor once, so the picture shows it
        // open.
        SetTimer(kRenameTimer, 200);
        if (closeAfterMs > 0)
            SetTimer(kCloseTimer, UINT(closeAfterMs));
        return 1;
    }

    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override
    {
        // A click on the close button ends the dialog the same way the close timer does.
        if (id == kCloseId && code == MN_CLICK) {
            DoOK();
            return 0;
        }
        // Key-downs and the status line's own messages are skipped; anything else is written out,
        // e.g. a profile-list notification reads "control 20: code <code> (<wParam>, <lParam>)".
        if (m_status && id != kStatusId && code != MN_KEYDOWN)
            m_status->SetTitle((L"control " + std::to_wstring(id) + L": code " + std::to_wstring(code) + L" (" +
                                std::to_wstring(int(wParam)) + L", " + std::to_wstring(lParam) + L")")
                                   .c_str());
        return 0;
    }

    void OnTimer(UINT id) override
    {
        if (id == kRenameTimer) {
            // Killed on its first tick, so the editor is opened only once.
            KillTimer(kRenameTimer);
            if (m_profiles)
                m_profiles->ShowEdit(); // the selected profile opens for renaming
            return;
        }
        if (id != kCloseTimer)
            return;
        // With no back buffer or no path, nothing is written and the dialog still closes.
        if (const Canvas* picture = m_pm.GetBackBuffer(); picture && !shotPath.empty())
            MRender::SaveBitmapToFile(*picture, shotPath);
        DoOK();
    }

private:
    // Hands out ids from 100 upward, one per call, for controls without a fixed id.
    UINT NextId() { return m_nextId++; }
    // Returns null when the page was not created, so callers check the result.
    MControl* Make(const wchar_t* className, Rect rect, const wchar_t* title = nullptr)
    {
        return m_page ? m_page->CreateControl(className, NextId(), rect, title) : nullptr;
    }
    MText* Text(Rect rect, const wchar_t* text, int size, ARGB color)
    {
        auto* label = static_cast<MText*>(CreateControl(L"MText", NextId(), rect, text));
        if (label) {
            label->SetFontWidth(size);
            label->SetTextColor(color);
        }
        return label;
    }
    void Heading(Rect rect, const wchar_t* text)
    {
        if (auto* h = Text(rect, text, 14, 0xFF29B6D9))
            h->SetFontStyle(FontStyleBold);
    }

    UINT m_nextId = 100;
    // The page panel that holds most controls; set in InitUI and used by Make.
    MPanel* m_page = nullptr;
    DListBox* m_profiles = nullptr;
    MText* m_status = nullptr;
};

} // namespace

// Returns 1 when the window cannot be created or ShowModal returns anything but IDOK, otherwise 0.
int RunDeviceGallery(int closeAfterMs, const char* shotPath)
{
    DeviceGalleryDialog dialog;
    dialog.closeAfterMs = closeAfterMs;
    // The narrow path is widened byte by byte, one wide character per byte.
    if (shotPath)
        dialog.shotPath = std::wstring(shotPath, shotPath + std::strlen(shotPath));
    if (!dialog.Create(HWND{}, L"Lumo device controls", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                       Rect(0, 0, kWidth, kHeight)))
        return 1;
    dialog.CenterWindow();
    return dialog.ShowModal(SW_SHOWNORMAL) == IDOK ? 0 : 1;
}

} // namespace Demo
