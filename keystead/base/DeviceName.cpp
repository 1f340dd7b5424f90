#include "base/DeviceName.h"

#include "lumo/Manager.h"
#include "base/AppPaths.h"
#include "xml/XmlDocument.h"

namespace keystead::base {

using keystead::xml::XmlDocument;

std::wstring ReadDeviceName(const std::wstring& configPath)
{
    XmlDocument doc;
    if (!doc.Load(configPath) || !doc.FindElem(L"config") || !doc.IntoElem() || !doc.FindElem(L"software"))
        return {};
    return doc.GetAttrib(L"name");
}

bool LoadDeviceName(const std::wstring& configPath)
{
    // An empty name would name no instance, settings folder or data folder of its own.
    const std::wstring name = ReadDeviceName(configPath);
    if (name.empty())
        return false;
    Lumo::Manager::SetDeviceName(name);
    return true;
}

std::wstring ProductConfigPath()
{
    return GetModuleDir() + L"/config.xml";
}

} // namespace keystead::base
