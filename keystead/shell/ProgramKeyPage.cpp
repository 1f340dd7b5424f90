#include "shell/ProgramKeyPage.h"

#include "devicedesc/DeviceConfig.h"
#include "devicedesc/ProductConfig.h"
#include "keys/KeyPictureTargets.h"
#include "lumo/MDialog.h"
#include "platform/desktop/FileDialog.h"
#include "base/ItemListView.h"
#include "shell/ProgramSoftKeys.h"

#include <vector>

namespace keystead::shell {

namespace {

// The macro list an import appends to, until the macro page hands its own list over.
class PlainList : public ItemListView {
public:
    void DeleteAllItems() override { items_.clear(); }
    int AddString(const std::wstring& text, long data, int) override
    {
        items_.push_back({text, data});
        return int(items_.size()) - 1;
    }
    bool DeleteItem(int index) override
    {
        if (!Valid(index))
            return false;
        items_.erase(items_.begin() + index);
        return true;
    }
    int GetItemCount() const override { return int(items_.size()); }
    std::wstring GetItemText(int index) const override { return Valid(index) ? items_[size_t(index)].first : L""; }
    long GetItemData(int index) const override { return Valid(index) ? items_[size_t(index)].second : 0; }
    void ModifyItemString(int index, const std::wstring& text) override
    {
        if (Valid(index))
            items_[size_t(index)].first = text;
    }
    bool SetCurSel(int) override { return false; }
    int GetCurSel() const override { return -1; }
    int SetCurData(long) override { return -1; }
    void ShowEdit() override {}

private:
    bool Valid(int index) const { return index >= 0 && index < GetItemCount(); }
    std::vector<std::pair<std::wstring, long>> items_;
};

} // namespace

ProgramKeyPage::ProgramKeyPage(Lumo::MDialog& window, ProgramSoftKeys& softKeys, MessageBoxFunction showMessageBox)
    : window_(window), softKeys_(softKeys), showMessageBox_(std::move(showMessageBox)),
      files_(platform::MakeDesktopFileDialog()), macroList_(std::make_unique<PlainList>())
{
    softKeys_.SetCurrentProfile([this] { return page_ ? page_->CurrentProfileId() : 1; });
}

ProgramKeyPage::~ProgramKeyPage() { softKeys_.SetCurrentProfile(nullptr); }

std::unique_ptr<keys::KeyPage> ProgramKeyPage::MakePage()
{
    keys::KeyPageHost& host = *this;
    KeyTableSink& keyTable = *this;
    auto page = std::make_unique<keys::KeyPage>(window_, softKeys_.Store(), host, keyTable, *files_, *macroList_);
    page_ = page.get();
    return page;
}

void ProgramKeyPage::Load(const std::wstring& configPath)
{
    if (!page_ || !softKeys_.Store().IsOpened())
        return;
    ProductConfig config;
    LoadProductConfig(configPath, config, {});
    KeyPictureTargets targets(page_->KeyPicture());
    DeviceLayout layout;
    LoadDeviceConfig(ProductConfigHooks::kDefaultDeviceType, config.keyboards, layout, targets);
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

// Until the window runs the device worker, an upload is the key table's refresh alone.
void ProgramKeyPage::QueueProfileUpload() { softKeys_.RefreshKeyTable(); }

int ProgramKeyPage::RunModal(Lumo::MDialog& dialog) { return dialog.ShowModal(); }

void ProgramKeyPage::RefreshKeyTable(int, const std::vector<KeyMacroData>&) { softKeys_.RefreshKeyTable(); }

} // namespace keystead::shell
