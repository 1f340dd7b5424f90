#include "shell/ProgramKeyPage.h"

#include "devicedesc/DeviceConfig.h"
#include "devicedesc/ProductConfig.h"
#include "keys/KeyPictureTargets.h"
#include "lumo/MDialog.h"
#include "platform/desktop/FileDialog.h"
#include "shell/ProgramSoftKeys.h"

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LoadDeviceConfig;
using keystead::devicedesc::LoadProductConfig;
using keystead::devicedesc::ProductConfig;
using keystead::devicedesc::ProductConfigHooks;

namespace keystead::shell {

ProgramKeyPage::ProgramKeyPage(Lumo::MDialog& window, base::SessionState& session, ProgramSoftKeys& softKeys,
    MessageBoxFunction showMessageBox, UploadFunction uploadProfile)
    : window_(window), session_(session), softKeys_(softKeys), showMessageBox_(std::move(showMessageBox)),
      uploadProfile_(std::move(uploadProfile)), files_(platform::MakeDesktopFileDialog())
{
}

ProgramKeyPage::~ProgramKeyPage() = default;

std::unique_ptr<keys::KeyPage> ProgramKeyPage::MakePage(ItemListView& macroList)
{
    keys::KeyPageHost& host = *this;
    KeyTableSink& keyTable = *this;
    auto page = std::make_unique<keys::KeyPage>(window_, softKeys_.Store(), session_, host, keyTable, *files_, macroList);
    page_ = page.get();
    return page;
}

void ProgramKeyPage::Load(const std::wstring& configPath)
{
    LoadModel(configPath, ProductConfigHooks::kDefaultDeviceType);
}

void ProgramKeyPage::LoadModel(const std::wstring& configPath, int deviceType)
{
    if (!page_ || !softKeys_.Store().IsOpened())
        return;
    ProductConfig config;
    LoadProductConfig(configPath, config, {});
    KeyPictureTargets targets(page_->KeyPicture());
    DeviceLayout layout;
    LoadDeviceConfig(deviceType, config.keyboards, layout, targets);
    page_->LoadProfileList();
    page_->ApplyKeyTable();
}

int ProgramKeyPage::ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style)
{
    return showMessageBox_ ? showMessageBox_(message, caption, style) : 1;
}

void ProgramKeyPage::ShowSystemMessage(const std::wstring& message, const std::wstring& caption)
{
    ShowMessageBox(message, caption, 0);
}

// After a profile was deleted. The key table is refreshed as well: the software execution keeps
// the table it was handed, which would go on carrying out the deleted profile's keys.
void ProgramKeyPage::QueueProfileUpload()
{
    softKeys_.RefreshKeyTable();
    if (uploadProfile_)
        uploadProfile_();
}

int ProgramKeyPage::RunModal(Lumo::MDialog& dialog) { return dialog.ShowModal(); }

void ProgramKeyPage::RefreshKeyTable(int, const std::vector<KeyMacroData>&) { softKeys_.RefreshKeyTable(); }

void ProgramKeyPage::ExportMacro()
{
    if (page_)
        page_->ExportMacro();
}

bool ProgramKeyPage::ImportMacro() { return page_ && page_->ImportMacro(); }

void ProgramKeyPage::MacrosChanged()
{
    if (page_)
        page_->ShowKeyAssignments();
    softKeys_.RefreshKeyTable();
}

} // namespace keystead::shell
