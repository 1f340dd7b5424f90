/*
 * Implements a list of fixed-height rows, each holding text, an optional image-list icon and a
 * long value, drawn in one face cell. Every change to the item vector goes through Changed, which
 * resizes the inherited panel's virtual height so the vertical scroll bar follows the item count.
 * Mouse handlers find rows with RowAt and report them to the parent through MN_ notifications that
 * carry the row index. EditItem places a child MEdit over a row for renaming; OnMessage takes its
 * MN_EDITEND, copies a non-empty result into the item and passes MN_EDITEND on.
 */
#include "lumo/MListBox.h"

#include "FaceCache.h"
#include "Registration.h"
#include "lumo/MImageList.h"
#include "lumo/MRender.h"
#include "lumo/Theme.h"
#include "lumo/Manager.h"
#include "lumo/Notifications.h"

#include <algorithm>

namespace Lumo {
namespace {
// Icon side length, and text inset from the row's left and right edges, in pixels.
constexpr int kIcon = 20;
constexpr int kInset = 10;
} // namespace

MListBox::MListBox(MObject* parent, UINT id, Rect rect, int visible) : MPanel(parent, id, rect, visible, 1)
{
    m_textColor = CurrentTheme().text;
}

MListBox::~MListBox() = default;

// Example: 12 items set the virtual height to 12 * kRowHeight.
void MListBox::Changed()
{
    SetVirtualHeight(GetCount() * kRowHeight);
    UpdateControl(1);
}

int MListBox::AddItem(const wchar_t* text, int image, long data) { return InsertItem(-1, text, image, data); }

// An index of -1 appends; any other value outside 0..count returns -1 without inserting. A
// selection at or after the insert point moves down one so it stays on the same item: with row 2
// selected, inserting at 1 makes the selection 3.
int MListBox::InsertItem(int index, const wchar_t* text, int image, long data)
{
    if (index < -1 || index > GetCount())
        return -1;
    if (index == -1)
        index = GetCount();
    m_items.insert(m_items.begin() + index, Item{text ? text : L"", image, data});
    if (m_selected >= index)
        ++m_selected;
    Changed();
    return index;
}

// Deleting the selected row clears the selection, and a selection below it moves up one. Hover is
// reset because row indices shift.
void MListBox::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_items.erase(m_items.begin() + index);
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    m_hover = -1;
    Changed();
}

void MListBox::DelAllItems()
{
    m_items.clear();
    m_selected = m_hover = -1;
    Changed();
}

// An index of -1 clears the selection; any other out-of-range index returns 0.
int MListBox::SetCurSel(int index)
{
    if (index < -1 || index >= GetCount())
        return 0;
    m_selected = index;
    UpdateControl(1);
    return 1;
}

std::wstring MListBox::GetItemText(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[index].text : std::wstring();
}

void MListBox::SetItemText(int index, const wchar_t* text)
{
    if (index < 0 || index >= GetCount())
        return;
    m_items[index].text = text ? text : L"";
    UpdateControl(1);
}

long MListBox::GetItemData(int index) const { return index >= 0 && index < GetCount() ? m_items[index].data : 0; }

// Rows are laid out from the panel's top in unscrolled coordinates, narrowed by the scroll bar's
// thickness while the bar shows.
Rect MListBox::RowRect(int index) const
{
    const int top = m_rect.top + index * kRowHeight;
    return Rect(m_rect.left, top, m_rect.right - (IsVScrolling() ? kScrollThickness : 0), top + kRowHeight);
}

// Converts a y in the same unscrolled coordinates to a row, giving -1 above the list or past the
// last row.
int MListBox::RowAt(Point pt) const
{
    if (pt.y < m_rect.top)
        return -1;
    const int row = (pt.y - m_rect.top) / kRowHeight;
    return row < GetCount() ? row : -1;
}

void MListBox::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        const Point offset = GetScrollOffset();
        const Canvas::ClipGuard clip(cache, cell);
        // dx and dy move row rectangles into the cache cell and up by the vertical scroll offset;
        // rows outside the cell are skipped.
        const int dx = cell.left - m_rect.left, dy = cell.top - m_rect.top - offset.y;
        for (int i = 0; i < GetCount(); ++i) {
            Rect r = RowRect(i);
            r.OffsetRect(dx, dy);
            if (r.bottom < cell.top || r.top > cell.bottom)
                continue;
            if (i == m_selected)
                MRender::DrawColor(cache, r, Manager::GetSelectColor());
            else if (i == m_hover)
                MRender::DrawColor(cache, r, CurrentTheme().surfaceHover);
            int textLeft = r.left + kInset;
            if (m_images && m_items[i].image >= 0) {
                m_images->DrawItemIcon(cache, Rect(textLeft, r.top + (kRowHeight - kIcon) / 2, textLeft + kIcon,
                                                   r.top + (kRowHeight + kIcon) / 2),
                                       m_items[i].image, 0);
                textLeft += kIcon + 8;
            }
            // The row being renamed gets no text, so only the edit over it shows.
            if (i != m_editing)
                MRender::DrawString(cache, m_items[i].text, Rect(textLeft, r.top, r.right - kInset, r.bottom),
                                    GetFontSpec(), m_textColor, DT_LEFT, DT_VCENTER);
        }
    });
}

int MListBox::OnControlMouseMove(UINT, Point pt)
{
    // The bounds test takes the scroll offset back off pt, while RowAt uses pt as given.
    const int row = m_rect.PtInRect(Point(pt.x, pt.y - GetScrollOffset().y)) ? RowAt(pt) : -1;
    if (row != m_hover) {
        m_hover = row;
        UpdateControl(1);
    }
    return row >= 0 ? 1 : 0;
}

int MListBox::OnControlLButtonDown(UINT, Point pt)
{
    const int row = RowAt(pt);
    if (row < 0)
        return 0;
    m_selected = row;
    UpdateControl(1);
    SendMessageW(MN_LBUTTONDOWN, UINT(row), 0);
    return 1;
}

int MListBox::OnControlLButtonDblClk(UINT, Point pt)
{
    if (RowAt(pt) < 0)
        return 0;
    // Reports m_selected, the row set by the press, rather than looking up the row under the
    // point.
    SendMessageW(MN_DBLCLK, UINT(m_selected), 0);
    return 1;
}

int MListBox::OnControlRButtonUp(UINT, Point pt)
{
    const int row = RowAt(pt);
    if (row < 0)
        return 0;
    SendMessageW(MN_RCLICK, UINT(row), 0);
    return 1;
}

// Refuses out-of-range rows, and any row while the list scrolls vertically. A previous rename
// field is removed so only one exists. Returns false if the factory cannot create an MEdit.
bool MListBox::EditItem(int index)
{
    if (index < 0 || index >= GetCount() || IsVScrolling())
        return false;
    if (MControl* old = GetControl(kRenameEditId))
        RemoveControl(old);
    Rect r = RowRect(index);
    r.DeflateRect(4, 3);
    MControl* edit = CreateControl(L"MEdit", kRenameEditId, r, m_items[index].text.c_str());
    if (!edit)
        return false;
    m_editing = index;
    UpdateControl(1);
    return true;
}

int MListBox::OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    if (id == kRenameEditId) {
        // An empty title keeps the old text. The edit is hidden, not removed. The forwarded
        // MN_EDITEND carries lParam 1 only when text was taken, and other messages from the rename
        // field are swallowed.
        if (code == MN_EDITEND && m_editing >= 0) {
            auto* edit = dynamic_cast<MControlFont*>(GetControl(kRenameEditId));
            const bool taken = edit && !edit->GetTitle().empty();
            if (taken)
                m_items[m_editing].text = edit->GetTitle();
            m_editing = -1;
            if (edit)
                edit->SetVisible(0);
            UpdateControl(1);
            SendMessageW(MN_EDITEND, 0, taken ? 1 : 0);
        }
        return 1;
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

namespace {
// Registers MListBox by name for the factory.
const ControlRegistration kList{Reg::VisibleOnly<MListBox>(L"MListBox")};
} // namespace

} // namespace Lumo
