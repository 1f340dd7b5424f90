/*
 * A tab strip whose items each carry a title, an optional image strip, an optional page control, a
 * tooltip, a visibility flag and an optional bottom pin. RefreshItems lays the items out as a row
 * or a column, places their sub-icons, fixes the selection and shows only the selected item's
 * page. Painting builds a three-row face: row 0 shows every item normally, row 1 in its hover look
 * and row 2 in its selected look. DrawControl copies the hovered and selected items' rects from
 * those rows over row 0. Selecting sends MN_CLICK and may start a timer-driven bar that slides
 * from the previous item to the new one.
 */
#include "lumo/MTabCtrl.h"

#include "FaceCache.h"
#include "Registration.h"
#include "core/ImageCache.h"
#include "lumo/MPanel.h"
#include "lumo/MRender.h"
#include "lumo/Theme.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo {
namespace {
constexpr int kTextInset = 12;
} // namespace

MTabCtrl::MTabCtrl(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
}

MTabCtrl::~MTabCtrl()
{
    // Stops any timer this control set on the manager.
    if (m_manager)
        m_manager->KillTimer(this);
}

int MTabCtrl::InsertItem(UINT id, const wchar_t* title, const wchar_t* image, MControl* page, int frames, int width)
{
    TabItemInfo item;
    item.id = id;
    item.title = title ? title : L"";
    item.page = page;
    // A frame count of zero or below, -1 included, becomes 3.
    item.frameCount = frames == -1 || frames <= 0 ? 3 : frames;
    if (image && *image)
        item.image = MRender::LoadImageFromFile(ResolveSkinPath(image));
    if (item.image) {
        // For example, a 90 px strip with 3 frames gives 30 px frames.
        item.frameWidth = item.image->Width() / item.frameCount;
        item.imageHeight = item.image->Height();
    }
    // The width comes from the explicit width, else one frame's width, else kDefaultItemWidth. The
    // rect is only a placeholder at the strip's left edge, since no RefreshItems runs here.
    item.ownWidth = width ? width : item.frameWidth ? item.frameWidth : kDefaultItemWidth;
    item.rect = Rect(m_rect.left, m_rect.top, m_rect.left + item.ownWidth, m_rect.bottom);
    m_items.push_back(std::move(item));
    UpdateControl(1);
    return int(m_items.size()) - 1;
}

void MTabCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    // Erasing shifts later indexes down by one. RefreshItems moves m_selected to the last visible
    // item only when it now lies past the end.
    m_items.erase(m_items.begin() + index);
    if (m_hover == index)
        m_hover = -1;
    RefreshItems();
}

UINT MTabCtrl::GetItemID(int index) const { return index >= 0 && index < GetItemCount() ? m_items[index].id : 0; }

const TabItemInfo* MTabCtrl::GetItemInfo(int index) const
{
    return index >= 0 && index < GetItemCount() ? &m_items[index] : nullptr;
}

void MTabCtrl::SetItemVisible(int index, int visible)
{
    if (index < 0 || index >= GetItemCount())
        return;
    m_items[index].visible = visible ? 1 : 0;
    RefreshItems();
}

void MTabCtrl::PinItemToBottom(int index, int top, int bottom)
{
    // The pin is stored only when top >= bottom. Layout applies it only to vertical strips and
    // only when top > bottom, measured up from the bottom edge. For example, top 80 and bottom 40
    // span bottom - 80 to bottom - 40.
    if (index < 0 || index >= GetItemCount() || top < bottom)
        return;
    m_items[index].pinTop = top;
    m_items[index].pinBottom = bottom;
    RefreshItems();
}

void MTabCtrl::SetItemText(int index, const wchar_t* text)
{
    if (index < 0 || index >= GetItemCount())
        return;
    m_items[index].title = text ? text : L"";
    UpdateControl(1);
}

void MTabCtrl::SetTabTooltip(int index, const std::wstring& text)
{
    // Nothing is repainted; the tooltip is read on the next hover.
    if (index >= 0 && index < GetItemCount())
        m_items[index].tooltip = text;
}

void MTabCtrl::SetItemWidth(int width, int minWidth, int refresh)
{
    m_requestedWidth = width;
    m_minWidth = minWidth;
    // With a minimum set, the strip's inner width is shared among all items, hidden ones included.
    // A share below the minimum uses the minimum, otherwise the smaller of the share and the
    // request. For example, inner width 600 over 4 items with request 120 and minimum 80 gives
    // 120, and 300 over 4 gives 80. An unchanged result returns early, even when refresh is asked
    // for.
    int effective = width;
    if (minWidth > 0 && GetItemCount() > 0) {
        const int room = (m_rect.Width() - m_padLeft - m_padRight) / GetItemCount();
        effective = room < minWidth ? minWidth : room <= width ? room : width;
    }
    if (effective == m_itemWidth)
        return;
    m_itemWidth = effective;
    if (refresh)
        RefreshItems();
}

void MTabCtrl::SetItemHeight(int height, int minHeight, int refresh)
{
    m_requestedHeight = height;
    m_minHeight = minHeight;
    int effective = height;
    if (minHeight > 0) {
        const int room = m_rect.Height() - m_padTop - m_padBottom;
        effective = room < minHeight ? minHeight : room <= height ? room : height;
    }
    if (effective == m_subIconHeight)
        return;
    // The result is stored in m_subIconHeight, which RefreshItems uses as the sub-icon's side, not
    // as the item height.
    m_subIconHeight = effective;
    if (refresh)
        RefreshItems();
}

// These setters and the padding setters do not relayout; they take effect at the next
// RefreshItems.
void MTabCtrl::SetTabCtrlWidth(int width) { m_tabWidth = width; }
void MTabCtrl::SetTabCtrlHeight(int height) { m_itemHeight = height; }

void MTabCtrl::SetLeftRightPading(int left, int right)
{
    m_padLeft = left;
    m_padRight = right;
}

void MTabCtrl::SetTopBottomPading(int top, int bottom)
{
    m_padTop = top;
    m_padBottom = bottom;
}

void MTabCtrl::SetTabType(TAB_TYPE type)
{
    m_type = type;
    RefreshItems();
}

void MTabCtrl::SetTextColors(ARGB normal, ARGB selected, ARGB hover)
{
    m_normalColor = normal;
    m_selectedColor = selected;
    m_hoverColor = hover;
    UpdateControl(1);
}

int MTabCtrl::SetSubIconImage(const wchar_t* path, int frames)
{
    const ImgResInfo* info = Face::LoadStrip(m_manager, path, frames);
    if (!info)
        return 0;
    m_subIcon = info;
    RefreshItems();
    return 1;
}

void MTabCtrl::RefreshItems()
{
    const TabItemInfo* first = m_items.empty() ? nullptr : &m_items.front();
    // The width comes from m_itemWidth, else the first item's own width, else the default. The
    // height comes from m_itemHeight, else the first item's image height.
    int width = m_itemWidth ? m_itemWidth : first ? first->ownWidth : kDefaultItemWidth;
    int height = m_itemHeight ? m_itemHeight : first ? first->imageHeight : 0;
    if (height <= 0) // no image to measure: the strip's own height
        height = m_rect.Height() - m_padTop - m_padBottom;
    if (m_type == TAB_VERTICAL)
        width = m_tabWidth ? m_tabWidth : m_rect.Width() - m_padLeft - m_padRight;
    int x = m_rect.left + m_padLeft, y = m_rect.top + m_padTop;
    int lastVisible = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        TabItemInfo& item = m_items[i];
        if (!item.visible) {
            // Hidden items get empty rects so hit tests and ItemAt pass over them.
            item.rect = Rect();
            item.subIconRect = Rect();
            continue;
        }
        lastVisible = i;
        if (m_type == TAB_VERTICAL && item.pinTop > item.pinBottom) {
            // Pinned items hang from the bottom edge and do not advance y, so the next item takes
            // the slot they would have used.
            item.rect = Rect(x, m_rect.bottom - item.pinTop, x + width, m_rect.bottom - item.pinBottom);
        } else {
            item.rect = Rect(x, y, x + width, y + height);
            // Vertical items are separated by 1 px; horizontal items touch.
            if (m_type == TAB_VERTICAL)
                y += height + 1;
            else
                x += width;
        }
        item.subIconRect = Rect();
        if (m_subIcon) {
            const int side = m_subIconHeight > 0 ? m_subIconHeight : m_subIcon->height;
            // The sub-icon is a square inset 4 px from the item's top-right corner.
            item.subIconRect = Rect(item.rect.right - side - 4, item.rect.top + 4, item.rect.right - 4, item.rect.top + 4 + side);
        }
    }
    // lastVisible is -1 when no item is visible.
    if (m_selected >= GetItemCount())
        m_selected = lastVisible;
    ShowPages();
    UpdateControl(1);
}

void MTabCtrl::ShowPages()
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (MControl* page = m_items[i].page)
            page->SetVisible(i == m_selected ? 1 : 0);
}

int MTabCtrl::SetSelectItem(int index)
{
    // An out-of-range index or the current selection returns the current selection without a
    // notification.
    if (index < 0 || index >= GetItemCount() || index == m_selected)
        return m_selected;
    m_previous = m_selected;
    m_selected = index;
    m_hover = -1;
    // The watch is taken before the notification because its handler may delete this control.
    const LifeWatch alive = Watch();
    SendMessageW(MN_CLICK, UINT(index), 0);
    if (!alive)
        return -1; // the handler removed the strip
    ShowPages();
    // The slide runs only when animation is on, there is a manager and something was selected
    // before. The previous index is returned.
    if (m_animate && m_manager && m_previous >= 0) {
        m_animationStep = 1;
        m_manager->SetTimer(this, kAnimationTimer, kAnimationMs);
    }
    UpdateControl(0);
    return m_previous;
}

MControl* MTabCtrl::CreatePanel(const wchar_t* className, UINT id, Rect rect)
{
    MControl* page = nullptr;
    // The page is created through the parent when the parent is an MPanel, otherwise through the
    // manager. A created page has SetRunTimer(1) applied, and null is returned when creation
    // fails.
    if (auto* panel = dynamic_cast<MPanel*>(m_parent))
        page = panel->CreateControl(className, id, rect, nullptr, 0, 1);
    else if (m_manager)
        page = m_manager->CreateControl(1, m_parent, className, id, rect, nullptr, 0, 1);
    if (page)
        page->SetRunTimer(1);
    return page;
}

int MTabCtrl::ItemAt(Point pt) const
{
    // Returns the first visible item containing the point, or -1.
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[i].visible && m_items[i].rect.PtInRect(pt))
            return i;
    return -1;
}

void MTabCtrl::PaintRow(Canvas& cache, int row, const Rect& cell)
{
    const int dx = cell.left - m_rect.left, dy = cell.top - m_rect.top;
    for (const TabItemInfo& item : m_items) {
        if (!item.visible)
            continue;
        Rect r = item.rect;
        r.OffsetRect(dx, dy);
        // The frame follows the row but is capped at the strip's last frame. For example, a
        // 2-frame strip in row 2 uses frame 1, and a single-frame strip always uses 0.
        const int frame = item.frameCount <= 1 ? 0 : std::min(row, item.frameCount - 1);
        // Items without an image get a rounded backdrop in the hover and selected rows.
        if (row == 2 && !item.image)
            MRender::DrawRoundRectangle(cache, Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2), 6, CurrentTheme().accent);
        else if (row == 1 && !item.image)
            MRender::DrawRoundRectangle(cache, Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2), 6, CurrentTheme().surfaceHover);
        // In the selected row, image items take the theme's accent colour and text-only items
        // m_selectedColor.
        const ARGB color = row == 2 ? (item.image ? CurrentTheme().accent : m_selectedColor) : row == 1 ? m_hoverColor : m_normalColor;
        if (m_type == TAB_VERTICAL) {
            int textLeft = r.left + kTextInset;
            if (item.image) {
                const Rect src(frame * item.frameWidth, 0, (frame + 1) * item.frameWidth, item.imageHeight);
                // The image is centred vertically, and the title starts 8 px past it.
                const int y = r.top + (r.Height() - item.imageHeight) / 2;
                cache.DrawScaled(item.image->Frame(), src, Rect(textLeft, y, textLeft + item.frameWidth, y + item.imageHeight));
                textLeft += item.frameWidth + 8;
            }
            MRender::DrawString(cache, item.title, Rect(textLeft, r.top, r.right - 4, r.bottom), GetFontSpec(), color,
                                DT_LEFT, DT_VCENTER);
        } else if (item.image) {
            const Rect src(frame * item.frameWidth, 0, (frame + 1) * item.frameWidth, item.imageHeight);
            // In a horizontal strip an image item shows only its image, centred across the item
            // and kImageTop below its top.
            const int x = r.left + (r.Width() - item.frameWidth) / 2;
            cache.DrawScaled(item.image->Frame(), src,
                             Rect(x, r.top + kImageTop, x + item.frameWidth, r.top + kImageTop + item.imageHeight));
        } else {
            // An item without a picture shows its title, so the strip is never blank.
            MRender::DrawString(cache, item.title, r, GetFontSpec(), color, DT_CENTER, DT_VCENTER);
        }
        if (m_subIcon && !item.subIconRect.IsRectEmpty()) {
            Rect s = item.subIconRect;
            s.OffsetRect(dx, dy);
            // The sub-icon uses frame 1 in the hover row and 0 otherwise.
            Face::DrawFrame(cache, m_subIcon, row == 1 ? 1 : 0, s);
        }
    }
}

void MTabCtrl::DrawControl(Canvas& dc, Rect)
{
    const int w = m_rect.Width(), h = m_rect.Height();
    // The face: row 0 for the whole strip, the hovered item from row 1, the selected from row 2.
    Face::DrawCells(*this, dc, 3, 0, [&](Canvas& cache, int row, const Rect& cell) { PaintRow(cache, row, cell); });
    const Canvas* cache = GetMemDC();
    // Without a cache or with a zero-sized control nothing is copied.
    if (!cache || w <= 0 || h <= 0)
        return;
    auto copyItem = [&](int index, int row) {
        if (index < 0 || index >= GetItemCount() || !m_items[index].visible)
            return;
        const Rect r = m_items[index].rect.Intersect(m_rect);
        if (r.IsRectEmpty())
            return;
        // The rows sit side by side in the cache, each w wide, so row * w selects the row. For
        // example, w 400 and an item at control x 100..180 copy from cache x 900..980.
        dc.CopyFrom(*cache, Rect(row * w + r.left - m_rect.left, r.top - m_rect.top, row * w + r.right - m_rect.left,
                                 r.bottom - m_rect.top),
                    r.TopLeft());
    };
    // The hover is copied first and the selection last, so the selected look wins. The hover copy
    // is skipped when both are the same item.
    if (m_hover != m_selected)
        copyItem(m_hover, 1);
    copyItem(m_selected, 2);
    if (m_animationStep > 0 && m_previous >= 0 && m_previous < GetItemCount() && m_selected >= 0) {
        // The change animation: a bar slides from the previous item to the new one.
        const Rect a = m_items[m_previous].rect, b = m_items[m_selected].rect;
        // A linear blend from the old rect to the new. For example, from 0 to 200 at step 3 of 10
        // gives 60.
        auto mix = [&](int from, int to) { return from + (to - from) * m_animationStep / kAnimationSteps; };
        // The bar is 3 px wide along the new item's left edge in a vertical strip, and 3 px high
        // along its bottom in a horizontal one.
        const Rect bar = m_type == TAB_VERTICAL ? Rect(b.left, mix(a.top, b.top), b.left + 3, mix(a.bottom, b.bottom))
                                                : Rect(mix(a.left, b.left), b.bottom - 3, mix(a.right, b.right), b.bottom);
        MRender::DrawColor(dc, bar, CurrentTheme().accent);
    }
}

int MTabCtrl::OnControlTimer()
{
    if (m_animationStep <= 0)
        return 0;
    // Once the step passes kAnimationSteps it is reset to 0, which stops the bar from being drawn,
    // and the timer is killed.
    if (++m_animationStep > kAnimationSteps) {
        m_animationStep = 0;
        if (m_manager)
            m_manager->KillTimer(this, kAnimationTimer);
    }
    UpdateControl(0);
    return 1;
}

void MTabCtrl::ClearHover()
{
    if (m_hover < 0)
        return;
    m_hover = -1;
    // The tooltip is cleared only if this control owns it.
    if (m_manager && m_manager->GetTooltipOwner() == this)
        ClearTooltip();
    UpdateControl(0);
}

int MTabCtrl::OnControlMouseMove(UINT, Point pt)
{
    if (!m_rect.PtInRect(pt)) {
        ClearHover();
        return 0;
    }
    const int index = ItemAt(pt);
    // Staying on the same item returns early, so the tooltip is not set again on every move.
    if (index == m_hover)
        return 1;
    ClearHover();
    if (index >= 0) {
        m_hover = index;
        const TabItemInfo& item = m_items[index];
        // The tooltip falls back to the title; when both are empty no tooltip is shown.
        const std::wstring& tip = item.tooltip.empty() ? item.title : item.tooltip;
        if (!tip.empty())
            SetTooltip(tip, item.rect);
        UpdateControl(0);
    }
    return 1;
}

int MTabCtrl::OnControlLButtonDown(UINT, Point pt)
{
    // Presses only matter on a sub-icon, and they send MN_ITEMDOWN with the item's index.
    // Selection happens on release.
    if (!m_enabled || !m_subIcon)
        return 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_items[i].visible && m_items[i].subIconRect.PtInRect(pt)) {
            SendMessageW(MN_ITEMDOWN, UINT(i), 0);
            return 1;
        }
    }
    return 0;
}

int MTabCtrl::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // The release selects the item hovered at the last move, and only if the pointer is still on
    // it.
    if (m_hover >= 0 && m_items[m_hover].rect.PtInRect(pt)) {
        SetSelectItem(m_hover);
        return 1;
    }
    return 0;
}

namespace {
const ControlRegistration kTabCtrl{Reg::Untitled<MTabCtrl>(L"MTabCtrl")};
} // namespace

} // namespace Lumo
