#pragma once
#include "base/Page.h"
#include "lumo/MDialog.h"
#include "shell/SettingsPage.h"

#include <array>
#include <functional>
#include <memory>

namespace Lumo {
class MTabCtrl;
class MTabLayout;
class MText;
class MPicture;
class CImageButton;
class CArea;
} // namespace Lumo

// The program's main window: caption strip with its buttons, the vertical tab strip and one
// page container per tab. Each page is its own class (base::Page); the window only creates,
// lays out and switches them and hands control notifications to the page they belong to.
namespace keystead::shell {

class HomePage;

class KeyboardDlg : public Lumo::MDialog, public SettingsHost {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    static constexpr int kPageCount = 5; // home, keys, macros, lighting, settings

    KeyboardDlg();
    ~KeyboardDlg() override;

    // Hands over a page object before the window is created (index as in kPageCount's order).
    void SetPage(int index, std::unique_ptr<base::Page> page);

    void InitUI(Lumo::Rect client) override;
    void UISize(Lumo::Rect client) override;
    int OnInitDialog() override;
    int OnMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    Lumo::LRESULT OnWindowMessage(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam) override;

    // What the exit routine releases before the window goes (the software key execution).
    void SetExitRoutine(std::function<void()> release) { exitRelease_ = std::move(release); }
    // The exit routine: releases everything and ends the modal loop with exit code 0.
    void RunExitRoutine();
    // 0 after the exit routine; 1 when the window went any other way.
    int ExitCode() const { return exitCode_; }
    // Shows, restores and raises the window (a second start, the tray).
    void Raise();

    // Every text of the window and of its pages again from the current language file.
    void ApplyLanguage();

    // SettingsHost
    void ApplyLanguageEverywhere() override { ApplyLanguage(); }
    int AskUser(int captionText, int messageText, bool twoButtons) override;
    bool RestoreKeyboardDefaults() override;
    void QueueTask(int task) override;
    // Selects a tab by its index in the strip (notifies like a click).
    void SelectTab(int index);
    int CurrentTabIndex() const { return currentTab_; }
    // Shows or hides the tab strip with its background.
    void ShowTabStrip(bool show);
    bool TabStripShown() const;
    HomePage& Home();

    Lumo::MTabCtrl* TabStrip() const { return tabs_; }
    Lumo::MText* PageTitle() const { return pageTitle_; }

private:
    void OnTabSelected(int index);
    void CreateShellControls(Lumo::Rect client);
    void CreateTabStrip(Lumo::Rect client);
    void ApplyShellTexts();

    std::array<std::unique_ptr<base::Page>, kPageCount> pages_;
    std::array<Lumo::MTabLayout*, kPageCount> containers_{};
    Lumo::MTabCtrl* tabs_ = nullptr;
    Lumo::CArea* tabBackground_ = nullptr;
    Lumo::MText* productTitle_ = nullptr;
    Lumo::MText* pageTitle_ = nullptr;
    Lumo::MPicture* pageIcon_ = nullptr;
    Lumo::CImageButton* close_ = nullptr;
    Lumo::CImageButton* minimise_ = nullptr;
    Lumo::CImageButton* website_ = nullptr;
    int currentTab_ = 0;
    std::function<void()> exitRelease_;
    int exitCode_ = 1;
    bool exiting_ = false;
};

} // namespace keystead::shell
