// The shipped layout loaded into the keyboard picture control through the program's adapter:
// every key arrives with its code, names and rectangle, and the picture is placed as the
// layout says.
#include "devicedesc/DeviceConfig.h"
#include "keys/KeyboardPictureAdapter.h"
#include "lumo/MObject.h"
#include "platform/text/TextCodec.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

using keystead::keys::KeyboardPictureAdapter;

using keystead::devicedesc::ApplyDeviceLayout;
using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutKey;
using keystead::devicedesc::LayoutPicture;
using keystead::devicedesc::LayoutTargets;
namespace PageFlag = keystead::devicedesc::PageFlag;
using keystead::devicedesc::SwitchModelDatabase;

using keystead::xml::XmlDocument;

namespace {

// Layout targets that ignore everything but the picture. The adapter is given only for the key
// page's bit, so ApplyDeviceLayout fills just this one picture.
class PictureTargets : public LayoutTargets {
public:
    explicit PictureTargets(LayoutPicture& picture) : m_picture(picture) {}
    void SwitchModelDatabase(const std::wstring&, int) override {}
    void SetTabVisible(int, bool) override {}
    void ShowFirmwareButton(bool) override {}
    void SetLightSliderMaxima(int, int) override {}
    LayoutPicture* Picture(unsigned bit) override { return bit == PageFlag::KeyPage ? &m_picture : nullptr; }

private:
    LayoutPicture& m_picture;
};

TEST(KeyboardPictureAdapter, ShippedLayoutFillsThePicture)
{
    Lumo::MObject owner;
    Lumo::KeyboardCtrl picture(&owner, 1, Lumo::Rect());
    // The adapter wraps the control, and the test reads the results back from the control itself.
    KeyboardPictureAdapter adapter(picture);
    PictureTargets targets(adapter);
    XmlDocument doc;
    DeviceLayout layout;
    // The layout is read from the program directory, so the checks follow the shipped file.
    ASSERT_TRUE(doc.Load(platform::FromUtf8(KEYSTEAD_PROGRAM_DIR) + L"/layouts/k2pro_ansi.xml"));
    ASSERT_TRUE(ApplyDeviceLayout(doc, layout, targets));

    EXPECT_EQ(picture.GetRect(), Lumo::Rect(130, 100, 1230, 480));
    EXPECT_EQ(picture.GetPictureOffset(), Lumo::Point(0, 0)); // as wide as the control: no margin
    const auto keys = picture.GetKeyItems();
    ASSERT_EQ(keys.size(), layout.keys.size());
    // Keys arrive in layout order. The layout's name goes to the key's label and its desc to the
    // key's name.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const LayoutKey& k = layout.keys[i];
        EXPECT_EQ(keys[i]->keyValue, Lumo::DWORD(k.code));
        EXPECT_EQ(keys[i]->label, k.name);
        EXPECT_EQ(keys[i]->name, k.desc);
        EXPECT_EQ(keys[i]->rect, Lumo::Rect(k.rect.left, k.rect.top, k.rect.right, k.rect.bottom));
    }
    // The check and the tip go through the adapter by key code. keys[0] is read because the
    // layout's first key has code 0x29.
    adapter.SetKeyCheck(0x29, 1);
    adapter.SetTipKey(0x29, L"Macro", L"Copy");
    EXPECT_EQ(picture.GetCheckItemCount(), 1);
    EXPECT_EQ(keys[0]->tipText1, L"Macro");
    // The reset calls clear every mark and every tip text again.
    adapter.ResetAllItemCheck();
    adapter.ResetTipKey();
    EXPECT_EQ(picture.GetCheckItemCount(), 0);
    EXPECT_EQ(keys[0]->tipText1, L"");
}

} // namespace
