/*
 * Implements popup menus. MenuWnd owns a popup window, fills it with MenuItem controls that are
 * plain, check or separator items, and stacks them vertically in Layout. Each item follows the
 * mouse through four visual states and sends MN_CLICK or MN_CHECK to the menu. MenuWnd::OnMessage
 * turns that into m_message posted to the owner window, then closes the popup. The window's
 * teardown deletes the MenuWnd object unless the destructor started the teardown, which m_deleting
 * records.
 */
#include "lumo/MenuWnd.h"

#include "FaceCache.h"
#include "StripFace.h"
#include "lumo/ControlFactory.h"
#include "lumo/MRender.h"
#include "lumo/Notifications.h"
#include "lumo/PlatformWindow.h"
#include "lumo/PopupTracker.h"
#include "lumo/Theme.h"

#include <cairo.h>

namespace Lumo {
namespace {

constexpr ARGB kDisabledText = CurrentTheme().disabledText;
constexpr ARGB kSeparator = CurrentTheme().line;
constexpr ARGB kCheckMark = CurrentTheme().accent;

// Items built through the factory are always created enabled (last argument 1), whatever the
// caller passed.
const ControlRegistration kMenuItem{{L"MenuItem",
                                     [](MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int) {
                                         return std::unique_ptr<MControl>(
                                             std::make_unique<MenuItem>(parent, id, rect, title, visible, 1));
                                     },
                                     true, true, true, EnabledArg::Forced}};

// Strokes a check mark as two round-capped lines. The points are fractions of the box height, so
// the mark scales with the box. The colour's alpha is ignored and always drawn opaque.
void DrawTick(Canvas& dc, const Rect& box, ARGB color)
{
    cairo_t* cr = dc.Cairo();
    cairo_save(cr);
    cairo_set_source_rgba(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0, 1);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double x = box.left, y = box.top, s = box.Height();
    cairo_move_to(cr, x + s * 0.15, y + s * 0.55);
    cairo_line_to(cr, x + s * 0.4, y + s * 0.8);
    cairo_line_to(cr, x + s * 0.85, y + s * 0.25);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

// ---- items ----

MenuItem::MenuItem(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled)
{
    // States are 0 normal, 1 hover, 2 pressed and 3 disabled. They match the four cells
    // DrawControl paints.
    m_state = enabled ? 0 : 3;
}

void MenuItem::SetState(int state)
{
    // An unchanged state skips the redraw.
    if (state == m_state)
        return;
    m_state = state;
    UpdateControl(0);
}

void MenuItem::SetControlEnabled(int enabled)
{
    MControlFont::SetControlEnabled(enabled);
    // Enabling or disabling resets the visual state, dropping any hover or press.
    m_state = enabled ? 0 : 3;
}

void MenuItem::SetCheck(int check)
{
    // Only a change in truth value counts, so 1 and 2 are the same check. The stored value is
    // normalized to 0 or 1.
    if ((check != 0) == (m_check != 0))
        return;
    m_check = check ? 1 : 0;
    UpdateControl(1);
}

int MenuItem::OnControlMouseMove(UINT, Point pt)
{
    // Separators and disabled items ignore the mouse. Returning 0 leaves the event to others.
    if (!m_enabled || m_kind == Kind::Separator)
        return 0;
    if (!m_pressed)
        SetState(m_rect.PtInRect(pt) ? 1 : 0);
    return 1;
}

int MenuItem::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || m_kind == Kind::Separator || !m_rect.PtInRect(pt))
        return 0;
    SetState(2);
    return 1;
}

int MenuItem::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled || m_kind == Kind::Separator)
        return 0;
    // It is a click only if the press began on this item (state 2) and the release is also inside
    // it. A drag off the item cancels the click.
    const bool click = m_state == 2 && m_rect.PtInRect(pt);
    SetState(m_rect.PtInRect(pt) ? 1 : 0);
    if (!click)
        return 1;
    if (m_kind == Kind::Check) {
        SetCheck(!m_check);
        // Check items toggle first, then send the new check value as lParam.
        SendMessageW(MN_CHECK, 0, m_check);
    } else {
        SendMessageW(MN_CLICK, 0, 0);
    }
    return 1;
}

void MenuItem::DrawControl(Canvas& dc, Rect)
{
    const int w = m_rect.Width(), h = m_rect.Height();
    if (w <= 0 || h <= 0)
        return;
    if (m_kind == Kind::Separator) {
        // A separator is a one-pixel line across the middle of the item, inset by m_margin at both
        // ends.
        const int y = m_rect.top + h / 2;
        MRender::DrawColor(dc, Rect(m_rect.left + m_margin, y, m_rect.right - m_margin, y + 1), kSeparator);
        return;
    }
    // Four state cells are painted. A disabled item always shows cell 3, whatever m_state holds.
    Face::DrawCells(*this, dc, 4, m_enabled ? m_state : 3, [&](Canvas& cache, int i, const Rect& cell) {
        const int x0 = cell.left;
        if (i == 1 || i == 2)
            MRender::DrawRoundRectangle(cache, Rect(x0 + m_margin, 1, x0 + w - m_margin, h - 1), 4,
                                        i == 2 ? (m_selectColor & 0x00FFFFFFu) | 0xC0000000u : m_selectColor);
        int x = x0 + m_margin + 10;
        if (m_image) {
            // The icon height is capped at h - 4 so it never touches the item edges. Each state
            // cell uses the icon frame with the same index.
            const int ih = std::min(m_image->height, h - 4);
            Face::DrawFrame(cache, m_image, i, Rect(x, (h - ih) / 2, x + m_image->frameWidth, (h + ih) / 2));
            x += m_image->frameWidth + 8;
        }
        // Check items keep 28 pixels on the right for the 16-pixel tick box, which ends 8 pixels
        // before the margin.
        const int right = x0 + w - m_margin - (m_kind == Kind::Check ? 28 : 8);
        MRender::DrawString(cache, m_title, Rect(x, 0, right, h), GetFontSpec(), i == 3 ? kDisabledText : m_textColor,
                            DT_LEFT, DT_VCENTER);
        if (m_kind == Kind::Check && m_check)
            DrawTick(cache, Rect(x0 + w - m_margin - 24, (h - 16) / 2, x0 + w - m_margin - 8, (h + 16) / 2),
                     i == 3 ? kDisabledText : kCheckMark);
    });
}

// ---- the menu ----

MenuWnd::MenuWnd(MObject* owner) : m_fontName(Manager::GetFontName()), m_fontSize(Manager::GetFontWidth())
{
    m_owner = owner;
}

MenuWnd::~MenuWnd()
{
    // Set before DestroyWindow, so PostNcDestroy does not delete this object a second time.
    m_deleting = true; // a menu deleted by its owner must not delete itself again
    if (m_hWnd)
        DestroyWindow();
}

int MenuWnd::Create(HWND ownerWindow, Point at, UINT message, const std::wstring& background, int backModeValue,
                    int width, enumBackMode mode)
{
    m_ownerWindow = ownerWindow;
    m_message = message;
    m_at = at;
    // Zero or negative width falls back to 300. The window starts only 2 * kPadding high, and
    // Layout sizes it.
    m_width = width > 0 ? width : 300;
    if (!MPopupWnd::Create(ownerWindow, L"Menu Window", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST,
                           Rect(at.x, at.y, at.x + m_width, at.y + 2 * kPadding)))
        return 0;
    if (!background.empty())
        m_pm.LoadBKImage(background);
    m_pm.SetBackMode(mode, backModeValue);
    // The popup is registered with PopupTracker here and removed again in OnDestroy.
    PopupTracker::Open(m_hWnd, ownerWindow);
    Layout();
    return m_hWnd ? 1 : 0;
}

int MenuWnd::AddMenu(const std::wstring& title, UINT id, const std::wstring& icon, int, int)
{
    const FontSpec font{m_fontName, m_fontSize, m_fontStyle};
    // Room for the text with the item's margins (and the icon), so that no title is cut.
    int needed = MRender::MeasureString(title, font).cx + 9 + 2 * (5 + 10);
    auto item = std::make_unique<MenuItem>(this, id, Rect(), title.c_str());
    MenuItem* added = static_cast<MenuItem*>(m_pm.AddControl(std::move(item), 1));
    added->SetFont(m_fontName.c_str(), m_fontSize, m_fontStyle);
    added->SetSelectColor(m_selectColor);
    added->SetSideMargin(m_textMargin);
    if (!icon.empty() && added->SetImage(icon.c_str(), 4))
        needed += added->GetImageSize().cx / 4 + 8;
    // The menu only ever widens. A narrower item never shrinks a width set earlier.
    m_width = std::max(m_width, needed);
    m_items.push_back(added);
    Layout();
    return -1;
}

void MenuWnd::AddSeparator()
{
    // Each separator takes the next id from m_nextSeparatorId and has an empty title.
    auto item = std::make_unique<MenuItem>(this, m_nextSeparatorId++, Rect(), L"");
    MenuItem* added = static_cast<MenuItem*>(m_pm.AddControl(std::move(item), 1));
    added->SetKind(MenuItem::Kind::Separator);
    added->SetRresponse(0);
    m_items.push_back(added);
    Layout();
}

MenuItem* MenuWnd::FindItem(const std::wstring& title) const
{
    // Returns the first non-separator whose title matches exactly. When two items share a title,
    // only the first one can be found.
    for (MenuItem* item : m_items)
        if (item->GetKind() != MenuItem::Kind::Separator && item->GetTitle() == title)
            return item;
    return nullptr;
}

int MenuWnd::SetItemTitle(const std::wstring& title, const std::wstring& newTitle)
{
    MenuItem* item = FindItem(title);
    if (!item)
        return 0;
    item->SetTitle(newTitle.c_str());
    item->UpdateControl(1);
    return 1;
}

int MenuWnd::SetItemVisible(const std::wstring& title, int visible)
{
    MenuItem* item = FindItem(title);
    if (!item)
        return 0;
    // A layout pass follows, because hidden items take no vertical space.
    item->SetVisible(visible);
    Layout();
    return 1;
}

int MenuWnd::SetItemEnable(const std::wstring& title, int enable)
{
    MenuItem* item = FindItem(title);
    if (!item)
        return 0;
    item->SetEnabled(enable);
    return 1;
}

int MenuWnd::SetItemCheck(const std::wstring& title, int check)
{
    MenuItem* item = FindItem(title);
    if (!item)
        return 0;
    // Setting a check turns the item into a check item for good.
    item->SetKind(MenuItem::Kind::Check);
    item->SetCheck(check);
    return 1;
}

void MenuWnd::Layout()
{
    int y = kPadding;
    for (MenuItem* item : m_items) {
        // Hidden items get an empty rect, so they neither draw nor take hits.
        if (!item->IsVisible()) {
            item->SetControlRect(Rect());
            continue;
        }
        const int h = item->GetKind() == MenuItem::Kind::Separator ? 5 : kItemHeight;
        // Item rects are in window coordinates, inset 2 pixels on each side. Separators are 5
        // pixels high and every other item is kItemHeight.
        item->SetControlRect(Rect(2, y, m_width - 2, y + h));
        item->UpdateControl(1);
        y += h;
    }
    if (!m_hWnd)
        return;
    const int height = y + kPadding;
    // The menu stays on the work area: near its bottom or right edge it opens upwards or
    // to the left of the point.
    const Rect work = GetPlatformBackend().GetWorkArea();
    int left = m_at.x, top = m_at.y;
    // For example, with work.bottom 1080, m_at.y 1000 and height 200, the menu would end at 1200,
    // so it opens upwards at top = 800. It is never placed above work.top.
    if (top + height > work.bottom)
        top = std::max(work.top, m_at.y - height);
    if (left + m_width > work.right)
        left = std::max(work.left, m_at.x - m_width);
    MoveWindow(left, top, m_width, height);
    Invalidate();
}

int MenuWnd::OnMessage(UINT id, UINT code, UINT, LPARAM lParam)
{
    if (code == MN_CLICK || code == MN_CHECK) {
        // For a check the new check value goes in wParam, and for a click wParam is 0. The item id
        // always goes in lParam.
        Lumo::PostMessageW(m_ownerWindow, m_message, code == MN_CHECK ? WPARAM(lParam) : 0, LPARAM(id));
        CloseWindow();
        return 1;
    }
    return 0;
}

int MenuWnd::OnDestroy()
{
    PopupTracker::Closed(m_hWnd);
    return 0;
}

int MenuWnd::PostNcDestroy()
{
    // When the window is destroyed on its own, for example by CloseWindow, the menu object frees
    // itself. The owner must not keep using the pointer after that.
    if (!m_deleting)
        delete this; // the menu's window is gone: so is the menu
    return 0;
}

} // namespace Lumo
