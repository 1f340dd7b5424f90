/*
 * Reads and writes the program's named values. Each call builds a fresh platform::Settings for the
 * folder named from the device name, so no state is kept between calls. Integers are stored as
 * text and read back as their leading decimal number.
 */
#include "shell/Settings.h"

#include "lumo/Manager.h"
#include "platform/fs/Settings.h"
#include "platform/text/TextCodec.h"
#include "xml/XmlDocument.h"

namespace keystead::shell {

using keystead::xml::LeadingInt;

namespace {
constexpr std::wstring_view kLanguageValue = L"LCID";
// Values were read into a 255-byte buffer of wide characters.
constexpr size_t kMaxValueChars = 127;

platform::Settings ProgramSettings()
{
    return platform::Settings(platform::Settings::FolderFor(platform::ToUtf8(Lumo::Manager::GetDeviceName())));
}

int ReadInt(const platform::Settings& settings, std::wstring_view name)
{
    const auto value = settings.Read(platform::ToUtf8(name));
    if (!value)
        return 0;
    // Only the first 127 characters are parsed.
    return LeadingInt(platform::FromUtf8(*value).substr(0, kMaxValueChars));
}
} // namespace

int ReadRegistryInt(std::wstring_view name)
{
    const platform::Settings settings = ProgramSettings();
    // A missing folder is created and 0 returned without a read, since a new folder holds no
    // values.
    if (!settings.FolderExists()) {
        settings.CreateFolder();
        return 0;
    }
    return ReadInt(settings, name);
}

std::wstring ReadRegistryString(std::wstring_view name)
{
    const auto value = ProgramSettings().Read(platform::ToUtf8(name));
    return value ? platform::FromUtf8(*value) : std::wstring();
}

void WriteRegistryString(std::wstring_view name, std::wstring_view text)
{
    const platform::Settings settings = ProgramSettings();
    // Writes only when the folder exists or could be made; a failure is silent.
    if (settings.CreateFolder())
        settings.Write(platform::ToUtf8(name), platform::ToUtf8(text));
}

int ReadLanguageId()
{
    const platform::Settings settings = ProgramSettings();
    // First start: 0 once the folder is made, 1033 when it cannot be made.
    if (!settings.FolderExists())
        return settings.CreateFolder() ? 0 : 1033;
    return ReadInt(settings, kLanguageValue);
}

void WriteLanguageId(int id)
{
    WriteRegistryString(kLanguageValue, std::to_wstring(id));
}

} // namespace keystead::shell
