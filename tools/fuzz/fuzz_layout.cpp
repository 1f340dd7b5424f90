// Layout files through the layout loader: any bytes must leave the grid and maps consistent.
#include "devicedesc/DeviceConfig.h"
#include "xml/XmlDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using keystead::devicedesc::ApplyDeviceLayout;
using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutKey;
using keystead::devicedesc::LayoutPicture;
using keystead::devicedesc::LayoutRect;
using keystead::devicedesc::LayoutTargets;
using keystead::devicedesc::SwitchModelDatabase;
using keystead::devicedesc::kKeyGridCols;
using keystead::devicedesc::kKeyGridRows;

using keystead::xml::XmlDocument;

namespace {

// Ignores every drawing call, so only the keys the loader puts into the layout are checked.
class NullPicture : public LayoutPicture {
public:
    void ClearItem() override {}
    void SetRect(const LayoutRect&) override {}
    void SetKeyboardImage(const std::wstring&) override {}
    void SetWidthAndHeight(int, int) override {}
    void AddKeyItem(const std::wstring&, const std::wstring&, int, const LayoutRect&, const std::wstring&) override {}
};

class NullTargets : public LayoutTargets {
public:
    void SwitchModelDatabase(const std::wstring&, int) override {}
    void SetTabVisible(int, bool) override {}
    void ShowFirmwareButton(bool) override {}
    void SetLightSliderMaxima(int, int) override {}
    // Every picture index gets the same null picture, so no index can go unhandled.
    LayoutPicture* Picture(unsigned) override { return &picture; }
    NullPicture picture;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlDocument doc;
    // Bytes that are not XML have nothing to check.
    if (!doc.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    DeviceLayout layout;
    NullTargets targets;
    ApplyDeviceLayout(doc, layout, targets);
    // A key must sit inside the grid, or be off it with both coordinates negative: row -1 with col
    // 3 aborts, as does row 0 with col -2.
    for (const LayoutKey& key : layout.keys)
        if (key.row >= kKeyGridRows || key.col >= kKeyGridCols || (key.row < 0) != (key.col < 0))
            std::abort();
    return 0;
}
