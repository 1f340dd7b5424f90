/*
 * Implements a drop-down selector whose item list lives in MComboBox under m_lock. A release over
 * the box copies the items into a CComboBoxWnd popup placed below the box, or above it when there
 * is no room, and that popup hosts a CComboBoxList that draws and scrolls the rows. A chosen row
 * travels from the list to the popup and then to the box as MN_CLICK with COMBO_CHOSEN, and the
 * box selects it and reports MN_CLICK to its own parent. When the popup's window ends it tells the
 * box through COMBO_LIST_CLOSED, unless it was orphaned; an orphaned popup deletes itself. The
 * box's face is four cells (normal, hover, pressed, disabled) drawn through Face::DrawCells.
 */
#include "lumo/MComboBox.h"

#include "FaceCache.h"
#include "StripFace.h"
#include "lumo/ControlFactory.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"
#include "lumo/PlatformWindow.h"
#include "lumo/PopupTracker.h"
#include "lumo/Theme.h"

#include <cairo.h>

namespace Lumo {
namespace {

constexpr ARGB kDisabledText = CurrentTheme().disabledText;
// Colour of the scroll thumb drawn inside the list.
constexpr ARGB kScrollThumb = 0xB0556270;

// The box ignores the title argument. The list is always created enabled, whatever was asked.
const ControlRegistration kCombo{{L"MComboBox",
                                  [](MObject* parent, UINT id, Rect rect, const wchar_t*, int visible, int enabled) {
                                      return std::unique_ptr<MControl>(
                                          std::make_unique<MComboBox>(parent, id, rect, visible, enabled));
                                  },
                                  true, true, false, EnabledArg::Used}};
const ControlRegistration kComboList{{L"CComboBoxList",
                                      [](MObject* parent, UINT id, Rect rect, const wchar_t*, int visible, int) {
                                          return std::unique_ptr<MControl>(
                                              std::make_unique<CComboBoxList>(parent, id, rect, visible, 1));
                                      },
                                      true, false, false, EnabledArg::Forced}};

// The small down arrow of a face drawn without a skin image.
void DrawArrow(Canvas& dc, const Rect& cell, ARGB color)
{
    cairo_t* cr = dc.Cairo();
    // The chevron is 10 px wide and 5 px tall, centred 18 px in from the cell's right edge. The
    // colour's alpha is ignored and the stroke is opaque. Saving and restoring keeps the line
    // settings from leaking into later cairo drawing.
    const double cx = cell.right - 18, cy = cell.top + cell.Height() / 2.0;
    cairo_save(cr);
    cairo_set_source_rgba(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, cx - 5, cy - 2.5);
    cairo_line_to(cr, cx, cy + 2.5);
    cairo_line_to(cr, cx + 5, cy - 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

// ---- the list ----

CComboBoxList::CComboBoxList(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    m_dblClk = 1;
}

void CComboBoxList::SetItems(std::vector<ComboItem> items)
{
    {
        // The lock covers only the swap; hot row and scroll reset after it because old indices
        // mean nothing for the new items.
        std::lock_guard lock(m_lock);
        m_items = std::move(items);
    }
    m_hot = -1;
    m_offset = 0;
    UpdateControl(1);
}

int CComboBoxList::GetCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_items.size());
}

// Example: 10 rows of 30 px in a 200-px list give 300 - 200 = 100. When the rows fit, the result
// is 0.
int CComboBoxList::GetMaxOffset() const { return std::max(0, GetCount() * kRowHeight - m_rect.Height()); }

int CComboBoxList::RowAt(Point pt) const
{
    if (!m_rect.PtInRect(pt))
        return -1;
    // Rows are counted from the scrolled top, so the offset is added before dividing. A point
    // below the last row gives -1.
    const int row = (pt.y - m_rect.top + m_offset) / kRowHeight;
    return row < GetCount() ? row : -1;
}

void CComboBoxList::SetHotRow(int row)
{
    if (row == m_hot)
        return;
    m_hot = row;
    // Keep the row in view.
    if (row >= 0) {
        // The list scrolls just far enough to show the whole row, to its top when above the view
        // or to its bottom when below it. Example: row 7 of 30 px in a 200-px view at offset 0
        // ends at 240, so the offset becomes 40.
        if (row * kRowHeight < m_offset)
            ScrollTo(row * kRowHeight);
        else if ((row + 1) * kRowHeight > m_offset + m_rect.Height())
            ScrollTo((row + 1) * kRowHeight - m_rect.Height());
    }
    UpdateControl(1);
}

void CComboBoxList::ScrollTo(int offset)
{
    m_offset = std::clamp(offset, 0, GetMaxOffset());
    UpdateControl(1);
}

int CComboBoxList::OnControlMouseMove(UINT, Point pt)
{
    const int row = RowAt(pt);
    // Unlike SetHotRow, pointing never scrolls, and leaving the rows sets hot to -1.
    if (row != m_hot) {
        m_hot = row;
        UpdateControl(1);
    }
    return 1;
}

int CComboBoxList::OnControlLButtonDown(UINT, Point pt)
{
    m_pressedRow = RowAt(pt);
    return 1;
}

int CComboBoxList::OnControlLButtonUp(UINT, Point pt)
{
    const int row = RowAt(pt);
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    // A choice needs the press and the release on the same row. The row goes in wParam, and
    // COMBO_CHOSEN tells the popup it is a choice.
    if (row >= 0 && row == pressed)
        SendMessageW(MN_CLICK, UINT(row), COMBO_CHOSEN);
    return 1;
}

int CComboBoxList::OnControlScroll(int, UINT direction, Point)
{
    // A list with no room to scroll returns 0 and leaves the wheel to others.
    if (GetMaxOffset() == 0)
        return 0;
    // One notch: two half-row steps.
    ScrollTo(m_offset + (direction == 1 ? 1 : -1) * kRowHeight);
    return 1;
}

void CComboBoxList::DrawControl(Canvas& dc, Rect)
{
    const Rect r = m_rect;
    if (r.IsRectEmpty())
        return;
    Canvas::ClipGuard clip(dc, r);
    const bool scrolling = GetMaxOffset() > 0;
    // The lock is held for the whole loop so the items cannot change mid-paint.
    std::lock_guard lock(m_lock);
    const int textRight = r.right - (scrolling ? 10 : 4);
    for (int i = 0; i < int(m_items.size()); ++i) {
        const int top = r.top + i * kRowHeight - m_offset;
        // Rows wholly outside the view are skipped; partly visible ones are drawn and clipped.
        if (top + kRowHeight <= r.top || top >= r.bottom)
            continue;
        // When scrolling, 8 px on the right are kept free for the thumb.
        const Rect row(r.left, top, r.right - (scrolling ? 8 : 0), top + kRowHeight);
        if (i == m_hot)
            MRender::DrawRoundRectangle(dc, row, 4, Manager::GetSelectColor());
        const ComboItem& item = m_items[std::size_t(i)];
        int x = row.left + 8;
        if (!item.icon.empty() && m_manager) {
            // Icons come through the window's image cache on each paint and push the text right by
            // their width plus 6.
            if (const ImgResInfo* icon = m_manager->AddImgResInfo(item.icon.c_str(), 1)) {
                const int h = std::min(icon->height, kRowHeight - 6);
                const Rect at(x, top + (kRowHeight - h) / 2, x + icon->frameWidth, top + (kRowHeight - h) / 2 + h);
                StripFace::DrawFrame(dc, icon, 0, at, 0, 0, 0, 0);
                x += icon->frameWidth + 6;
            }
        }
        // A colour with non-zero alpha draws a 14-px swatch before the text.
        if (AlphaOf(item.color)) {
            MRender::DrawRoundRectangle(dc, Rect(x, top + 8, x + 14, top + 22), 3, item.color, 0xFF8A96A3, 1);
            x += 20;
        }
        MRender::DrawString(dc, item.text, Rect(x, top, textRight, top + kRowHeight), GetFontSpec(), m_textColor,
                            DT_LEFT, DT_VCENTER);
    }
    if (scrolling) {
        const int total = int(m_items.size()) * kRowHeight;
        // The thumb is as tall as the visible share, at least 16 px, and moves in proportion to
        // the offset. Example: a 200-px view over 400 px gives h = 100, and offset 100 of 200 puts
        // it 50 px down.
        const int h = std::max(16, r.Height() * r.Height() / std::max(1, total));
        const int y = r.top + (r.Height() - h) * m_offset / std::max(1, total - r.Height());
        MRender::DrawRoundRectangle(dc, Rect(r.right - 5, y, r.right - 1, y + h), 2, kScrollThumb);
    }
}

// ---- the drop-down window ----

CComboBoxWnd::CComboBoxWnd(MComboBox* combo) { m_owner = combo; }

CComboBoxWnd::~CComboBoxWnd()
{
    // Clearing the owner first stops PostNcDestroy from sending COMBO_LIST_CLOSED to a box that is
    // discarding this popup.
    m_owner = nullptr; // no word to the combo box from a window that dies with it
    if (m_hWnd)
        DestroyWindow();
}

bool CComboBoxWnd::Open(HWND ownerWindow, Rect screenRect, const std::wstring& backImage, UINT backId,
                        const std::wstring& backType, std::vector<ComboItem> items, ARGB textColor)
{
    // The colours are set before Create so the first paint already uses them.
    m_pm.SetBackColor(CurrentTheme().windowBody, CurrentTheme().windowBorder);
    if (!Create(ownerWindow, L"ComboBoxWnd", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, screenRect))
        return false;
    // A background picture is stretched over the window as a nine-grid.
    if ((!backImage.empty() && m_pm.LoadBKImage(backImage)) || (backId && m_pm.LoadBKImage(backId, backType)))
        m_pm.SetBackMode(BACK_MODE_NINEGRID, 10);
    // Items and colour reach the list only if it exists after creation.
    if (m_list) {
        m_list->SetTextColor(textColor);
        m_list->SetItems(std::move(items));
    }
    PopupTracker::Open(m_hWnd, ownerWindow);
    return true;
}

void CComboBoxWnd::InitUI(Rect client)
{
    Rect inner = client;
    // The 3 px side and 6 px top and bottom inset matches the 12 px that DropDownRect adds. A list
    // of up to kMaxRows rows therefore fits exactly without scrolling.
    inner.DeflateRect(3, 6);
    auto list = std::make_unique<CComboBoxList>(this, COMBO_LIST_ID, inner);
    m_list = static_cast<CComboBoxList*>(m_pm.AddControl(std::move(list), 1));
}

int CComboBoxWnd::OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    if (id == COMBO_LIST_ID && code == MN_CLICK && lParam == COMBO_CHOSEN) {
        // Closing is posted first: whatever the combo box's owner does with the choice,
        // this window is not destroyed under the list's feet.
        CloseWindow();
        SendMessageToParent(MN_CLICK, wParam, COMBO_CHOSEN);
        return 1;
    }
    return 0;
}

void CComboBoxWnd::Orphan()
{
    m_owner = nullptr;
    m_orphan = true;
    CloseWindow();
}

int CComboBoxWnd::OnDestroy()
{
    // The list is a control of this window and goes with it, so the pointer must not outlive it.
    PopupTracker::Closed(m_hWnd);
    m_list = nullptr;
    return 0;
}

int CComboBoxWnd::PostNcDestroy()
{
    // An orphan has no owner left, so it frees itself here after its window is fully gone.
    if (m_orphan) {
        delete this; // nobody owns an orphaned drop-down but itself
        return 0;
    }
    if (m_owner)
        SendMessageToParent(COMBO_LIST_CLOSED, 0, 0);
    return 0;
}

// ---- the combo box ----

MComboBox::MComboBox(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    // States as the handlers below use them: 0 normal, 1 hover, 2 pressed, 3 disabled.
    m_state = enabled ? 0 : 3;
}

MComboBox::~MComboBox()
{
    // A live popup would be destroyed under its own message handling if the unique_ptr deleted it.
    // It is orphaned and released instead, and it deletes itself in PostNcDestroy.
    if (m_dropDown && m_dropDown->GetSafeHwnd()) {
        m_dropDown->Orphan();
        (void)m_dropDown.release(); // it deletes itself once its window is gone
    }
}

int MComboBox::AddItem(const wchar_t* text, long data, const wchar_t* icon, ARGB color)
{
    return InsertItem(-1, text, data, icon, color);
}

int MComboBox::InsertItem(int index, const wchar_t* text, long data, const wchar_t* icon, ARGB color)
{
    std::lock_guard lock(m_lock);
    // -1 appends and 0 up to size-1 inserts before that item. An index equal to the size is
    // refused, so an empty list accepts only -1.
    if (index < -1 || index >= int(m_items.size()))
        return -1;
    ComboItem item{text ? text : L"", icon ? icon : L"", color, data, Rect()};
    if (index == -1)
        m_items.push_back(std::move(item));
    else {
        m_items.insert(m_items.begin() + index, std::move(item));
        // Inserting at or before the selection shifts it, so the same item stays selected.
        if (m_curSel >= index)
            ++m_curSel;
    }
    return int(m_items.size()) - 1;
}

int MComboBox::DeleteItem(int index)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= int(m_items.size()))
            return 0;
        m_items.erase(m_items.begin() + index);
    }
    // Deleting the selected item clears the selection and the title. Deleting an earlier item
    // shifts the selection index down.
    if (index == m_curSel)
        SetCurSel(-1);
    else if (index < m_curSel)
        --m_curSel;
    return 1;
}

void MComboBox::DelAllItems()
{
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
    }
    m_curSel = -1;
    m_title.clear();
    UpdateControl(1);
}

int MComboBox::GetCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_items.size());
}

int MComboBox::SetCurSel(int index)
{
    std::wstring text;
    {
        std::lock_guard lock(m_lock);
        if (index < -1 || index >= int(m_items.size()))
            return 0;
        // -1 clears the selection and leaves an empty title. The text is copied under the lock and
        // applied after it.
        if (index >= 0)
            text = m_items[std::size_t(index)].text;
    }
    m_curSel = index;
    m_title = text;
    UpdateControl(1);
    return 1;
}

// No selection reads as 0, the same as an item whose data is 0.
long MComboBox::GetCurData() const { return m_curSel < 0 ? 0 : GetItemData(m_curSel); }

int MComboBox::FindData(long data) const
{
    std::lock_guard lock(m_lock);
    // The first item with matching data wins.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].data == data)
            return int(i);
    return -1;
}

int MComboBox::SelectData(long data)
{
    const int index = FindData(data);
    // Returns 0 when no item has that data, and the selection is left as it was.
    return index < 0 ? 0 : SetCurSel(index);
}

int MComboBox::SetItemText(int index, const std::wstring& text)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= int(m_items.size()))
            return 0;
        m_items[std::size_t(index)].text = text;
    }
    // Only a selected item's new text reaches the title.
    if (index == m_curSel) {
        m_title = text;
        UpdateControl(1);
    }
    return 1;
}

std::wstring MComboBox::GetItemText(int index) const
{
    std::lock_guard lock(m_lock);
    return index < 0 || index >= int(m_items.size()) ? std::wstring() : m_items[std::size_t(index)].text;
}

int MComboBox::SetItemData(int index, long data)
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= int(m_items.size()))
        return 0;
    m_items[std::size_t(index)].data = data;
    return 1;
}

long MComboBox::GetItemData(int index) const
{
    std::lock_guard lock(m_lock);
    return index < 0 || index >= int(m_items.size()) ? 0 : m_items[std::size_t(index)].data;
}

void MComboBox::SetBackImage(const wchar_t* path)
{
    // A path and a resource id exclude each other: setting one clears the other.
    m_backImage = path ? path : L"";
    m_backId = 0;
}

void MComboBox::SetBackImage(UINT id, const std::wstring& type)
{
    m_backImage.clear();
    m_backId = id;
    m_backType = type;
}

void MComboBox::SetScrollResID(UINT vertical, UINT horizontal)
{
    m_scrollV = vertical;
    m_scrollH = horizontal;
}

void MComboBox::SetTextRect(Rect rect)
{
    m_textRect = rect;
    UpdateControl(1);
}

void MComboBox::SetShowModeMID(int left, int top, int right, int bottom)
{
    m_mid[0] = left;
    m_mid[1] = top;
    m_mid[2] = right;
    m_mid[3] = bottom;
    UpdateControl(1);
}

Rect MComboBox::DropDownRect(const Rect& box, int rows, const Rect& workArea)
{
    // Example: 5 rows of 30 px give a 162-px popup. Below a box whose bottom is 700 it would end
    // at 864. With the work area ending at 860 it opens above the box, at the box's full width.
    const int height = rows * CComboBoxList::kRowHeight + 12;
    const Rect below(box.left + 4, box.bottom + 2, box.right - 6, box.bottom + 2 + height);
    if (below.bottom <= workArea.bottom)
        return below;
    return Rect(box.left, box.top - height, box.right, box.top);
}

void MComboBox::OpenDropDown()
{
    // Any previous popup is closed first, so only one is ever open.
    CloseDropDown();
    MWindow* window = m_manager ? m_manager->GetMDialog() : nullptr;
    if (!window || !window->GetSafeHwnd())
        return;
    std::vector<ComboItem> items;
    {
        std::lock_guard lock(m_lock);
        // The popup gets its own copy of the items, so later edits to the box do not reach an open
        // list.
        items = m_items;
    }
    const int rows = std::min(int(items.size()), kMaxRows);
    const Rect screen =
        DropDownRect(window->ClientToScreen(m_rect), rows, GetPlatformBackend().GetWorkArea());
    m_dropDown = std::make_unique<CComboBoxWnd>(this);
    if (!m_dropDown->Open(window->GetSafeHwnd(), screen, m_backImage, m_backId, m_backType, std::move(items),
                          m_textColor)) {
        // A popup whose window failed to open is dropped at once.
        m_dropDown.reset();
        return;
    }
    if (CComboBoxList* list = m_dropDown->GetList()) {
        list->SetFont(m_fontName.c_str(), m_fontSize, m_fontStyle);
        // SetHotRow also scrolls the selected row into view; with no selection it is -1.
        list->SetHotRow(m_curSel); // the keys start from the chosen row
    }
    m_open = 1;
    UpdateControl(1);
}

void MComboBox::CloseDropDown()
{
    // Destroying the popup sends no COMBO_LIST_CLOSED because its destructor clears the owner
    // first, so the flag is cleared here.
    m_dropDown.reset(); // its window's end clears the open flag
    if (m_open) {
        m_open = 0;
        UpdateControl(1);
    }
}

int MComboBox::OnMessage(UINT, UINT code, UINT wParam, LPARAM lParam)
{
    if (code == MN_CLICK && lParam == COMBO_CHOSEN) {
        // The row index from wParam becomes the selection, and the box's own parent gets MN_CLICK
        // with that index.
        SetCurSel(int(wParam));
        SendMessageW(MN_CLICK, wParam, 0);
        return 1;
    }
    if (code == COMBO_LIST_CLOSED) {
        m_open = 0;
        // After the popup closes, the face goes back to normal, or to disabled if the box was
        // disabled meanwhile.
        SetState(m_enabled ? 0 : 3);
        UpdateControl(1);
        return 1;
    }
    return 0;
}

// ---- input ----

void MComboBox::SetState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    UpdateControl(0);
}

void MComboBox::SetControlEnabled(int enabled)
{
    MControlFont::SetControlEnabled(enabled);
    m_state = enabled ? 0 : 3;
    // Disabling also closes any open popup.
    if (!enabled)
        CloseDropDown();
}

int MComboBox::OnControlMouseMove(UINT, Point pt)
{
    // Moves during a press are ignored so the pressed face stays put.
    if (!m_enabled || m_pressed)
        return 0;
    SetState(m_rect.PtInRect(pt) ? 1 : 0);
    return 1;
}

int MComboBox::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    SetState(2);
    return 1;
}

int MComboBox::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    if (!m_rect.PtInRect(pt)) {
        SetState(0);
        return 1;
    }
    SetState(1);
    // The popup opens on release over the box, not on press.
    OpenDropDown();
    return 1;
}

int MComboBox::OnControlKeyDown(UINT key, UINT, UINT)
{
    // While the list is open the keys that belong to it reach it through the box, since
    // the drop-down never has the keyboard.
    if (!m_open || !m_dropDown)
        return 0;
    CComboBoxList* list = m_dropDown->GetList();
    if (!list)
        return 0;
    const int count = list->GetCount();
    switch (key) {
    case VK_DOWN:
        // From no hot row, Down goes to row 0 and Up also lands on 0. In an empty list count-1 is
        // -1, so Down leaves no row hot.
        list->SetHotRow(std::min(count - 1, list->GetHotRow() + 1));
        return 1;
    case VK_UP:
        list->SetHotRow(std::max(0, list->GetHotRow() - 1));
        return 1;
    case VK_RETURN:
        if (list->GetHotRow() >= 0) {
            // The row is read before the popup closes, and the choice then runs through OnMessage
            // as if the list had been clicked.
            const int row = list->GetHotRow();
            m_dropDown->CloseWindow();
            OnMessage(0, MN_CLICK, UINT(row), COMBO_CHOSEN);
        }
        return 1;
    case VK_ESCAPE:
        m_dropDown->CloseWindow();
        return 1;
    default:
        return 0;
    }
}

// ---- face ----

void MComboBox::DrawControl(Canvas& dc, Rect)
{
    // An open popup keeps the pressed cell on screen, and disabled overrides everything.
    const int shown = !m_enabled ? 3 : (m_open ? 2 : m_state);
    Face::DrawCells(*this, dc, 4, shown, [&](Canvas& cache, int i, const Rect& cell) {
        if (m_image) {
            StripFace::DrawFrame(cache, m_image, i, cell, 10, 10, 36, 10);
        } else {
            PlainFace::Draw(cache, cell, i);
            DrawArrow(cache, cell, i == 3 ? kDisabledText : CurrentTheme().text);
        }
        // By default the text is inset 6 px and stops 30 px short of the right edge, clear of the
        // arrow. A custom rect is shifted only across, because the cells lie side by side on the
        // same row.
        Rect text = m_textRect.value_or(Rect(6, 6, cell.Width() - 30, cell.Height() - 6));
        text.OffsetRect(cell.left, 0);
        MRender::DrawString(cache, m_title, text, GetFontSpec(), i == 3 ? kDisabledText : m_textColor, DT_LEFT,
                            DT_VCENTER);
    });
}

} // namespace Lumo
