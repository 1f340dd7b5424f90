#include "shell/KeyboardDlg.h"

#include "lumo/CArea.h"
#include "lumo/MButton.h"
#include "lumo/MPanel.h"
#include "lumo/MPicture.h"
#include "lumo/MTabCtrl.h"
#include "lumo/MText.h"
#include "lumo/Notifications.h"
#include "shell/HomePage.h"
#include "shell/InstanceMessages.h"
#include "base/Language.h"
#include "shell/Settings.h"
#include "shell/ShellIds.h"

namespace keystead::shell {

using Lumo::Rect;
using Lumo::UINT;

namespace {

constexpr Lumo::DWORD kAreaColour = 0x555028;
constexpr int kAreaTransparency = 70;
constexpr int kFrameTransparency = 50;
constexpr Lumo::ARGB kTabTextColour = 0xFFADADAD;
constexpr int kTabSize = 80;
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

int CloseTooltipText() { return ReadRegistryInt(L"exit_mode") == kExitModeExit ? 172 : 171; }

} // namespace

KeyboardDlg::KeyboardDlg()
{
    pages_[0] = std::make_unique<HomePage>();
}

KeyboardDlg::~KeyboardDlg() = default;

void KeyboardDlg::SetPage(int index, std::unique_ptr<base::Page> page)
{
    if (index > 0 && index < kPageCount && page)
        pages_[size_t(index)] = std::move(page);
}

HomePage& KeyboardDlg::Home() { return static_cast<HomePage&>(*pages_[0]); }

void KeyboardDlg::InitUI(Rect client)
{
    CreateShellControls(client);
    CreateTabStrip(client);
    for (int i = 0; i < kPageCount; ++i)
        if (pages_[size_t(i)] && containers_[size_t(i)])
            pages_[size_t(i)]->Create(*containers_[size_t(i)], client);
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
    pageIcon_ = static_cast<Lumo::MPicture*>(CreateControl(L"MPicture", Ids::PageIcon, Rect(90, 62, 122, 94)));
    productTitle_ = static_cast<Lumo::MText*>(CreateControl(L"MText", Ids::ProductTitle, Rect(), kProductTitle));
    productTitle_->SetFont(nullptr, 18, Lumo::FontStyleRegular);
    productTitle_->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER);
    pageTitle_ = static_cast<Lumo::MText*>(CreateControl(L"MText", Ids::PageTitle, Rect(130, 60, 500, 96), L""));
    pageTitle_->SetFont(nullptr, 22, Lumo::FontStyleRegular);
    pageTitle_->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    auto makeButton = [this](UINT id, const wchar_t* image) {
        auto* button = static_cast<Lumo::CImageButton*>(CreateControl(L"CImageButton", id, Rect(), L""));
        button->SetImage(image, 4);
        return button;
    };
    close_ = makeButton(Ids::Close, L"main_sysbtn_close.png");
    minimise_ = makeButton(Ids::Minimise, L"main_sysbtn_min.png");
    website_ = makeButton(Ids::Website, L"main_sysbtn_website.png");
    ApplyShellTexts();
}

void KeyboardDlg::CreateTabStrip(Rect client)
{
    tabBackground_ = static_cast<Lumo::CArea*>(CreateControl(L"CArea", Ids::TabBackground, Rect(), nullptr, 0));
    tabBackground_->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    tabs_ = static_cast<Lumo::MTabCtrl*>(CreateControl(L"MTabCtrl", Ids::TabStrip, Rect(), nullptr, 0));
    tabs_->SetTabType(Lumo::TAB_VERTICAL);
    tabs_->SetTextColors(kTabTextColour, 0xFFFFFFFF, 0xFFFFFFFF);
    tabs_->SetItemWidth(kTabSize, kTabSize, 0);
    tabs_->SetItemHeight(kTabSize, kTabSize, 0);
    for (int i = 0; i < kPageCount; ++i) {
        const UINT containerId = Ids::HomeContainer + UINT(i);
        auto* container = static_cast<Lumo::MTabLayout*>(CreateControl(L"MTabLayout", containerId,
            Rect(80, 50, client.right - 1, client.bottom - 1), nullptr, i == 0 ? 1 : 0));
        containers_[size_t(i)] = container;
        const TabItem& item = kTabItems[i];
        tabs_->InsertItem(item.id, GetLanguageText(item.titleText).c_str(), item.tabIcon, container);
    }
    tabs_->SetSelectItem(0);
    currentTab_ = 0;
}

void KeyboardDlg::ApplyShellTexts()
{
    close_->SetTooltip(GetLanguageText(CloseTooltipText()).c_str());
    minimise_->SetTooltip(GetLanguageText(2).c_str());
    website_->SetTooltip(GetLanguageText(5).c_str());
}

void KeyboardDlg::UISize(Rect c)
{
    if (!tabs_)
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
    productTitle_->SetRect(Rect(w / 2 - 210, 10, w / 2 + 210, 40));
    close_->SetRect(Rect(w - 50, 20, w - 20, 50));
    minimise_->SetRect(Rect(w - 100, 20, w - 70, 50));
    website_->SetRect(Rect(w - 150, 20, w - 120, 50));
    tabBackground_->SetRect(Rect(1, 50, 76, h - 1));
    tabs_->SetRect(Rect(1, 60, 79, h - 10));
    for (auto* container : containers_)
        if (container)
            container->SetRect(Rect(80, 50, w - 1, h - 1));
    for (auto& page : pages_)
        if (page)
            page->Layout(c);
}

int KeyboardDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    EnableWndDrag(1);
    return 1;
}

int KeyboardDlg::OnMessage(UINT id, UINT code, UINT wParam, Lumo::LPARAM lParam)
{
    if (id == Ids::TabStrip && code == Lumo::MN_CLICK) {
        OnTabSelected(int(wParam));
        return 1;
    }
    if (id == Ids::Minimise && code == Lumo::MN_CLICK) {
        OnMinimize();
        return 1;
    }
    for (auto& page : pages_)
        if (page && page->OnControlMessage(id, code, wParam, lParam))
            return 1;
    return 0;
}

Lumo::LRESULT KeyboardDlg::OnWindowMessage(UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam)
{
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
    default:
        break;
    }
    for (auto& page : pages_)
        if (page && page->OnPageMessage(message, wParam, lParam))
            return 0;
    return MDialog::OnWindowMessage(message, wParam, lParam);
}

void KeyboardDlg::RunExitRoutine()
{
    if (exiting_)
        return;
    exiting_ = true;
    if (exitRelease_)
        exitRelease_();
    exitCode_ = 0;
    DestroyWindow();
}

void KeyboardDlg::Raise()
{
    ShowWindow(Lumo::SW_SHOWNORMAL);
    BringToTop();
}

void KeyboardDlg::SelectTab(int index) { tabs_->SetSelectItem(index); }

void KeyboardDlg::OnTabSelected(int index)
{
    currentTab_ = index;
    const UINT itemId = tabs_->GetItemID(index);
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
        pageTitle_->SetTitle(L"");
        pageIcon_->SetImage(L"", 1);
    } else {
        pageTitle_->SetTitle(GetLanguageText(item->titleText).c_str());
        pageIcon_->SetImage(item->pageIcon, 1);
    }
    if (pages_[size_t(page)])
        pages_[size_t(page)]->OnSelected();
}

void KeyboardDlg::ShowTabStrip(bool show)
{
    tabs_->SetVisible(show ? 1 : 0);
    tabBackground_->SetVisible(show ? 1 : 0);
    if (auto* panel = GetControl(Ids::Panel))
        panel->SetVisible(show ? 1 : 0);
}

bool KeyboardDlg::TabStripShown() const { return tabs_ && tabs_->IsVisible(); }

void KeyboardDlg::ApplyLanguage()
{
    ApplyShellTexts();
    for (int i = 0; i < kPageCount; ++i)
        tabs_->SetItemText(i, GetLanguageText(kTabItems[i].titleText).c_str());
    if (const UINT itemId = tabs_->GetItemID(currentTab_); itemId != Ids::TabHome)
        for (const TabItem& item : kTabItems)
            if (item.id == itemId)
                pageTitle_->SetTitle(GetLanguageText(item.titleText).c_str());
    for (auto& page : pages_)
        if (page)
            page->ApplyLanguage();
}

int KeyboardDlg::AskUser(int, int, bool) { return 2; }

bool KeyboardDlg::RestoreKeyboardDefaults() { return false; }

void KeyboardDlg::QueueTask(int) {}

} // namespace keystead::shell
