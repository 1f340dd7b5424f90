/*
 * Reads the update settings that come from files: the optional software signing key is found by
 * walking the elements config, software and upgrade of the product configuration, and downloads go
 * to a temp folder under the user data folder.
 */
#include "update/UpdateSources.h"

#include "base/AppPaths.h"
#include "xml/XmlDocument.h"

#include <initializer_list>

using keystead::base::GetUserDataDir;

using keystead::xml::XmlDocument;

namespace keystead::update {

namespace {

// Follows a path of elements from the document's top level and reads one attribute.
std::wstring ReadAttributeAt(const std::wstring& path, std::initializer_list<const wchar_t*> elements, const wchar_t* attribute)
{
    XmlDocument doc;
    if (!doc.Load(path))
        return {};
    bool first = true;
    for (const wchar_t* name : elements) {
        // The first name is looked for at the top level and each later one among the children of
        // the element found before, so any missing step gives an empty string.
        if ((!first && !doc.IntoElem()) || !doc.FindElem(name))
            return {};
        first = false;
    }
    return doc.GetAttrib(attribute);
}

} // namespace

std::wstring DefaultDownloadFolder()
{
    return GetUserDataDir() + L"temp/";
}

std::wstring ReadSoftwareUpdateKey(const std::wstring& configPath)
{
    return ReadAttributeAt(configPath, { L"config", L"software", L"upgrade" }, L"pubkey");
}

} // namespace keystead::update
