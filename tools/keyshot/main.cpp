// keystead_keyshot <language id> <page.png> [<dialog.png> [<mode>]]: the main window on its key
// page, on a fresh store in a temporary folder: three profiles, a few keys assigned
// (a key, a media key, a shortcut, a disabled key), a key selected. With a second path, the
// custom key dialog opened over it in the mode given (shortcut mode without one), its field
// filled with an example. Writes what each window shows.
#include "devicedesc/DeviceConfig.h"
#include "keys/CustomKeyDlg.h"
#include "keys/KeyPage.h"
#include "keys/KeyPictureTargets.h"
#include "lumo/KeyFuncControl.h"
#include "lumo/MEdit.h"
#include "lumo/KeyboardCtrl.h"
#include "lumo/MPanel.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/Messages.h"
#include "platform/text/TextCodec.h"
#include "platform/desktop/FileDialog.h"
#include "base/ItemListView.h"
#include "base/AppPaths.h"
#include "shell/KeyboardDlg.h"
#include "base/Language.h"
#include "store/DataStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LoadDeviceConfig;

namespace {
using namespace Lumo;
using keystead::keys::CustomKeyDlg;
using keystead::keys::KeyPage;

constexpr UINT kShotTimer = 1;

struct QuietHost : keystead::keys::KeyPageHost {
    int ShowMessageBox(const std::wstring&, const std::wstring&, int) override { return 1; }
    void ShowSystemMessage(const std::wstring&, const std::wstring&) override {}
    void QueueProfileUpload() override {}
    int RunModal(MDialog& dialog) override { return dialog.ShowModal(); }
};

struct NoKeyTable : KeyTableSink {
    void RefreshKeyTable(int, const std::vector<KeyMacroData>&) override {}
};

struct NoList : ItemListView {
    void DeleteAllItems() override {}
    int AddString(const std::wstring&, long, int) override { return 0; }
    bool DeleteItem(int) override { return false; }
    int GetItemCount() const override { return 0; }
    std::wstring GetItemText(int) const override { return L""; }
    long GetItemData(int) const override { return 0; }
    void ModifyItemString(int, const std::wstring&) override {}
    bool SetCurSel(int) override { return false; }
    int GetCurSel() const override { return -1; }
    int SetCurData(long) override { return -1; }
    void ShowEdit() override {}
};

struct NoChooser : platform::FileDialog {
    platform::FileDialogResult Run(const platform::FileDialogRequest&) override { return {}; }
};

void Save(PaintManager& pm, Rect client, const std::wstring& path)
{
    pm.Compose(client);
    if (const Canvas* picture = pm.GetBackBuffer(); picture && !path.empty())
        MRender::SaveBitmapToFile(*picture, path);
}

// What the field of each mode that has one shows in the picture.
const wchar_t* ExampleEntry(int mode)
{
    switch (mode) {
    case CustomKeyDlg::kLaunchMode: return L"/usr/bin/gnome-calculator";
    case CustomKeyDlg::kWebMode: return L"www.example.com";
    case CustomKeyDlg::kTextMode: return L"Best regards, 王小明";
    default: return L"";
    }
}

// A custom key dialog that saves its picture once shown, then closes.
class ShotKeyDlg : public CustomKeyDlg {
public:
    ShotKeyDlg(int keyCode, int profile, int mode, DataStore& store, keystead::keys::PagePrompts& prompts,
               platform::FileDialog& files)
        : CustomKeyDlg(keyCode, profile, mode, store, prompts, files), m_shotMode(mode)
    {
    }
    std::wstring shotPath;
    int OnInitDialog() override
    {
        CustomKeyDlg::OnInitDialog();
        if (auto* field = dynamic_cast<MEdit*>(GetControl(kKeyField)))
            field->SetEditText(ExampleEntry(m_shotMode));
        SetTimer(kShotTimer, 800);
        return 1;
    }
    void OnTimer(UINT id) override
    {
        if (id != kShotTimer)
            return;
        KillTimer(kShotTimer);
        Save(m_pm, GetClientRect(), shotPath);
        DoCancel();
    }

private:
    int m_shotMode;
};

// The main window with the key page on its tab, shown as the program shows it.
class ShotWindow : public keystead::shell::KeyboardDlg {
public:
    DataStore store;
    QuietHost host;
    NoKeyTable table;
    NoList macros;
    NoChooser chooser;
    KeyPage* page = nullptr;
    std::wstring pageShot, dialogShot;
    int dialogMode = CustomKeyDlg::kShortcutMode;

    ShotWindow()
    {
        auto owned = std::make_unique<KeyPage>(*this, store, State(), host, table, chooser, macros);
        page = owned.get();
        SetPage(1, std::move(owned));
    }

    int OnInitDialog() override
    {
        KeyboardDlg::OnInitDialog();
        KeyPictureTargets targets(page->KeyPicture());
        DeviceLayout layout;
        LoadDeviceConfig(201, L"K2 Pro", GetModuleDirWithSlash() + L"layouts/k2pro_ansi.xml", layout, targets);
        ShowTabStrip(true);
        SelectTab(1);
        page->LoadProfileList();
        Assign(0x29, 238);  // Esc: play/pause
        Assign(0x3A, 234);  // F1: volume up
        Assign(0x39, 0x29); // Caps Lock: Esc
        KeyMacroData shortcut;
        shortcut.profile = page->CurrentProfileId();
        shortcut.key_code = 0x1A; // W: copy
        shortcut.macro_type = 7;
        shortcut.macro_value = 2;
        shortcut.macro_desc = GetLanguageText(702);
        store.SaveKeyAssignment(shortcut);
        SelectKey(0xE3); // the left Windows key, disabled through its menu command
        page->OnKeyMenuCommand(KeyPage::kDisableCommand);
        page->LoadProfileList();
        SelectKey(0x39);
        SetTimer(kShotTimer, 1000);
        return 1;
    }
    void OnTimer(UINT id) override
    {
        if (id != kShotTimer) {
            KeyboardDlg::OnTimer(id);
            return;
        }
        KillTimer(kShotTimer);
        PointAt(0x39); // the pointer rests on the selected key, wherever the desktop had it
        Save(m_pm, GetClientRect(), pageShot);
        if (!dialogShot.empty()) {
            ShotKeyDlg dialog(0x39, page->CurrentProfileId(), dialogMode, store, host, chooser);
            dialog.shotPath = dialogShot;
            if (dialog.Open(*this))
                dialog.ShowModal();
        }
        DoOK();
    }

private:
    Point KeyPoint(int code)
    {
        KeyboardCtrl& picture = *page->Picture();
        for (KEY_INFO* k : picture.GetKeyItems())
            if (int(k->keyValue) == code)
                return picture.KeyWindowRect(*k).CenterPoint();
        return Point();
    }
    void PointAt(int code)
    {
        const Point at = KeyPoint(code);
        SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    }
    void SelectKey(int code)
    {
        const Point at = KeyPoint(code);
        SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    // A key of the picker's catalogue for a key of the picture, under the picker's label.
    void Assign(int key, int code)
    {
        KeyMacroData row;
        row.profile = page->CurrentProfileId();
        row.key_code = key;
        row.macro_type = 2;
        row.macro_value = code;
        std::wstring text;
        int c = 0;
        Rect r;
        for (int i = 0; i < page->Picker()->GetItemCount(); ++i)
            if (page->Picker()->GetItem(i, text, c, r) && c == code)
                break;
        row.macro_desc = text;
        store.SaveKeyAssignment(row);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <language id> <page.png> [<dialog.png> [<mode>]]\n", argv[0]);
        return 2;
    }
    char folder[] = "/tmp/keystead-keyshot-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    SetCurrentLanguageId(std::atoi(argv[1]));
    Manager::SetSkinFolder(GetModuleDirWithSlash() + L"skins/theme1/");
    ShotWindow window;
    window.pageShot = platform::FromUtf8(argv[2]);
    if (argc > 3)
        window.dialogShot = platform::FromUtf8(argv[3]);
    if (argc > 4)
        window.dialogMode = std::atoi(argv[4]);
    int rc = 1;
    if (window.store.OpenDatabaseFile(platform::FromUtf8(std::string(folder) + "/shot.db")) &&
        window.Create(HWND{}, L"Keystead", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                      Rect(0, 0, keystead::shell::KeyboardDlg::kWidth, keystead::shell::KeyboardDlg::kHeight))) {
        window.CenterWindow();
        rc = window.ShowModal(SW_SHOWNORMAL) == IDOK ? 0 : 1;
    } else {
        std::fprintf(stderr, "keyshot: no display or no store\n");
    }
    window.store.CloseDatabase();
    std::filesystem::remove_all(folder);
    return rc;
}
