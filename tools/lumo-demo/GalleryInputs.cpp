// The gallery's edit fields, combo boxes and pop-up menu.
#include "Gallery.h"

#include "lumo/MButton.h"
#include "lumo/MComboBox.h"
#include "lumo/MEdit.h"
#include "lumo/MenuWnd.h"

namespace Demo {
using namespace Lumo;

namespace {

// Command id given to the key menu when it is created.
constexpr UINT kMenuCommand = WM_USER + 801;
// Width of each row caption; a row's cells start right after it.
constexpr int kRowLabelWidth = 96;

void RowLabel(GalleryDialog& g, const Rect& area, int y, const wchar_t* text, int height = 30)
{
    g.Label(Rect(area.left, y, area.left + kRowLabelWidth, y + height), text, 12, 0xFFB4C0CC);
}

// Cell x is area.left + 96 + column × step; with area.left 20 and step 112, column 2 starts at 20
// + 96 + 224 = 340.
Rect Cell(const Rect& area, int column, int y, int width, int height, int step)
{
    const int x = area.left + kRowLabelWidth + column * step;
    return Rect(x, y, x + width, y + height);
}

// Opens the key menu of the program's key page under a point of the gallery window.
void OpenMenu(GalleryDialog& g, Point client)
{
    auto* menu = new MenuWnd(&g); // a menu deletes itself when it closes
    // The point is converted from the gallery's client coordinates to screen coordinates before
    // the menu is created.
    if (!menu->Create(g.GetSafeHwnd(), g.ClientToScreen(client), kMenuCommand, L"img_menu_bk.png", 30, 200,
                      BACK_MODE_NINEGRID)) {
        delete menu; // never shown: nobody else will
        return;
    }
    menu->AddMenu(L"Restore default", 606, L"img_menu_restore.png");
    menu->AddMenu(L"Macro\u2026", 608);
    menu->AddMenu(L"System shortcut\u2026", 609);
    menu->AddSeparator();
    menu->AddMenu(L"Disable", 607);
    // The check is set by the item's text, so the "Disable" caption must stay unique in this menu.
    menu->SetItemCheck(L"Disable", 1);
}


// The gallery's push button that opens the menu under itself.
class MenuButton : public MButton {
public:
    MenuButton(MObject* parent, UINT id, Rect rect, GalleryDialog& gallery)
        : MButton(parent, id, rect, L"Key menu"), m_gallery(gallery)
    {
    }
    int OnControlLButtonUp(UINT flags, Point pt) override
    {
        // The base handler runs first and its result is returned unchanged.
        const int result = MButton::OnControlLButtonUp(flags, pt);
        // Opens only when the button is enabled and the release point is inside it, so releasing
        // after dragging off the button opens nothing; the menu goes 2 pixels below the button's
        // left edge.
        if (m_enabled && m_rect.PtInRect(pt))
            OpenMenu(m_gallery, Point(m_rect.left, m_rect.bottom + 2));
        return result;
    }

private:
    // Held by reference, so the gallery must outlive the button.
    GalleryDialog& m_gallery;
};


MEdit* Edit(GalleryDialog& g, Rect rect, const wchar_t* text, int enabled = 1)
{
    // Passes visible 1 and the given enabled flag; every field uses the same four-part image.
    auto* edit = static_cast<MEdit*>(g.Make(L"MEdit", rect, text, 1, enabled));
    edit->SetImage(L"img_edit.png", 4);
    return edit;
}

// The second AddItem argument is each entry's item data.
void FillLanguages(MComboBox* combo)
{
    combo->SetImage(L"img_combobox.png", 4);
    combo->SetBackImage(L"img_combobox_drop.png");
    combo->AddItem(L"English", 1033);
    combo->AddItem(L"\u7B80\u4F53\u4E2D\u6587", 2052);
    combo->AddItem(L"Deutsch", 1031);
    combo->AddItem(L"Fran\u00E7ais", 1036);
    combo->AddItem(L"Espa\u00F1ol", 3082);
    combo->AddItem(L"\u65E5\u672C\u8A9E", 1041);
    combo->AddItem(L"Polski", 1045);
}

// Column 1, order 2, 156 high: rows start at a.top, +38 and +76, and the 52-high multi-line field
// ends at +128.
const RegisterSection kEdits({L"Edit fields", 1, 2, 156, [](GalleryDialog& g, Rect a) {
    const int step = 112;
    RowLabel(g, a, a.top, L"text");
    Edit(g, Cell(a, 0, a.top, 104, 30, step), L"Aurora");
    Edit(g, Cell(a, 1, a.top, 104, 30, step), L"")->SetTipInfo(L"Profile name");
    auto* password = Edit(g, Cell(a, 2, a.top, 104, 30, step), L"secret");
    password->EnablePassWord(1);
    password->SetPassWordChar(L'\u25CF');

    int y = a.top + 38;
    RowLabel(g, a, y, L"editing");
    auto* editing = Edit(g, Cell(a, 0, y, 216, 30, step), L"\u914D\u7F6E\u6587\u4EF6 Aurora");
    // The editor is opened first, then characters 5 to 11 are selected in it.
    editing->ShowEditor();
    editing->SetSel(5, 11);
    auto* number = Edit(g, Cell(a, 2, y, 104, 30, step), L"1200");
    number->SetNumberOnly(1);
    // Digits only, at most 5 characters.
    number->SetLimitText(5);
    number->SetIconImage(L"img_edit_clear.png", 4);

    y += 38;
    RowLabel(g, a, y, L"multi-line");
    auto* rich = static_cast<MEdit*>(g.Make(L"MRichEdit", Cell(a, 0, y, 216, 52, step),
                                            L"Lighting follows the music.\n\u706F\u5149\u968F\u97F3\u4E50\u53D8\u5316"));
    rich->SetImage(L"img_edit.png", 4);
    Edit(g, Cell(a, 2, y, 104, 30, step), L"disabled", 0);
}});

// Column 2, order 1, 120 high; the second row starts 50 below the first and ends at +88.
const RegisterSection kCombos({L"Combo boxes and menu", 2, 1, 120, [](GalleryDialog& g, Rect a) {
    const int step = 112;
    RowLabel(g, a, a.top, L"states", 38);
    auto* normal = static_cast<MComboBox*>(g.Make(L"MComboBox", Cell(a, 0, a.top, 104, 38, step)));
    FillLanguages(normal);
    normal->SetCurSel(0);
    // Made through Add so it is a Pinned type; Pin runs last, after the items and selection are in
    // place.
    auto* hover = g.Add<Pinned<MComboBox>>(Cell(a, 1, a.top, 104, 38, step));
    FillLanguages(hover);
    hover->SetCurSel(1);
    hover->Pin(1);
    auto* disabled = static_cast<MComboBox*>(g.Make(L"MComboBox", Cell(a, 2, a.top, 104, 38, step), nullptr, 1, 0));
    FillLanguages(disabled);
    disabled->SetCurSel(2);

    const int y = a.top + 50;
    RowLabel(g, a, y, L"list, menu", 38);
    auto* list = static_cast<MComboBox*>(g.Make(L"MComboBox", Cell(a, 0, y, 104, 38, step)));
    FillLanguages(list);
    list->SetCurSel(1);
    // The menu button takes column 2 of the second row; column 1 stays empty.
    const Rect button = Cell(a, 2, y, 104, 38, step);
    g.Add<MenuButton>(button, g)->SetImage(L"btn_apply.png", 4);
}});

} // namespace
} // namespace Demo
