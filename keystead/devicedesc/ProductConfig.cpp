/*
 * Reads the product configuration from a file or from text into a ProductConfig, handing each
 * keyboard and mode entry to the optional targets as it is read. Both loaders empty the config,
 * parse with XmlDocument, walk the document through ReadDocument and then pass the result through
 * Finish, so the hooks run after every attempt. ReadDocument moves a cursor into and out of
 * elements, so its IntoElem and OutOfElem calls must stay paired for the software search to run
 * among the root's children.
 */
#include "devicedesc/ProductConfig.h"

#include "xml/XmlDocument.h"

#include <climits>

namespace keystead::devicedesc {

using keystead::xml::LeadingHexInt;
using keystead::xml::XmlDocument;

namespace {
bool ReadDocument(XmlDocument& doc, ProductConfig& config, const ProductConfigTargets& targets)
{
    // Only a missing or unenterable config root fails the read; a file with neither device.info
    // nor software still returns true, with empty lists.
    if (!doc.FindElem(L"config") || !doc.IntoElem())
        return false;

    if (doc.FindElem(L"device.info") && doc.IntoElem()) {
        while (doc.FindElem(L"keyboard")) {
            DeviceEntry keyboard;
            keyboard.name = doc.GetAttrib(L"name");
            keyboard.deviceType = doc.GetAttribInt(L"device_type");
            keyboard.layoutName = doc.GetAttrib(L"device_info");
            config.keyboards.push_back(keyboard);
            if (targets.deviceList)
                targets.deviceList->AddDevice(keyboard.name, 0, 0, keyboard.deviceType, false);

            doc.IntoElem();
            while (doc.FindElem(L"mode")) {
                // A mode starts as a copy of its keyboard, so it keeps the keyboard's deviceType
                // and layoutName; its name is then replaced by product_name.
                DeviceEntry mode = keyboard;
                mode.mode = doc.GetAttribInt(L"value");
                mode.description = doc.GetAttrib(L"desc");
                mode.vendorId = LeadingHexInt(doc.GetAttrib(L"vid"));
                mode.productId = LeadingHexInt(doc.GetAttrib(L"pid"));
                mode.name = doc.GetAttrib(L"product_name");
                mode.hidInterface = doc.GetAttrib(L"hid_interface");
                config.modes.push_back(mode);
                if (targets.deviceTable)
                    targets.deviceTable->RegisterIdentity(mode.vendorId, mode.productId, mode.name, mode.deviceType,
                                                          mode.mode, mode.hidInterface);
            }
            doc.OutOfElem();
        }
        // Leaves device.info so that the software search looks among the root's children.
        doc.OutOfElem();
    }

    if (doc.FindElem(L"software")) {
        config.software.version = doc.GetAttrib(L"version");
        if (targets.footer)
            targets.footer->SetFooterText(FooterTextTarget::kVersionText, L"Ver: " + config.software.version);
        doc.IntoElem();
        if (doc.FindElem(L"website"))
            config.software.websiteUrl = doc.GetAttrib(L"url");
        if (doc.FindElem(L"store"))
            config.software.storeUrl = doc.GetAttrib(L"url");
        if (doc.FindElem(L"upgrade"))
            config.software.upgradeUrl = doc.GetAttrib(L"url");
        if (doc.FindElem(L"copyright")) {
            config.software.copyright = doc.GetAttrib(L"info");
            if (targets.footer)
                targets.footer->SetFooterText(FooterTextTarget::kCopyrightText, config.software.copyright);
        }
    }
    return true;
}

bool Finish(bool read, const ProductConfigTargets& targets)
{
    // Runs whether or not the read succeeded, so the default model is loaded even after a failed
    // or empty configuration.
    if (targets.hooks) {
        targets.hooks->LoadDefaultModel(ProductConfigHooks::kDefaultDeviceType);
        targets.hooks->RegisterDeviceNotifications();
    }
    return read;
}
} // namespace

bool LoadProductConfig(const std::wstring& path, ProductConfig& config, const ProductConfigTargets& targets)
{
    // Reset first, so a failed load leaves empty lists rather than a previous file's entries.
    config = ProductConfig();
    XmlDocument doc;
    const bool read = doc.Load(path) && ReadDocument(doc, config, targets);
    return Finish(read, targets);
}

bool LoadProductConfigText(std::string_view text, ProductConfig& config, const ProductConfigTargets& targets)
{
    config = ProductConfig();
    XmlDocument doc;
    const bool read = doc.LoadFromText(text) && ReadDocument(doc, config, targets);
    return Finish(read, targets);
}

// Returns the first match, as a pointer into keyboards that stays valid only while that vector is
// not reallocated or destroyed.
const DeviceEntry* FindKeyboardByType(const std::vector<DeviceEntry>& keyboards, int deviceType)
{
    for (const DeviceEntry& entry : keyboards)
        if (entry.deviceType == deviceType)
            return &entry;
    return nullptr;
}

} // namespace keystead::devicedesc
