// The keyboard pictures drawn at build time from the shipped layout files: one per layout,
// of the layout's size, with a key cap wherever the layout has a key and the plate around it.
#include "ShippedFiles.h"

#include "devicedesc/DeviceConfig.h"
#include "lumo/Image.h"

#include <gtest/gtest.h>

using keystead::devicedesc::ApplyDeviceLayout;
using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutKey;
using keystead::devicedesc::NoLayoutTargets;

using keystead::xml::XmlDocument;

namespace {

int Brightness(std::uint32_t argb) { return int((argb >> 16) & 0xFF) + int((argb >> 8) & 0xFF) + int(argb & 0xFF); }

class KeyboardPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyboardPicture, CapsLieAtTheLayoutsKeyRectangles)
{
    XmlDocument doc;
    DeviceLayout layout;
    NoLayoutTargets targets;
    ASSERT_TRUE(doc.Load(shipped::WideProgramPath(std::string("layouts/") + GetParam() + ".xml")));
    ASSERT_TRUE(ApplyDeviceLayout(doc, layout, targets));
    ASSERT_FALSE(layout.keys.empty());

    auto picture = Lumo::Image::LoadFromFile(shipped::WideProgramPath("skins/theme1/keyboard/") + layout.image);
    ASSERT_TRUE(picture) << "no picture for " << GetParam();
    ASSERT_EQ(picture->Width(), layout.width);
    ASSERT_EQ(picture->Height(), layout.height);
    const Lumo::Canvas& px = picture->Frame();

    // The plate shows in the gap just inside every key rectangle's corner; the cap's lower
    // edge (below any legend) is lighter than the plate and opaque.
    const std::uint32_t plate = px.GetPixel(layout.keys[0].rect.left + 1, layout.keys[0].rect.top + 1);
    for (const LayoutKey& k : layout.keys) {
        SCOPED_TRACE(std::string(k.name.begin(), k.name.end()));
        EXPECT_EQ(px.GetPixel(k.rect.left + 1, k.rect.top + 1), plate);
        EXPECT_EQ(px.GetPixel(k.rect.right - 2, k.rect.bottom - 2), plate);
        const std::uint32_t cap = px.GetPixel((k.rect.left + k.rect.right) / 2, k.rect.bottom - 6);
        EXPECT_EQ(cap >> 24, 0xFFu);
        EXPECT_GT(Brightness(cap), Brightness(plate) + 20);
    }
    // Outside the case the picture is see-through.
    EXPECT_EQ(px.GetPixel(0, 0) >> 24, 0u);
}

INSTANTIATE_TEST_SUITE_P(ShippedLayouts, KeyboardPicture, ::testing::Values("k1_ansi", "k2pro_ansi"));

} // namespace
