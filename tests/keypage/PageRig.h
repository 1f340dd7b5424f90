#pragma once
// The key page in a window of the main window's size, on the whole key path of simulated devices:
// the store and a simulated keyboard behind the device worker, the simulated filter and virtual
// device behind the software key execution, and the scripted file chooser.
#include "KeyPageTestSupport.h"
#include "device/Bytes.h"
#include "device/StackRig.h"

#include "devicedesc/DeviceConfig.h"
#include "keys/KeyPage.h"
#include "keys/KeyPictureTargets.h"
#include "softkeys/Reports.h"
#include "lumo/DListBox.h"
#include "lumo/KeyFuncControl.h"
#include "lumo/KeyboardCtrl.h"
#include "lumo/MPanel.h"
#include "lumo/Manager.h"
#include "lumo/MenuWnd.h"
#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedVirtualHidDevice.h"
#include "platform/desktop/FileDialog.h"
#include "profiles/ListDoubles.h"
#include "base/Language.h"
#include "softkeys/HeadlessHost.h"
#include "softkeys/SoftKeyExecution.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <memory>
#include <mutex>

namespace keypagetest {

using keystead::keys::KeyPage;

// The main window as far as the page sees it: notifications of the page's controls and the key
// menu's message go to the page.
class PageWindow : public MDialog {
public:
    std::function<void(PageWindow&, Rect)> onInit;
    KeyPage* page = nullptr;

    void InitUI(Rect client) override
    {
        m_pm.SetPaintPause(0);
        if (onInit)
            onInit(*this, client);
    }
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override
    {
        if (page)
            page->OnControlMessage(id, code, wParam, lParam);
        return 0;
    }
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == KeyPage::kKeyMenuMessage && page) {
            page->OnKeyMenuCommand(int(lParam));
            return 0;
        }
        return MDialog::OnWindowMessage(message, wParam, lParam);
    }
};

class PageHost : public keystead::keys::KeyPageHost {
public:
    std::vector<RecordedPrompts::Shown> shown;
    int answer = 1;
    std::function<void()> onUpload;
    std::function<void(MDialog&)> driveModal;

    int ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style) override
    {
        shown.push_back({message, caption, style, false});
        return answer;
    }
    void ShowSystemMessage(const std::wstring& message, const std::wstring& caption) override
    {
        shown.push_back({message, caption, 0, true});
    }
    void QueueProfileUpload() override
    {
        if (onUpload)
            onUpload();
    }
    int RunModal(MDialog& dialog) override
    {
        if (driveModal)
            driveModal(dialog);
        return dialog.ShowModal();
    }
};

// Key data rows asked for on the monitor thread are kept for the test, which runs them on its own
// thread as the main window does; their profile switches go to the page.
struct PageSoftKeyHost : keystead::softkeys::SoftKeyHost {
    std::function<void(int)> switchProfile;
    std::mutex lock;
    std::vector<int> posted;

    void QueueMacro(int) override {}
    void SwitchProfile(int profileId) override { switchProfile(profileId); }
    void PostKeyData(int macroValue) override
    {
        std::lock_guard guard(lock);
        posted.push_back(macroValue);
    }
    std::vector<int> Posted()
    {
        std::lock_guard guard(lock);
        return posted;
    }
};

struct ExecutionSink : keystead::keys::KeyTableSink {
    keystead::softkeys::SoftKeyExecution* execution = nullptr;
    std::vector<int> refreshes; // the profile of each hand-over
    void RefreshKeyTable(int profile, const std::vector<keystead::store::KeyMacroData>&) override
    {
        refreshes.push_back(profile);
        execution->RefreshKeyTable();
    }
};

class PageRig {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    testenv::TempFolder dir;
    devtest::StackRig device{201};
    keystead::store::DataStore& store = device.store;
    platform::SimulatedFilterDevice* filter = nullptr;
    platform::SimulatedVirtualHidDevice* virtualDevice = nullptr;
    std::unique_ptr<keystead::softkeys::VHidev> vhid;
    std::unique_ptr<keystead::softkeys::FilterMonitor> monitor;
    PageSoftKeyHost softKeyHost;
    keystead::softkeys::HeadlessClipboard clipboard;
    keystead::softkeys::HeadlessShell shell;
    platform::ManualClock keyPauses; // the soft keys' pauses pass at once
    std::unique_ptr<keystead::softkeys::SoftKeyExecution> execution;
    ExecutionSink sink;
    std::unique_ptr<platform::ScriptedFileDialog> files;
    testdoubles::ItemList macroList;
    PageHost host;
    PageWindow window;
    std::unique_ptr<KeyPage> page;
    keystead::devicedesc::DeviceLayout layout;

    explicit PageRig(int language = 1033)
    {
        keystead::base::SetLanguageFolder(L"" KEYSTEAD_PROGRAM_DIR "/language/");
        keystead::base::SetCurrentLanguageId(language);
        Manager::SetSkinFolder(L"" KEYSTEAD_PROGRAM_DIR "/skins/theme1/");
        auto ownedFilter = std::make_unique<platform::SimulatedFilterDevice>();
        auto ownedDevice = std::make_unique<platform::SimulatedVirtualHidDevice>();
        filter = ownedFilter.get();
        virtualDevice = ownedDevice.get();
        vhid = std::make_unique<keystead::softkeys::VHidev>(std::move(ownedDevice));
        monitor = std::make_unique<keystead::softkeys::FilterMonitor>(std::move(ownedFilter));
        // The page, the soft keys and the worker share the session state, as in the program,
        // where no profile is current before the list loads.
        device.session.SetProfileId(0);
        execution = std::make_unique<keystead::softkeys::SoftKeyExecution>(*vhid, *monitor, store, device.session, softKeyHost, clipboard, shell,
                                                       keyPauses);
        sink.execution = execution.get();
        softKeyHost.switchProfile = [this](int profileId) { page->SwitchProfile(profileId); };
        files = std::make_unique<platform::ScriptedFileDialog>(dir / "answers", dir / "chooser.log");
        page = std::make_unique<KeyPage>(window, store, device.session, host, sink, *files, macroList);
        window.onInit = [this](PageWindow& w, Rect client) {
            auto* container = static_cast<MTabLayout*>(w.CreateControl(L"MTabLayout", 900, Rect(80, 50, client.right - 1, client.bottom - 1)));
            page->Create(*container, client);
        };
        // The upload of worker task 6, on the simulated keyboard, for the page's current profile.
        host.onUpload = [this] { device.Run(keystead::device::Task::UploadKeys); };
    }
    ~PageRig()
    {
        window.page = nullptr;
        window.DestroyWindow();
        PumpMessages();
        monitor->StopMonitor();
        Manager::SetSkinFolder(L"");
        keystead::base::SetLanguageFolder(L"");
        keystead::base::SetCurrentLanguageId(0);
    }

    // Start-up as the main window runs it: the key path, the window, the layout, the profile list.
    void Start()
    {
        ASSERT_TRUE(vhid->ReopenVirtualDevice());
        monitor->AddProxy(execution.get(), &keystead::softkeys::SoftKeyExecution::OnFilterKeyEvent);
        ASSERT_TRUE(monitor->OpenFilter());
        ASSERT_TRUE(window.Create(HWND{}, L"Keystead", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                  Rect(0, 0, kWidth, kHeight)));
        window.page = page.get();
        ASSERT_NE(page->KeyPicture(), nullptr);
        keystead::keys::KeyPictureTargets targets(page->KeyPicture());
        ASSERT_TRUE(keystead::devicedesc::LoadDeviceConfig(201, L"K2 Pro", L"" KEYSTEAD_PROGRAM_DIR "/layouts/k2pro_ansi.xml", layout,
                                     targets));
        page->LoadProfileList();
        page->ApplyKeyTable();
    }

    HWND Hwnd() const { return window.GetSafeHwnd(); }
    KeyboardCtrl& Picture() const { return *page->Picture(); }
    KeyFuncControl& Picker() const { return *page->Picker(); }
    DListBox& List() const { return *page->ProfileList(); }

    // A key of the picture, by its code, in window coordinates.
    Point KeyPoint(int code) const
    {
        for (KEY_INFO* k : Picture().GetKeyItems())
            if (int(k->keyValue) == code)
                return Centre(Picture().KeyWindowRect(*k));
        ADD_FAILURE() << "no key " << code;
        return Point();
    }
    void ClickKey(int code) { Press(Hwnd(), KeyPoint(code)); }
    void RightClickKey(int code) { Press(Hwnd(), KeyPoint(code), WM_RBUTTONDOWN, WM_RBUTTONUP); }
    // The picker entry of a function code, in window coordinates.
    Point PickerPoint(int code) const
    {
        for (int i = 0; i < Picker().GetItemCount(); ++i) {
            std::wstring text;
            int entryCode = 0;
            Rect r;
            if (Picker().GetItem(i, text, entryCode, r) && entryCode == code) {
                r.OffsetRect(Picker().GetRect().left, Picker().GetRect().top);
                return Centre(r);
            }
        }
        ADD_FAILURE() << "no picker entry " << code;
        return Point();
    }
    void Pick(int code) { Press(Hwnd(), PickerPoint(code)); }
    void ClickButton(UINT id) { Press(Hwnd(), Centre(window.GetControl(id)->GetRect())); }
    // Chooses a command of the key menu that a right click opened.
    void ChooseMenu(int command);

    // Key codes of the filter's key table now.
    std::set<uint16_t> HeldBack() const { return filter->HeldBackCodes(); }
    // A physical press and release; the virtual device's reports in between.
    std::vector<platform::InjectionReport> Type(int code)
    {
        virtualDevice->ClearReports();
        filter->PressPhysicalKey(uint16_t(code), true);
        EXPECT_TRUE(filter->WaitUntilHandled());
        filter->PressPhysicalKey(uint16_t(code), false);
        EXPECT_TRUE(filter->WaitUntilHandled());
        return virtualDevice->Reports();
    }
    keystead::store::KeyMacroData Stored(int code)
    {
        keystead::store::KeyMacroData row;
        if (!store.GetKeyAssignment(page->CurrentProfileId(), 0, code, row))
            row = keystead::store::KeyMacroData();
        return row;
    }
};

} // namespace keypagetest

namespace keypagetest {

inline void PageRig::ChooseMenu(int command)
{
    const HWND menu = page->KeyMenuWindow();
    ASSERT_TRUE(IsWindow(menu)) << "the key menu is open";
    const int commands[] = {KeyPage::kRestoreCommand, KeyPage::kMacroCommand, KeyPage::kShortcutCommand,
                            KeyPage::kLaunchCommand,  KeyPage::kWebCommand,   KeyPage::kTextCommand,
                            KeyPage::kProfileCommand, KeyPage::kDisableCommand};
    int row = 0;
    while (commands[row] != command)
        ++row;
    Press(menu, Point(50, MenuWnd::kPadding + row * MenuWnd::kItemHeight + MenuWnd::kItemHeight / 2));
    PumpMessages();
}

} // namespace keypagetest

namespace keypagetest {

// A row of the profile list, in window coordinates.
inline Point RowPoint(DListBox& list, int row) { return Centre(list.RowRect(row)); }

} // namespace keypagetest
