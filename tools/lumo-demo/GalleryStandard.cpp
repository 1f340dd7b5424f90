// Gallery sections of the standard controls: buttons, checks and radios, colours,
// values, tabs, panels, texts, areas and pictures, each in its states.
#include "Gallery.h"

#include "lumo/CArea.h"
#include "lumo/CCheckButton.h"
#include "lumo/CColorButton.h"
#include "lumo/MButton.h"
#include "lumo/MListBox.h"
#include "lumo/MPanel.h"
#include "lumo/MPicture.h"
#include "lumo/MSlider.h"
#include "lumo/MSpinButton.h"
#include "lumo/MTabCtrl.h"
#include "lumo/MText.h"
#include "lumo/Palettes.h"

namespace Demo {
namespace {
using namespace Lumo;

// Width of the row captions; a row's cells start this far right of the area's left edge.
constexpr int kLabelWidth = 104;

// A tab strip that starts with one item under the mouse (until the mouse really moves).
class HoverTabs : public MTabCtrl {
public:
    using MTabCtrl::MTabCtrl;
    // Sets the hovered index directly and redraws; unlike Pin it leaves response alone, so the
    // caller switches input off separately.
    void HoverItem(int index)
    {
        m_hover = index;
        UpdateControl(0);
    }
};
// Distance between state columns; cells are at most 80 wide, leaving a gap.
constexpr int kStep = 82;

// The row caption at the left of a section.
void RowLabel(GalleryDialog& g, const Rect& area, int y, const wchar_t* text, int height = 30)
{
    g.Label(Rect(area.left, y, area.left + kLabelWidth, y + height), text, 12, 0xFFB4C0CC);
}

// Cell i starts at area.left + 104 + i × 82, so the disabled column (i = 3) starts 350 right of
// area.left.
Rect Cell(const Rect& area, int i, int y, int w, int h)
{
    const int x = area.left + kLabelWidth + i * kStep;
    return Rect(x, y, x + w, y + h);
}

// Four copies of a control: normal, pinned hover, pinned pressed, disabled.
template <class T, class Setup>
void FourStates(GalleryDialog& g, const Rect& area, int y, int w, int h, const wchar_t* title, Setup setup)
{
    // State 0 stays live, 1 and 2 are pinned after setup so the image is set before the redraw,
    // and 3 is created disabled through Add's enabled argument.
    for (int state = 0; state < 4; ++state) {
        auto* c = g.Add<Pinned<T>>(Cell(area, state, y, w, h), title, 1, state == 3 ? 0 : 1);
        setup(*c);
        if (state == 1 || state == 2)
            c->Pin(state);
    }
}

// Column 0, order 0. Each row starts 12 pixels below the previous row's height (30 + 12 = 42, 24 +
// 12 = 36), except the 50-high icon row, which gets 10.
const RegisterSection kButtons({L"Buttons", 0, 0, 330, [](GalleryDialog& g, Rect a) {
    g.StateHeader(a.left + kLabelWidth, a.top, kStep);
    int y = a.top + 20;
    RowLabel(g, a, y, L"MButton");
    FourStates<MButton>(g, a, y, 74, 30, L"Apply", [](MButton& b) { b.SetImage(L"btn_apply.png", 4); });
    y += 42;
    RowLabel(g, a, y, L"CImageButton");
    FourStates<CImageButton>(g, a, y, 30, 30, L"", [](CImageButton& b) { b.SetImage(L"imgbtn_add.png", 4); });
    y += 42;
    RowLabel(g, a, y, L"CTextButton", 24);
    FourStates<CTextButton>(g, a, y, 74, 24, L"Details", [](CTextButton&) {});
    y += 36;
    RowLabel(g, a, y, L"CIconButton", 50);
    FourStates<CIconButton>(g, a, y, 74, 50, L"Export", [](CIconButton& b) { b.SetIconImage(L"imgbtn_export.png", 4); });
    y += 60;
    RowLabel(g, a, y, L"CHelpButton", 20);
    FourStates<CHelpButton>(g, a, y, 20, 20, L"", [](CHelpButton& b) {
        b.SetImage(L"img_help.png", 4);
        b.SetTooltip(L"Hold the mark to read more.");
    });
    y += 32;
    RowLabel(g, a, y, L"CSwitchButton", 24);
    for (int i = 0; i < 4; ++i) {
        // Copies 0 to 2 are enabled and 3 disabled; SetCheck(i % 2) alternates off, on, off, on.
        auto* s = static_cast<CSwitchButton*>(g.Make(L"CSwitchButton", Cell(a, i, y, 44, 24), nullptr, 1, i < 3));
        s->SetImage(L"img_switch_off.png", L"img_switch_on.png", 4);
        s->SetCheck(i % 2);
    }
    y += 36;
    RowLabel(g, a, y, L"CTimerButton");
    // The running copy is 156 wide, 82 + 74, so it covers exactly the first two cells; the idle
    // copy sits disabled in column 2.
    auto* timer = static_cast<CTimerButton*>(g.Make(L"CTimerButton", Rect(a.left + kLabelWidth, y, a.left + kLabelWidth + 156, y + 30), L"Resend"));
    timer->SetImage(L"btn_apply.png", 4);
    timer->SetRun(1);
    auto* idle = static_cast<CTimerButton*>(g.Make(L"CTimerButton", Cell(a, 2, y, 74, 30), L"Resend", 1, 0));
    idle->SetImage(L"btn_apply.png", 4);
    y += 42;
    RowLabel(g, a, y, L"Hint bubble");
    const wchar_t* icons[] = {L"imgbtn_add.png", L"imgbtn_del.png", L"imgbtn_edit.png", L"imgbtn_import.png", L"imgbtn_export.png"};
    const wchar_t* tips[] = {L"Add a profile", L"Delete the profile", L"Rename", L"Import a file", L"Export to a file"};
    // Five buttons 40 apart, each 30 wide, each with its own tooltip and the same bubble mode.
    for (int i = 0; i < 5; ++i) {
        auto* b = static_cast<CImageButton*>(g.Make(L"CImageButton", Rect(a.left + kLabelWidth + i * 40, y, a.left + kLabelWidth + i * 40 + 30, y + 30), L""));
        b->SetImage(icons[i], 4);
        b->SetTooltip(tips[i]);
        b->SetAlrBladderMode(AIRBLADDER_MODE_RIGHT);
    }
}});

// Column 0, order 1: two check rows and two radio rows, unchecked then checked, each across the
// four state columns.
const RegisterSection kChecks({L"Check, radio and colour buttons", 0, 1, 340, [](GalleryDialog& g, Rect a) {
    g.StateHeader(a.left + kLabelWidth, a.top, kStep);
    int y = a.top + 20;
    const wchar_t* rows[] = {L"CCheckButton", L"  checked", L"CRadioButton", L"  checked"};
    for (int row = 0; row < 4; ++row) {
        RowLabel(g, a, y, rows[row], 24);
        for (int state = 0; state < 4; ++state) {
            const bool checked = row % 2 == 1;
            // The row's base state plus the column; column 1 of a checked row pins CHECK_CHECKED +
            // 1.
            const int pinned = (checked ? CHECK_CHECKED : CHECK_NORMAL) + state;
            const Rect r = Cell(a, state, y, 80, 24);
            // Serves both button types through an auto parameter; it captures checked, state and
            // pinned by reference and is called within the same iteration that set them.
            auto setup = [&](auto* b, const wchar_t* image) {
                b->SetImage(image, 8);
                b->SetCheck(checked);
                // The disabled column uses SetEnabled rather than Pin, and column 0 keeps its real
                // state.
                if (state == 3)
                    b->SetEnabled(0);
                else if (state > 0)
                    b->Pin(pinned);
            };
            if (row >= 2) {
                auto* b = g.Add<Pinned<CRadioButton>>(r, L"Ctrl", 1, 1);
                // The group name joins row y and column, e.g. "gallery76_1", so no two radios
                // share a group and checking one never clears another.
                b->SetGroupName((L"gallery" + std::to_wstring(y) + L"_" + std::to_wstring(state)).c_str());
                setup(b, L"btn_radiobox.png");
            } else {
                setup(g.Add<Pinned<CCheckButton>>(r, L"Shift", 1, 1), L"btn_checkbox.png");
            }
        }
        y += 32;
    }
    RowLabel(g, a, y, L"Direction");
    const wchar_t* arrows[] = {L"btn_direction_left.png", L"btn_direction_right.png", L"btn_direction_top.png", L"btn_direction_bottom.png"};
    for (int i = 0; i < 4; ++i) {
        // Left and right share gallery_h, top and bottom gallery_v; left and top are checked, the
        // right arrow is pinned in hover and the bottom one is disabled.
        auto* r = g.Add<Pinned<CRadioButton>>(Cell(a, i, y, 28, 28), L"", 1, i < 3);
        r->SetImage(arrows[i], 8);
        r->SetGroupName(i < 2 ? L"gallery_h" : L"gallery_v");
        r->SetCheck(i % 2 == 0);
        if (i == 1)
            r->Pin(CHECK_HOVER);
    }
    y += 40;
    RowLabel(g, a, y, L"CColorButton", 28);
    const COLORREF colors[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    for (int i = 0; i < 4; ++i) {
        // All four share one group; the third is checked, the second pinned in state 1 and the
        // fourth disabled.
        auto* b = g.Add<Pinned<CColorButton>>(Cell(a, i, y, 28, 28), 1, i < 3);
        b->SetColor(colors[i]);
        b->SetGroupName(L"gallery_colors");
        if (i == 1)
            b->Pin(1);
        if (i == 2)
            b->SetCheck(1);
    }
    y += 40;
    RowLabel(g, a, y, L"  border, image", 28);
    auto* bordered = static_cast<CColorButton*>(g.Make(L"CColorButton", Cell(a, 0, y, 28, 28)));
    bordered->SetVisibleBorder(true);
    bordered->SetColor(0x00A5FF);
    auto* colorful = static_cast<CColorButton*>(g.Make(L"CColorButton", Cell(a, 1, y, 28, 28)));
    colorful->SetImage(L"btn_colorful.png", 1);
    y += 40;
    RowLabel(g, a, y, L"CColorSelect", 24);
    // Spans from the cells' start to 10 pixels short of the area's right edge.
    g.Make(L"CColorSelect", Rect(a.left + kLabelWidth, y, a.right - 10, y + 24));
}});

// Column 1, order 0, 392 high.
const RegisterSection kValues({L"Sliders, progress and values", 1, 0, 392, [](GalleryDialog& g, Rect a) {
    int y = a.top;
    const wchar_t* captions[] = {L"MSlider", L"  hover", L"  disabled"};
    const int values[] = {4, 7, 2};
    for (int i = 0; i < 3; ++i) {
        // The 30-high caption is moved 3 down to centre it on the 36-high slider.
        RowLabel(g, a, y + 3, captions[i]);
        // Only the third slider, the "disabled" one, gets enabled 0; the second is pinned in state
        // 1.
        auto* s = g.Add<Pinned<MSlider>>(Rect(a.left + kLabelWidth, y, a.right - 10, y + 36), 1, i < 2);
        s->SetImage(L"img_slider_back.png", 2);
        s->SetThumbImage(L"img_thumb.png");
        s->SetProgress(values[i]);
        if (i == 1)
            s->Pin(1);
        // Rows 40 apart leave 4 pixels between the 36-high sliders.
        y += 40;
    }
    RowLabel(g, a, y, L"MProgress", 16);
    auto* p = static_cast<MProgress*>(g.Make(L"MProgress", Rect(a.left + kLabelWidth, y + 2, a.right - 10, y + 14)));
    p->SetImage(L"img_progress_bk.png", L"img_progress_fg.png");
    p->SetProgress(62);
    p->SetRun(1);
    y += 28;
    RowLabel(g, a, y, L"MLevelCtrl", 16);
    auto* level = static_cast<MLevelCtrl*>(g.Make(L"MLevelCtrl", Rect(a.left + kLabelWidth, y, a.left + kLabelWidth + 140, y + 16)));
    level->SetImage(L"img_level.png", 4);
    // Range 1 to 6, shown at level 4.
    level->SetRangeValue(1, 6);
    level->SetLevelValue(4);
    y += 30;
    RowLabel(g, a, y, L"MSpinButton", 28);
    auto* spin = static_cast<MSpinButton*>(g.Make(L"MSpinButton", Rect(a.left + kLabelWidth, y, a.left + kLabelWidth + 80, y + 28)));
    spin->SetRange(0, 255);
    spin->SetCurValue(128);
    g.Label(Rect(a.left + kLabelWidth + 100, y, a.left + kLabelWidth + 190, y + 28), L"CSpinButton", 12, 0xFFB4C0CC);
    auto* typed = static_cast<MSpinButton*>(g.Make(L"CSpinButton", Rect(a.left + kLabelWidth + 190, y, a.left + kLabelWidth + 270, y + 28)));
    typed->SetRange(1, 60);
    typed->SetCurValue(16);
    y += 40;
    RowLabel(g, a, y, L"CirclePalette", 20);
    auto* wheel = static_cast<CirclePalette*>(g.Make(L"CirclePalette", Rect(a.left + kLabelWidth, y, a.left + kLabelWidth + 140, y + 140)));
    wheel->SetImage(L"img_circlepalette.png", 1);
    // The thumb goes to a point inside the 140 × 140 wheel, 110 right and 50 down from its corner.
    wheel->MoveThumb(Point(a.left + kLabelWidth + 110, y + 50));
    g.Label(Rect(a.left + kLabelWidth + 156, y, a.right, y + 20), L"MPalette", 12, 0xFFB4C0CC);
    auto* palette = static_cast<MPalette*>(g.Make(L"MPalette", Rect(a.left + kLabelWidth + 156, y + 22, a.right - 10, y + 140)));
    palette->SetThumbImage(L"img_palette_thumb.png");
    palette->SetSelectColor(0x3C14DC);
}});

// Column 1, order 1; the chooser reaches down to the area's bottom edge, the only control here
// sized by the area's height.
const RegisterSection kColourChooser({L"Colour chooser", 1, 1, 190, [](GalleryDialog& g, Rect a) {
    RowLabel(g, a, a.top, L"CColorPalette");
    auto* chooser = static_cast<CColorPalette*>(
        g.Make(L"CColorPalette", Rect(a.left + kLabelWidth, a.top, a.right - 10, a.bottom)));
    chooser->SetSelectColor(0xD9B629);
}});

// Column 2, order 0, the tallest section at 640.
const RegisterSection kContainers({L"Tabs, lists, texts, areas and pictures", 2, 0, 640, [](GalleryDialog& g, Rect a) {
    int y = a.top;
    // A horizontal strip over its pages; the second item pinned under the mouse.
    auto* tabs = g.Add<MTabCtrl>(Rect(a.left, y, a.right, y + 34), 1, 1);
    const wchar_t* names[] = {L"Keys", L"Macros", L"Lighting", L"Settings"};
    for (int i = 0; i < 4; ++i) {
        // Each item gets its own 28-high MTabLayout page below the strip, made through the strip
        // and holding one caption; InsertItem then links item i to that page.
        auto* page = tabs->CreatePanel(L"MTabLayout", g.NextId(), Rect(a.left, y + 36, a.right, y + 64));
        if (auto* panel = static_cast<MPanel*>(page))
            if (auto* text = static_cast<MText*>(panel->CreateControl(L"MText", g.NextId(), Rect(a.left + 8, y + 36, a.right, y + 64),
                                                                       (std::wstring(L"Page \u201c") + names[i] + L"\u201d of an MTabLayout").c_str())))
                text->SetTextColor(0xFFB4C0CC);
        tabs->InsertItem(UINT(i), names[i], nullptr, page, 3, 0);
    }
    tabs->SetItemWidth(100, 60, 1);
    // Index 2 selects "Lighting".
    tabs->SetSelectItem(2);
    y += 70;
    // A HoverTabs so one item can be set hovered; its items get no pages.
    auto* side = g.Add<HoverTabs>(Rect(a.left, y, a.left + 130, y + 120), 1, 1);
    side->SetTabType(TAB_VERTICAL);
    side->SetTabCtrlHeight(36);
    const wchar_t* sideNames[] = {L"Profiles", L"Macros", L"Devices"};
    for (int i = 0; i < 3; ++i)
        side->InsertItem(UINT(i), sideNames[i], nullptr, nullptr, 3, 0);
    // Runs after all three items are in and before selection and hover are set.
    side->RefreshItems();
    side->SetSelectItem(0);
    // "Devices" is shown hovered while "Profiles" stays selected.
    side->HoverItem(2);
    side->SetRresponse(0); // kept as it is, to show the hover look
    auto* list = static_cast<MListBox*>(g.Make(L"MListBox", Rect(a.left + 140, y, a.right, y + 120)));
    const wchar_t* rows[] = {L"Aurora", L"Ember", L"Glacier", L"Meadow", L"Nightfall", L"Solstice"};
    for (const wchar_t* r : rows)
        list->AddItem(r);
    list->SetCurSel(1);
    y += 132;
    auto* marked = static_cast<MText*>(g.Make(L"MText", Rect(a.left, y, a.right, y + 22), L"MText: profile Aurora is active"));
    marked->SetTextColor(0xFFE6EDF5);
    // Only the word "Aurora" is drawn in the mark colour.
    marked->SetMarkText(L"Aurora", 0xFF29B6D9);
    auto* shadowed = static_cast<MText*>(g.Make(L"MText", Rect(a.left, y + 24, a.right, y + 46), L"With a shadow, right-aligned"));
    shadowed->EnableShadow(1);
    shadowed->SetAlignment(DT_RIGHT);
    auto* wrapped = static_cast<MText*>(g.Make(L"MText", Rect(a.left, y + 48, a.right, y + 90),
        L"Multi-line text wraps at the control's width and keeps every word; \u591a\u8bed\u8a00\u6587\u672c\u4e5f\u53ef\u4ee5\u663e\u793a\u3002"));
    wrapped->EnableMultiLine(1);
    wrapped->SetTextColor(0xFFB4C0CC);
    auto* backed = static_cast<MText*>(g.Make(L"MText", Rect(a.left, y + 92, a.right, y + 114), L"Text on its own background"));
    backed->EnableTextBack(1, 0xFF1E5A6B);
    // Advances 124 past the four text lines, the last of which ends at y + 114.
    y += 124;
    // Three areas: a framed one, one with only the first alpha argument set, and one with the
    // second set after SetDirection(0).
    auto* solid = static_cast<CArea*>(g.Make(L"CArea", Rect(a.left, y, a.left + 130, y + 40)));
    solid->SetTransparent(0, 0, 0x40301E);
    solid->SetFrame(1, 0xFF29B6D9);
    auto* ramp = static_cast<CArea*>(g.Make(L"CArea", Rect(a.left + 145, y, a.left + 275, y + 40)));
    ramp->SetTransparent(100, 0, 0xD9B629);
    auto* sideways = static_cast<CArea*>(g.Make(L"CArea", Rect(a.left + 290, y, a.right, y + 40)));
    sideways->SetDirection(0);
    sideways->SetTransparent(0, 90, 0x6B5A1E);
    g.Label(Rect(a.left, y + 42, a.right, y + 58), L"CArea: framed, vertical and horizontal alpha ramps", 11);
    y += 66;
    // The six show modes of a picture.
    const wchar_t* modes[] = {L"natural", L"tiled", L"stretched", L"nine-grid", L"margins", L"part"};
    for (int m = 0; m < 6; ++m) {
        // Six pictures 73 apart, each 64 × 48, with a 70-wide caption under each.
        const int x = a.left + m * 73;
        auto* pic = static_cast<MPicture*>(g.Make(L"MPicture", Rect(x, y, x + 64, y + 48)));
        // Modes 3 and 4 get a different image from the rest.
        pic->SetImage(m >= 3 && m <= 4 ? L"img_airbladder_bk.png" : L"btn_colorful.png", 1);
        pic->SetAlignment(DT_CENTER, DT_VCENTER);
        // The loop index is cast to enumShowMode, so the caption array must follow the enum's
        // order.
        pic->SetShowMode(enumShowMode(m), 8);
        // Margins and the custom rectangle are set on all six pictures, whatever their mode.
        pic->SetShowModeMID(6, 6, 6, 6);
        pic->SetCustomRect(Rect(8, 8, 20, 20));
        g.Label(Rect(x, y + 50, x + 70, y + 66), modes[m], 11);
    }
    y += 74;
    g.Label(Rect(a.left, y, a.left + 100, y + 16), L"CGifPicture", 11);
    auto* gif = static_cast<CGifPicture*>(g.Make(L"CGifPicture", Rect(a.left, y + 18, a.left + 60, y + 78)));
    gif->SetImage(L"loading.gif", 1);
    gif->SetRunState(1, 0);
    // Added to the paint manager's timer list after its run state is set; the sliding picture
    // below gets the same.
    g.GetPaintManager().AddMTimer(gif);
    g.Label(Rect(a.left + 110, y, a.left + 220, y + 16), L"CPhotoFrame", 11);
    auto* photo = static_cast<CPhotoFrame*>(g.Make(L"CPhotoFrame", Rect(a.left + 110, y + 18, a.left + 180, y + 78)));
    photo->SetImage(L"btn_colorful.png", 1);
    photo->SetShowMode(SHOW_MODE_STRETCH, 0);
    photo->SetPhotoFrame(L"img_airbladder_bk.png", 5);
    g.Label(Rect(a.left + 230, y, a.right, y + 16), L"CSliderPicture", 11);
    auto* slide = static_cast<CSliderPicture*>(g.Make(L"CSliderPicture", Rect(a.left + 230, y + 18, a.right - 10, y + 78)));
    slide->SetImage(L"btn_colorful.png", 1);
    slide->SetShowMode(SHOW_MODE_STRETCH, 0);
    slide->SetRun(1, SLIDER_LEFT);
    g.GetPaintManager().AddMTimer(slide);
}});

} // namespace
} // namespace Demo
