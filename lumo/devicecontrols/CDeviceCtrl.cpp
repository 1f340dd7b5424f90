/*
 * A device list control that draws one row for each device whose state is nonzero. Connected
 * devices (state 1) come first, then listed ones (state 2). Layout places the rows, and both
 * DrawControl and the mouse handlers read them. Every method that reads or changes the items holds
 * m_lock. UpdateControl is called only after the lock is released, because drawing takes the lock
 * again. Hovering a row shows the hand cursor. A press makes that row current and sends
 * MN_LBUTTONDOWN with its index.
 */
#include "lumo/CDeviceCtrl.h"

#include "SingleFace.h"
#include "controls/StripFace.h"
#include "lumo/ControlFactory.h"
#include "lumo/MRender.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

namespace Lumo {
namespace {

// The factory ignores the title argument.
const ControlRegistration kDeviceCtrl{
    {L"CDeviceCtrl",
     [](MObject* p, UINT id, Rect r, const wchar_t*, int v, int e) -> std::unique_ptr<MControl> {
         return std::make_unique<CDeviceCtrl>(p, id, r, v, e);
     },
     true, true, false, EnabledArg::Forced}};

constexpr ARGB kGreyedText = CurrentTheme().disabledText;

} // namespace

CDeviceCtrl::CDeviceCtrl(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    // The row image is a strip of two frames: frame 1 for connected rows, frame 0 for the others.
    m_imageCount = 2;
}

void CDeviceCtrl::AddDevice(const std::wstring& name, int vendorId, int productId, int deviceType, bool listed)
{
    std::lock_guard lock(m_lock);
    DeviceListItem item;
    item.name = name;
    item.vendorId = vendorId;
    item.productId = productId;
    item.deviceType = deviceType;
    item.listed = listed;
    // A listed device starts in state 2, shown greyed; an unlisted one starts hidden in state 0.
    item.state = listed ? 2 : 0;
    m_items.push_back(std::move(item));
}

void CDeviceCtrl::SetDeviceState(int deviceType, int state)
{
    {
        std::lock_guard lock(m_lock);
        // Only the first item of that device type changes; later items of the same type are left
        // as they were.
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].deviceType != deviceType)
                continue;
            m_items[i].state = state;
            // Setting state 0 leaves m_current where it was.
            if (state != 0)
                m_current = int(i);
            break;
        }
        // The count is rebuilt from scratch, so it stays right however many items changed.
        m_connected = 0;
        for (const auto& item : m_items)
            m_connected += item.state == 1 ? 1 : 0;
        Layout();
    }
    UpdateControl(1);
}

void CDeviceCtrl::ResetAllState()
{
    {
        std::lock_guard lock(m_lock);
        for (auto& item : m_items)
            item.state = 0;
        m_connected = 0;
        Layout();
    }
    UpdateControl(1);
}

int CDeviceCtrl::GetCurDeviceType()
{
    std::lock_guard lock(m_lock);
    // Gives 0 when nothing is connected or no valid row is current.
    if (m_connected == 0 || m_current < 0 || m_current >= int(m_items.size()))
        return 0;
    return m_items[std::size_t(m_current)].deviceType;
}

void CDeviceCtrl::ClearList()
{
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
        m_connected = 0;
        m_hover = -1;
        m_current = -1;
    }
    UpdateControl(1);
}

std::vector<DeviceListItem> CDeviceCtrl::GetItems()
{
    std::lock_guard lock(m_lock);
    // Returns a copy, so the caller can read it without the lock.
    return m_items;
}

// Rows from the top: every connected entry, then every listed one, each in vector order.
// Called under the lock; the face and the hit tests both read the rows it places.
void CDeviceCtrl::Layout()
{
    int row = 0;
    for (auto& item : m_items)
        item.rect = Rect();
    // With nothing connected, every row stays empty, so listed devices are hidden too.
    if (m_connected == 0)
        return;
    for (int wanted : {1, 2})
        for (auto& item : m_items)
            if (item.state == wanted) {
                // For states [2, 1, 2, 0], item 1 takes row 0, item 0 takes row 1 and item 2 takes
                // row 2. Each row starts kRowPitch below the previous one.
                item.rect = Rect(0, row * kRowPitch, m_rect.Width(), row * kRowPitch + kRowHeight);
                ++row;
            }
}

int CDeviceCtrl::RowAt(Point pt) const
{
    // Rows are stored relative to the control, so the point is moved into that frame first.
    const Point local(pt.x - m_rect.left, pt.y - m_rect.top);
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].state != 0 && m_items[i].rect.PtInRect(local))
            return int(i);
    return -1;
}

void CDeviceCtrl::DrawControl(Canvas& dc, Rect)
{
    DrawSingleFace(*this, dc, [&](Canvas& cache) {
        std::lock_guard lock(m_lock);
        Layout();
        const FontSpec font = GetFontSpec();
        for (const auto& item : m_items) {
            if (item.state == 0 || item.rect.IsRectEmpty())
                continue;
            const bool connected = item.state == 1;
            if (m_image)
                StripFace::DrawFrame(cache, m_image, connected ? 1 : 0, item.rect, kRowBorder, kRowBorder, kRowBorder,
                                     kRowBorder);
            MRender::DrawString(cache, item.name, item.rect, font, connected ? m_textColor : kGreyedText, DT_CENTER,
                                DT_VCENTER);
        }
    });
}

int CDeviceCtrl::OnControlMouseMove(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    int changed = 0;
    {
        std::lock_guard lock(m_lock);
        const bool inside = m_rect.PtInRect(pt);
        // Still over the same row: only the cursor is refreshed, and 1 is returned without a
        // redraw.
        if (inside && m_hover >= 0 && m_hover < int(m_items.size())) {
            const auto& hovered = m_items[std::size_t(m_hover)];
            if (hovered.state != 0 && hovered.rect.PtInRect(Point(pt.x - m_rect.left, pt.y - m_rect.top))) {
                if (m_manager)
                    m_manager->ShowCursor(CursorKind::Hand);
                return 1;
            }
        }
        const int hover = inside ? RowAt(pt) : -1;
        changed = hover != m_hover;
        m_hover = hover;
        // The cursor is set while inside, and once more on leaving, so the arrow comes back.
        if (m_manager && (inside || changed))
            m_manager->ShowCursor(hover >= 0 ? CursorKind::Hand : CursorKind::Arrow);
    }
    if (changed)
        UpdateControl(1);
    return changed;
}

int CDeviceCtrl::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 1;
    int pressed = -1;
    {
        std::lock_guard lock(m_lock);
        if (m_hover < 0 || m_hover >= int(m_items.size()))
            m_hover = RowAt(pt); // a press without a move before it
        if (m_hover >= 0) {
            m_current = m_hover;
            pressed = m_hover;
        }
    }
    if (pressed >= 0)
        SendMessageW(MN_LBUTTONDOWN, UINT(pressed), 0);
    return 1;
}

int CDeviceCtrl::OnControlLButtonUp(UINT, Point) { return m_enabled ? 1 : 0; }

} // namespace Lumo
