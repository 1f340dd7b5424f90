/*
 * Adapts the generic key page to the program, acting as the page's host and key-table sink:
 * prompts go to the window's message-box function, uploads go to the upload function, and each
 * key-table change goes to the software key execution and then to the optional listener. MakePage
 * must run first, because Load, LoadModel and the macro forwards all check the page pointer it
 * records. The profile switch it registers on the soft keys is cleared again in the destructor.
 */
#include "shell/ProgramKeyPage.h"

#include "devicedesc/DeviceConfig.h"
#include "devicedesc/ProductConfig.h"
#include "keys/KeyPictureTargets.h"
#include "lumo/MDialog.h"
#include "platform/desktop/FileDialog.h"
#include "shell/PickedModel.h"
#include "shell/ProgramSoftKeys.h"
#include "shell/UiLog.h"

#include <string>

using keystead::base::ItemListView;
using keystead::keys::KeyPictureTargets;
using keystead::keys::KeyTableSink;
using keystead::store::KeyMacroData;

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LoadDeviceConfig;
using keystead::devicedesc::LoadProductConfig;
using keystead::devicedesc::ProductConfig;

namespace keystead::shell {

ProgramKeyPage::ProgramKeyPage(Lumo::MDialog& window, base::SessionState& session, ProgramSoftKeys& softKeys,
    MessageBoxFunction showMessageBox, UploadFunction uploadProfile)
    : m_window(window), m_session(session), m_softKeys(softKeys), m_showMessageBox(std::move(showMessageBox)),
      m_uploadProfile(std::move(uploadProfile)), m_files(platform::MakeDesktopFileDialog())
{
}

// The soft keys hold a lambda that captures this object, so the switch is removed before the
// object goes.
ProgramKeyPage::~ProgramKeyPage() { m_softKeys.SetProfileSwitch(nullptr); }

std::unique_ptr<keys::KeyPage> ProgramKeyPage::MakePage(ItemListView& macroList)
{
    keys::KeyPageHost& host = *this;
    KeyTableSink& keyTable = *this;
    auto page = std::make_unique<keys::KeyPage>(m_window, m_softKeys.Store(), m_session, host, keyTable, *m_files, macroList);
    // Only a raw pointer is kept while the caller owns the page, so this object must outlive the
    // page.
    m_page = page.get();
    m_softKeys.SetProfileSwitch([this](int profileId) { SwitchProfile(profileId); });
    return page;
}

void ProgramKeyPage::Load(const std::wstring& configPath)
{
    ProductConfig config;
    // The product configuration is read here only to pick the starting device type; LoadModel
    // reads it again for the layout.
    LoadProductConfig(configPath, config, {});
    LoadModel(configPath, StartDeviceType(config.keyboards));
}

void ProgramKeyPage::LoadModel(const std::wstring& configPath, int deviceType)
{
    // Before MakePage, or while the store has no database open, nothing is loaded and nothing is
    // reported.
    if (!m_page || !m_softKeys.Store().IsOpened())
        return;
    ProductConfig config;
    LoadProductConfig(configPath, config, {});
    KeyPictureTargets targets(m_page->KeyPicture());
    DeviceLayout layout;
    LoadDeviceConfig(deviceType, config.keyboards, layout, targets);
    m_page->LoadProfileList();
    m_page->ApplyKeyTable();
}

int ProgramKeyPage::ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style)
{
    // Without a message-box function, every prompt answers 1.
    return m_showMessageBox ? m_showMessageBox(message, caption, style) : 1;
}

void ProgramKeyPage::ShowSystemMessage(const std::wstring& message, const std::wstring& caption)
{
    ShowMessageBox(message, caption, 0);
}

// After a profile was deleted. The key table is refreshed as well: the software execution keeps
// the table it was handed, which would go on carrying out the deleted profile's keys.
void ProgramKeyPage::QueueProfileUpload()
{
    m_softKeys.RefreshKeyTable();
    if (m_uploadProfile)
        m_uploadProfile();
}

int ProgramKeyPage::RunModal(Lumo::MDialog& dialog)
{
    const std::wstring name = dialog.GetWindowTextW();
    LogUi("prompt", name);
    const int result = dialog.ShowModal();
    LogUi("closed", name);
    return result;
}

void ProgramKeyPage::RefreshKeyTable(int profile, const std::vector<KeyMacroData>&)
{
    // The assignments handed in are not used: the software execution is told to refresh and takes
    // the table itself, and then the listener hears which profile it was.
    m_softKeys.RefreshKeyTable();
    if (m_keyTableListener)
        m_keyTableListener(profile);
}

void ProgramKeyPage::ExportMacro()
{
    if (m_page)
        m_page->ExportMacro();
}

bool ProgramKeyPage::ImportMacro() { return m_page && m_page->ImportMacro(); }

void ProgramKeyPage::SwitchProfile(int profileId)
{
    if (m_page && m_page->SwitchProfile(profileId))
        LogUi("profile " + std::to_string(profileId));
}

void ProgramKeyPage::MacrosChanged()
{
    if (m_page)
        m_page->ShowKeyAssignments();
    m_softKeys.RefreshKeyTable();
}

} // namespace keystead::shell
