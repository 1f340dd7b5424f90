#include "shell/KeyboardDlg.h"

#include "lighting/LiveLighting.h"

#include "lumo/BatteryCtrl.h"
#include "lumo/CArea.h"
#include "lumo/MButton.h"
#include "lumo/MPanel.h"
#include "lumo/MPicture.h"
#include "lumo/MTabCtrl.h"
#include "lumo/MText.h"
#include "lumo/Notifications.h"
#include "device/SimulatedDevice.h"
#include "device/Worker.h"
#include "lumo/CDeviceCtrl.h"
#include "lumo/MessageLoop.h"
#include "shell/DeviceSession.h"
#include "shell/UpdateSession.h"
#include "shell/ControlLocator.h"
#include "shell/HomePage.h"
#include "shell/InstanceMessages.h"
#include "shell/OwnPopups.h"
#include "shell/PickedModel.h"
#include "shell/Prompts.h"
#include "shell/UiLog.h"
#include "lumo/Canvas.h"
#include "lumo/Image.h"
#include "lumo/Manager.h"
#include "platform/text/TextCodec.h"
#include "platform/process/Shell.h"
#include "platform/desktop/TrayIcon.h"
#include "base/Language.h"
#include "shell/Settings.h"
#include "shell/ShellIds.h"

#include <algorithm>
#include <cstdio>

using keystead::base::GetCurrentLanguageId;
using keystead::base::GetLanguageText;

namespace keystead::shell {

using Lumo::Rect;
using Lumo::UINT;

namespace {

constexpr Lumo::DWORD kAreaColour = 0x555028;
constexpr int kAreaTransparency = 70;
constexpr int kFrameTransparency = 50;
constexpr Lumo::ARGB kTabTextColour = 0xFFADADAD;
constexpr int kTabSize = 80;
// The settings item sits at the strip's bottom, apart from the pages of the keyboard.
constexpr int kSettingsTabIndex = 4;
constexpr int kSettingsPinTop = 106;
constexpr int kSettingsPinBottom = 36;
constexpr wchar_t kProductTitle[] = L"Talvoren M802-RGB PT GAMING KEYBOARD";

// One tab item: its id, title text, tab icon and the page icon shown beside the page title.
struct TabItem {
    UINT id;
    int titleText;
    const wchar_t* tabIcon;
    const wchar_t* pageIcon;
};
constexpr TabItem kTabItems[KeyboardDlg::kPageCount] = {
    {Ids::TabHome, 50, L"icon/tab_home.png", L""},
    {Ids::TabKeys, 51, L"icon/tab_customkey.png", L"icon/icon_keyboard.png"},
    {Ids::TabMacros, 52, L"icon/tab_macro.png", L"icon/icon_macro.png"},
    {Ids::TabLighting, 53, L"icon/tab_light.png", L"icon/icon_lightmode.png"},
    {Ids::TabSettings, 56, L"icon/tab_config.png", L"icon/icon_config.png"},
};

constexpr int kExitModeExit = 2;
constexpr UINT kSimulatedNote = 43;
constexpr int kSimulatedText = 62;
constexpr UINT kRunQueuedWork = Lumo::WM_USER + 900;
constexpr UINT kDriverMissing = Lumo::WM_USER + 901;
constexpr UINT kFinishExit = Lumo::WM_USER + 902;
constexpr int kMostExitWaits = 100; // a dialog that never closes does not keep the program
constexpr int kAnimationTickMs = 10;
constexpr int kExitModeHide = 1;
constexpr int kTrayExit = 100;
constexpr int kTrayCloseOptions = 200;
constexpr size_t kTrayTipLength = 127;

int CloseTooltipText() { return ReadRegistryInt(L"exit_mode") == kExitModeExit ? 172 : 171; }

} // namespace

KeyboardDlg::KeyboardDlg() : m_wait(std::make_unique<WaitIndicator>())
{
    m_pages[0] = std::make_unique<HomePage>();
}

KeyboardDlg::~KeyboardDlg()
{
    if (m_updates)
        m_updates->StopTransfers(); // a worker waiting for an answer goes on
    if (m_session)
        m_session->StopWorker(); // the worker stops before what its tasks use goes
    m_updates.reset();
    m_session.reset();
    if (m_tray)
        m_tray->Remove();
}

void KeyboardDlg::SetPage(int index, std::unique_ptr<base::Page> page)
{
    if (index > 0 && index < kPageCount && page)
        m_pages[size_t(index)] = std::move(page);
}

HomePage& KeyboardDlg::Home() { return static_cast<HomePage&>(*m_pages[0]); }

void KeyboardDlg::InitUI(Rect client)
{
    CreateShellControls(client);
    CreateTabStrip(client);
    for (int i = 0; i < kPageCount; ++i)
        if (m_pages[size_t(i)] && m_containers[size_t(i)])
            m_pages[size_t(i)]->Create(*m_containers[size_t(i)], client);
    UISize(client);
}

void KeyboardDlg::CreateShellControls(Rect client)
{
    auto* background = static_cast<Lumo::MPicture*>(CreateArea(L"MPicture", Ids::Background, client));
    background->SetImage(L"main_bkg.png", 1);
    background->SetShowMode(Lumo::SHOW_MODE_STRETCH, 0);
    for (UINT id = Ids::FrameLeft; id < Ids::FrameLeft + 4; ++id)
        static_cast<Lumo::CArea*>(CreateArea(L"CArea", id, Rect()))
            ->SetTransparent(kFrameTransparency, kFrameTransparency, kAreaColour);
    static_cast<Lumo::CArea*>(CreateArea(L"CArea", Ids::Panel, Rect(), nullptr, 0))
        ->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    auto* caption = static_cast<Lumo::MPicture*>(CreateArea(L"MPicture", Ids::Caption, Rect()));
    caption->SetImage(L"pic_caption.png", 1);
    caption->SetShowMode(Lumo::SHOW_MODE_STRETCH, 0);
    static_cast<Lumo::MPicture*>(CreateControl(L"MPicture", Ids::Logo, Rect(20, 10, 180, 40)))
        ->SetImage(L"logo/logo.png", 1);
    m_productTitle = static_cast<Lumo::MText*>(CreateControl(L"MText", Ids::ProductTitle, Rect(), kProductTitle));
    m_productTitle->SetFont(nullptr, 18, Lumo::FontStyleRegular);
    m_productTitle->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER);
    auto makeButton = [this](UINT id, const wchar_t* image) {
        auto* button = static_cast<Lumo::CImageButton*>(CreateControl(L"CImageButton", id, Rect(), L""));
        button->SetImage(image, 4);
        return button;
    };
    // The gauge is made with its pictures, but stays hidden: the keyboard never reports a level,
    // and a level nobody measured would be a wrong reading.
    auto* battery = static_cast<Lumo::BatteryCtrl*>(
        CreateControl(L"BatteryCtrl", Ids::Battery, Rect(kWidth - 260, 25, kWidth - 205, 45), nullptr, 0));
    battery->SetImage(L"icon/icon_battery_bkg.png", 1);
    battery->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png");
    m_modeIcon = static_cast<Lumo::MPicture*>(CreateControl(L"MPicture", Ids::ModeIcon, Rect(), nullptr, 0));
    m_modeIcon->SetImage(L"icon/mode_usb.png", 1);
    if (device::SimulationFromEnvironment()) {
        m_simulatedNote = static_cast<Lumo::MText*>(CreateControl(L"MText", kSimulatedNote, Rect(), L""));
        m_simulatedNote->SetTextColor(0xFFFFC040);
        m_simulatedNote->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    }
    m_close = makeButton(Ids::Close, L"main_sysbtn_close.png");
    m_minimise = makeButton(Ids::Minimise, L"main_sysbtn_min.png");
    m_website = makeButton(Ids::Website, L"main_sysbtn_website.png");
    ApplyShellTexts();
}

void KeyboardDlg::CreateTabStrip(Rect client)
{
    m_tabBackground = static_cast<Lumo::CArea*>(CreateControl(L"CArea", Ids::TabBackground, Rect(), nullptr, 0));
    m_tabBackground->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    m_tabs = static_cast<Lumo::MTabCtrl*>(CreateControl(L"MTabCtrl", Ids::TabStrip, Rect(), nullptr, 0));
    m_tabs->SetTabType(Lumo::TAB_VERTICAL);
    m_tabs->SetTextColors(kTabTextColour, 0xFFFFFFFF, 0xFFFFFFFF);
    m_tabs->SetItemWidth(kTabSize, kTabSize, 0);
    m_tabs->SetItemHeight(kTabSize, kTabSize, 0);
    m_tabs->SetTabCtrlHeight(kTabSize); // the item height of a vertical strip, with or without pictures
    for (int i = 0; i < kPageCount; ++i) {
        const UINT containerId = Ids::HomeContainer + UINT(i);
        auto* container = static_cast<Lumo::MTabLayout*>(CreateControl(L"MTabLayout", containerId,
            Rect(80, 50, client.right - 1, client.bottom - 1), nullptr, i == 0 ? 1 : 0));
        m_containers[size_t(i)] = container;
        const TabItem& item = kTabItems[i];
        m_tabs->InsertItem(item.id, GetLanguageText(item.titleText).c_str(), item.tabIcon, container);
    }
    CreatePageHeading(); // before the first selection, which sets it
    m_tabs->PinItemToBottom(kSettingsTabIndex, kSettingsPinTop, kSettingsPinBottom);
    m_tabs->SetSelectItem(0);
    m_state.SetCurrentTab(0);
}

// Made after the page containers, so the heading is drawn over a page's own panels (the
// settings page's panel reaches up to the caption) instead of being dimmed by them.
void KeyboardDlg::CreatePageHeading()
{
    m_pageIcon = static_cast<Lumo::MPicture*>(CreateControl(L"MPicture", Ids::PageIcon, Rect(90, 62, 122, 94)));
    m_pageTitle = static_cast<Lumo::MText*>(CreateControl(L"MText", Ids::PageTitle, Rect(130, 60, 500, 96), L""));
    m_pageTitle->SetFont(nullptr, 22, Lumo::FontStyleRegular);
    m_pageTitle->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
}

void KeyboardDlg::ApplyShellTexts()
{
    m_close->SetTooltip(GetLanguageText(CloseTooltipText()).c_str());
    m_minimise->SetTooltip(GetLanguageText(2).c_str());
    m_website->SetTooltip(GetLanguageText(5).c_str());
    if (m_simulatedNote)
        m_simulatedNote->SetTitle(GetLanguageText(kSimulatedText).c_str());
    if (m_tray)
        m_tray->SetMenu(TrayMenu());
}

void KeyboardDlg::UISize(Rect c)
{
    if (!m_tabs)
        return; // sized before InitUI made the controls
    const int w = c.Width(), h = c.Height();
    if (auto* control = GetControl(Ids::Background))
        control->SetRect(Rect(0, 0, w, h));
    const Rect frames[4] = {Rect(0, 0, 1, h), Rect(0, 0, w, 1), Rect(w - 1, 0, w, h), Rect(0, h - 1, w, h)};
    for (UINT i = 0; i < 4; ++i)
        if (auto* control = GetControl(Ids::FrameLeft + i))
            control->SetRect(frames[i]);
    if (auto* control = GetControl(Ids::Caption))
        control->SetRect(Rect(1, 1, w - 1, 50));
    if (auto* control = GetControl(Ids::Panel))
        control->SetRect(Rect(80, 50, w - 1, h - 1));
    m_productTitle->SetRect(Rect(w / 2 - 210, 10, w / 2 + 210, 40));
    m_close->SetRect(Rect(w - 50, 20, w - 20, 50));
    m_minimise->SetRect(Rect(w - 100, 20, w - 70, 50));
    m_website->SetRect(Rect(w - 150, 20, w - 120, 50));
    m_modeIcon->SetRect(Rect(w - 200, 20, w - 170, 50));
    if (m_simulatedNote)
        m_simulatedNote->SetRect(Rect(190, 10, w / 2 - 220, 40)); // beside the logo
    m_tabBackground->SetRect(Rect(1, 50, 76, h - 1));
    m_tabs->SetRect(Rect(1, 60, 79, h - 10));
    m_tabs->RefreshItems();
    for (auto* container : m_containers)
        if (container)
            container->SetRect(Rect(80, 50, w - 1, h - 1));
    for (auto& page : m_pages)
        if (page)
            page->Layout(c);
}

int KeyboardDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    EnableWndDrag(1);
    // In this order: software key execution, sound capture, tray, product configuration with
    // the default model and the device watcher, animation tick, worker, first tasks.
    if (m_softKeys.start && !m_softKeys.start()) {
        PostMessageW(kDriverMissing); // the prompt needs the running loop
        return 1;
    }
    m_audio->Start();
    AddTrayIcon();
    m_session = std::make_unique<DeviceSession>(*this, m_state, m_configPath);
    m_session->SetKeyTableRefresh(m_softKeys.refreshKeyTable);
    if (m_softKeys.attachSession)
        m_softKeys.attachSession(*m_session);
    m_session->SetLiveLighting(m_live);
    m_session->LoadProductConfiguration();
    m_updates = std::make_unique<UpdateSession>(*m_session, *this, m_configPath, [this] { RunExitRoutine(); },
        [this](int caption, int message, bool twoButtons) { return AskUser(caption, message, twoButtons); });
    m_session->SetUpdateTaskRunner(m_updates.get());
    SetMTimer(kAnimationTickMs);
    m_session->StartWorker();
    m_session->QueueTask(device::Task::SoftwareCheck);
    m_session->QueueTask(device::Task::FirstDetection);
    return 1;
}

int KeyboardDlg::OnMessage(UINT id, UINT code, UINT wParam, Lumo::LPARAM lParam)
{
    if (id == Ids::TabStrip && code == Lumo::MN_CLICK) {
        OnTabSelected(int(wParam));
        return 1;
    }
    if (id == Ids::Close && code == Lumo::MN_CLICK) {
        OnCloseButton();
        return 1;
    }
    if (id == Ids::Website && code == Lumo::MN_CLICK) {
        OpenWebsite();
        return 1;
    }
    if (id == Ids::Minimise && code == Lumo::MN_CLICK) {
        OnMinimize();
        return 1;
    }
    if (id == HomePage::kDeviceList && code == Lumo::MN_LBUTTONDOWN) {
        OnDeviceListPressed();
        return 1;
    }
    for (auto& page : m_pages)
        if (page && page->OnControlMessage(id, code, wParam, lParam))
            return 1;
    return 0;
}

Lumo::LRESULT KeyboardDlg::OnWindowMessage(UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam)
{
    if (PassInputToOpenPrompt(*this, message, wParam, lParam))
        return 0;
    switch (message) {
    case InstanceMessages::kExitRequest:
        if (lParam == InstanceMessages::kExitCode)
            RunExitRoutine();
        return 0;
    case InstanceMessages::kRaiseWindow:
        Raise();
        return 0;
    case InstanceMessages::kApplyLanguage:
        ApplyLanguage();
        return 0;
    case InstanceMessages::kLocate:
        LogLocation(UINT(wParam), static_cast<long long>(lParam));
        return 0;
    case InstanceMessages::kRunKeyData:
        if (m_softKeys.runKeyData && !m_exiting)
            m_softKeys.runKeyData(static_cast<long long>(lParam));
        return 0;
    case kFinishExit:
        FinishExit();
        return 0;
    case kRunQueuedWork:
        RunQueuedWork();
        return 0;
    case kDriverMissing:
        ShowDriverError(this);
        RunExitRoutine();
        return 0;
    case Lumo::WM_CLOSE:
        if (!m_exiting) {
            OnCloseButton(); // a close from the desktop follows the close button's rules
            return 0;
        }
        break;
    case Lumo::WM_SIZE:
        OnMinimisedOrRestored(wParam == Lumo::SIZE_MINIMIZED);
        break;
    default:
        break;
    }
    for (auto& page : m_pages)
        if (page && page->OnPageMessage(message, wParam, lParam))
            return 0;
    return MDialog::OnWindowMessage(message, wParam, lParam);
}

int KeyboardDlg::OnPaint()
{
    const int result = MDialog::OnPaint();
    if (!m_painted) {
        m_painted = true;
        LogUi("frame");
    }
    return result;
}

// The control of an open prompt first, then of the page shown, then the window's own.
void KeyboardDlg::LogLocation(UINT id, long long item)
{
    const auto modal = Lumo::ModalWindows();
    if (!modal.empty() && modal.back() != GetSafeHwnd())
        if (auto* prompt = dynamic_cast<Lumo::MDialog*>(Lumo::MWindow::FromHandle(modal.back())))
            if (Lumo::MControl* control = prompt->GetControl(id)) {
                LogUi(LocateLine(*this, *prompt, control, id, item));
                return;
            }
    const int tab = m_state.CurrentTab();
    Lumo::MControl* control = nullptr;
    if (tab >= 0 && tab < kPageCount && m_containers[size_t(tab)])
        control = m_containers[size_t(tab)]->GetControl(id);
    LogUi(LocateLine(*this, *this, control ? control : GetControl(id), id, item));
}

void KeyboardDlg::RunExitRoutine()
{
    if (m_exiting)
        return;
    m_exiting = true;
    LogUi("exit");
    CloseOwnPopups(); // a question still open counts as declined
    if (m_updates)
        m_updates->StopTransfers(); // also a question the worker waits for that is not shown yet
    if (m_session)
        m_session->StopWorker(); // no task may reach the keyboard or the key table after this
    if (m_live)
        m_live->Stop(); // nor a loudness report, nor colours for the window that goes now
    if (m_softKeys.release)
        m_softKeys.release();
    if (m_tray)
        m_tray->Remove();
    m_exitCode = 0;
    FinishExit();
}

void KeyboardDlg::FinishExit()
{
    // Dialogs opened over the window end first (their closes are queued ahead of this), so the
    // code that opened them returns to a window whose controls still exist.
    const auto modal = Lumo::ModalWindows();
    const bool dialogsOpen = std::any_of(modal.begin(), modal.end(), [this](Lumo::HWND h) { return h != GetSafeHwnd(); });
    if (dialogsOpen && ++m_exitWaits < kMostExitWaits) {
        PostMessageW(kFinishExit);
        return;
    }
    DestroyWindow();
}

void KeyboardDlg::Raise()
{
    ShowWindow(Lumo::SW_SHOWNORMAL);
    BringToTop();
    m_state.SetWindowShown(true);
    ShowLiveLighting();
    if (!GetPaintManager().GetMTimerID())
        SetMTimer(kAnimationTickMs);
    LogUi("shown");
}

void KeyboardDlg::OnCloseButton()
{
    int mode = ReadRegistryInt(L"exit_mode");
    if (mode == 0) {
        ShowCloseBehaviourDialog(this);
        if (m_exiting)
            return; // the program ended while the question was open: the controls are gone
        mode = ReadRegistryInt(L"exit_mode");
    }
    if (mode == kExitModeHide)
        HideToTray();
    else
        RunExitRoutine();
}

// A minimised window is as unseen as one hidden in the tray: nothing animates or renders for it.
void KeyboardDlg::OnMinimisedOrRestored(bool minimised)
{
    if (m_exiting || !IsWindowVisible() || minimised == !m_state.WindowShown())
        return;
    m_state.SetWindowShown(!minimised);
    ShowLiveLighting();
    if (minimised)
        GetPaintManager().KillMTimer();
    else if (!GetPaintManager().GetMTimerID())
        SetMTimer(kAnimationTickMs);
}

void KeyboardDlg::HideToTray()
{
    if (m_tray && m_tray->IsShown()) {
        ShowWindow(Lumo::SW_HIDE);
        GetPaintManager().KillMTimer(); // nothing animates unseen
        m_state.SetWindowShown(false);
        ShowLiveLighting();
        LogUi("hidden");
    } else {
        OnMinimize(); // without a notification area the window must stay reachable
        LogUi("minimised");
    }
}

void KeyboardDlg::AddTrayIcon()
{
    platform::TrayIconHandlers handlers;
    handlers.activate = [this] { RunOnUiThread([this] { Raise(); }); };
    handlers.menuCommand = [this](int command) { RunOnUiThread([this, command] { OnTrayCommand(command); }); };
    m_tray = std::make_unique<platform::TrayIcon>(std::move(handlers));
    platform::TrayIconPixels pixels;
    if (auto image = Lumo::Image::LoadFromFile(Lumo::Manager::GetSkinFolder() + L"icon/icon_keyboard.png")) {
        const Lumo::Canvas& frame = image->Frame();
        pixels.width = image->Width();
        pixels.height = image->Height();
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.argb.push_back(frame.GetPixel(x, y));
    }
    const std::wstring name = Lumo::Manager::GetDeviceName();
    // The tip holds 127 characters; cut before encoding, so no character is cut in half.
    const bool shown = m_tray->Show(platform::ToUtf8(name), platform::ToUtf8(name.substr(0, kTrayTipLength)),
        "input-keyboard", std::move(pixels), TrayMenu());
    LogUi(shown ? "tray shown" : "tray missing");
}

std::vector<platform::TrayMenuItem> KeyboardDlg::TrayMenu()
{
    return {{kTrayCloseOptions, platform::ToUtf8(GetLanguageText(10))}, {kTrayExit, platform::ToUtf8(GetLanguageText(11))}};
}

void KeyboardDlg::OnTrayCommand(int command)
{
    if (command == kTrayExit)
        RunExitRoutine();
    else if (command == kTrayCloseOptions)
        AskCloseBehaviour();
}

void KeyboardDlg::AskCloseBehaviour()
{
    CloseOwnPopups();
    ShowCloseBehaviourDialog(this);
    if (!m_exiting) // the exit routine may have run while the question was open
        ApplyShellTexts();
}

void KeyboardDlg::OpenWebsite()
{
    if (m_session && !m_session->Config().software.websiteUrl.empty())
        platform::GetSystemShell().Open(m_session->Config().software.websiteUrl);
}

void KeyboardDlg::ShowWaitDialog()
{
    if (!m_quietUploads)
        m_wait->Show(this);
}

int KeyboardDlg::LastFirmwareVersion() const { return m_updates ? m_updates->LastFirmwareVersion() : -1; }

void KeyboardDlg::UploadProfile()
{
    if (!m_session)
        return;
    m_session->QueueTask(device::Task::UploadKeys);
    ShowWaitDialog();
}

// Another model picked is loaded here as start-up loads the default one (database, layout, soft
// keys) and every page reads it; the worker's task 4 then detects its keyboard.
void KeyboardDlg::OnDeviceListPressed()
{
    const int type = Home().DeviceList()->GetCurDeviceType();
    if (type != 0 && m_session && type != m_state.DeviceType() && m_session->LoadModel(type)) {
        if (m_softKeys.loadModel)
            m_softKeys.loadModel(type);
        for (int page = 0; page < kPageCount; ++page)
            ReloadPage(page);
        RememberPickedModel(type);
        LogUi("model " + std::to_string(type));
        m_session->QueueTask(device::Task::OtherModelPicked);
    }
    ShowTabStrip(true);
    SelectTab(1);
}

// Music and screen lighting render and capture at full rate only while someone can see them.
void KeyboardDlg::ShowLiveLighting()
{
    if (m_live)
        m_live->SetPageShown(m_state.WindowShown() && m_state.CurrentTab() == device::kLightingTabIndex);
}

void KeyboardDlg::SelectTab(int index) { m_tabs->SetSelectItem(index); }

void KeyboardDlg::OnTabSelected(int index)
{
    m_state.SetCurrentTab(index);
    ShowLiveLighting();
    const UINT itemId = m_tabs->GetItemID(index);
    const TabItem* item = nullptr;
    int page = 0;
    for (int i = 0; i < kPageCount; ++i)
        if (kTabItems[i].id == itemId) {
            item = &kTabItems[i];
            page = i;
        }
    if (!item)
        return;
    if (itemId == Ids::TabHome) {
        ShowTabStrip(false);
        m_pageTitle->SetTitle(L"");
        m_pageIcon->SetImage(L"", 1);
    } else {
        m_pageTitle->SetTitle(GetLanguageText(item->titleText).c_str());
        m_pageIcon->SetImage(item->pageIcon, 1);
    }
    // The lighting page's keyboard picture takes the top of the page, where the heading stands.
    const bool headed = itemId != Ids::TabLighting;
    m_pageTitle->SetVisible(headed ? 1 : 0);
    m_pageIcon->SetVisible(headed ? 1 : 0);
    if (m_pages[size_t(page)])
        m_pages[size_t(page)]->OnSelected();
    LogUi("tab " + std::to_string(index), m_pageTitle->GetTitle());
}

void KeyboardDlg::ShowTabStrip(bool show)
{
    m_tabs->SetVisible(show ? 1 : 0);
    m_tabBackground->SetVisible(show ? 1 : 0);
    if (auto* panel = GetControl(Ids::Panel))
        panel->SetVisible(show ? 1 : 0);
}

bool KeyboardDlg::TabStripShown() const { return m_tabs && m_tabs->IsVisible(); }

void KeyboardDlg::ApplyLanguage()
{
    ApplyShellTexts();
    for (int i = 0; i < kPageCount; ++i)
        m_tabs->SetItemText(i, GetLanguageText(kTabItems[i].titleText).c_str());
    if (const UINT itemId = m_tabs->GetItemID(m_state.CurrentTab()); itemId != Ids::TabHome)
        for (const TabItem& item : kTabItems)
            if (item.id == itemId)
                m_pageTitle->SetTitle(GetLanguageText(item.titleText).c_str());
    for (auto& page : m_pages)
        if (page)
            page->ApplyLanguage();
    LogUi("language " + std::to_string(GetCurrentLanguageId()), m_tabs->GetItemInfo(1)->title);
}

int KeyboardDlg::AskUser(int captionText, int messageText, bool twoButtons)
{
    return ShowMessageBoxTexts(messageText, this, captionText, twoButtons ? 4 : 0);
}

// The software key execution keeps a store of its own, which the key and macro pages share: it
// opens the model's database again as well, and every page reads it afresh.
void KeyboardDlg::ReloadModel(int deviceType)
{
    if (m_softKeys.loadModel)
        m_softKeys.loadModel(deviceType);
    for (int page = 0; page < kPageCount; ++page)
        ReloadPage(page);
}

bool KeyboardDlg::RestoreKeyboardDefaults()
{
    if (!m_session || !m_session->ResetModelDatabase())
        return false;
    RememberPickedModel(0); // the next start loads the default model, as a first start does
    if (m_softKeys.refreshKeyTable)
        m_softKeys.refreshKeyTable();
    // Nothing may go on working in the deleted file: what it got would be gone at the next start.
    ReloadModel(m_state.DeviceType());
    m_session->QueueTask(device::Task::FactoryReset);
    ShowWaitDialog();
    return true;
}

bool KeyboardDlg::SetSdkServer(bool on)
{
    return m_sdkServer.set && m_sdkServer.set(on);
}

bool KeyboardDlg::SdkServerOn() const
{
    return m_sdkServer.on && m_sdkServer.on();
}

void KeyboardDlg::SetSdkServerHooks(SdkServerHooks hooks)
{
    m_sdkServer = std::move(hooks);
    if (SettingsPage* settings = Settings())
        settings->ShowSdkServerOn(SdkServerOn());
}

void KeyboardDlg::QueueTask(int task)
{
    if (m_session)
        m_session->QueueTask(task);
}

void KeyboardDlg::RunOnUiThread(std::function<void()> work)
{
    {
        std::lock_guard lock(m_workLock);
        m_work.push_back(std::move(work));
    }
    Lumo::PostMessageW(GetSafeHwnd(), kRunQueuedWork, 0, 0);
}

void KeyboardDlg::RunQueuedWork()
{
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_workLock);
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
}

Lumo::CDeviceCtrl* KeyboardDlg::DeviceList() { return Home().DeviceList(); }

void KeyboardDlg::SetStatusText(int textNumber)
{
    Home().SetStatusText(textNumber);
    LogUi("status " + std::to_string(textNumber), GetLanguageText(textNumber));
}

void KeyboardDlg::SetConnectionMode(int mode)
{
    // -1: no interface of the model shown answers (another model is plugged in); a wireless
    // icon would be a wrong reading.
    if (mode < 0) {
        m_modeIcon->SetVisible(0);
        return;
    }
    m_modeIcon->SetImage(mode == 0 ? L"icon/mode_usb.png" : mode == 1 ? L"icon/mode_24g.png" : L"icon/mode_bt.png", 1);
    m_modeIcon->SetVisible(1);
}

void KeyboardDlg::ShowDevicePages(bool show, int deviceType, int connectionMode)
{
    if (!show) {
        SelectTab(0); // hides the strip and empties the page title and icon
        m_modeIcon->SetVisible(0);
        return;
    }
    ShowTabStrip(true);
    if (deviceType < 300)
        for (int index = 1; index < kPageCount; ++index)
            m_tabs->SetItemVisible(index, 1);
    if (deviceType <= 200) {
        SelectTab(1);
    } else if (deviceType < 300) {
        SelectTab(connectionMode == 1 || connectionMode == 2 ? 0 : 1);
        if (auto* settings = Settings())
            settings->ShowRestoreDefaults(true);
    }
}

void KeyboardDlg::SetTabVisible(int index, bool visible)
{
    if (index > 0 && index < kPageCount) // the home item always stays
        m_tabs->SetItemVisible(index, visible ? 1 : 0);
}

void KeyboardDlg::CloseOwnPopups() { shell::CloseOwnPopups(GetSafeHwnd()); }

void KeyboardDlg::EnableMainWindow(bool enable) { EnableWindow(enable ? 1 : 0); }

void KeyboardDlg::CloseWaitDialog() { m_wait->End(); }

void KeyboardDlg::SetFooterText(int controlId, const std::wstring& text) { Home().SetFooterText(controlId, text); }

SettingsPage* KeyboardDlg::Settings() const { return dynamic_cast<SettingsPage*>(m_pages[4].get()); }

void KeyboardDlg::ShowFirmwareButton(bool show)
{
    if (auto* settings = Settings())
        settings->ShowFirmwareButton(show);
}

void KeyboardDlg::SetUpgradeStatus(bool firmware, int status)
{
    LogUi(std::string("upgrade ") + (firmware ? "firmware " : "software ") + std::to_string(status));
    auto* settings = Settings();
    if (settings && firmware)
        settings->SetFirmwareUpdateAvailable(status != 0);
    else if (settings)
        settings->SetSoftwareUpdateAvailable(status != 0);
}

void KeyboardDlg::SetDownloadProgress(bool firmware, int percent)
{
    if (auto* settings = Settings())
        settings->SetDownloadProgress(firmware, percent);
}

void KeyboardDlg::ReloadPage(int which)
{
    if (which >= 0 && which < kPageCount && m_pages[size_t(which)])
        m_pages[size_t(which)]->Reload();
}

void KeyboardDlg::EnablePageTabs(bool enabled)
{
    if (m_tabs)
        m_tabs->SetEnabled(enabled ? 1 : 0);
}

} // namespace keystead::shell
