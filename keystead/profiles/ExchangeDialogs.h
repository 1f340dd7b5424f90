#pragma once
#include <optional>
#include <string>

namespace keystead::base { class ItemListView; }

namespace platform {
class FileDialog;
}

// The desktop's file chooser in front of the exchange commands: each operation asks for a file,
// hands it on, and tells the user when no chooser is there. Each returns whether a file was
// written or read.
namespace keystead::profiles {

class ExchangeCommands;
class ProfileHost;

class ExchangeDialogs {
public:
    ExchangeDialogs(ExchangeCommands& commands, platform::FileDialog& files, ProfileHost& host,
                    const base::ItemListView& profileList, const base::ItemListView& macroList);

    bool ExportProfile();
    bool ImportProfile();
    bool ExportMacro();
    bool ImportMacro();

private:
    // The chosen path; nothing when cancelled or when no chooser could be shown (then with a message).
    std::optional<std::wstring> Choose(bool save, const char* filterName, int captionText,
                                       const std::wstring& suggestedName);

    ExchangeCommands& m_commands;
    platform::FileDialog& m_files;
    ProfileHost& m_host;
    const base::ItemListView& m_profileList;
    const base::ItemListView& m_macroList;
};

} // namespace keystead::profiles
