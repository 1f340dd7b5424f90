/*
 * A list of text rows, each holding a long of caller data and an image index, registered under the
 * class name DListBox. Callers fill it with AddString or InsertString and look rows up by index,
 * text or data. A press selects a row and sends MN_LBUTTONDOWN; a release sends MN_CLICK. ShowEdit
 * opens the in-place editor over the selected row for renaming, and EditEnded writes accepted text
 * back and sends MN_EDITEND. Rows are handled while m_lock is held, and messages are sent after
 * the lock is released.
 */
#include "lumo/DListBox.h"

#include "DeviceRegistration.h"
#include "InPlaceEdit.h"
#include "SingleFace.h"
#include "controls/StripFace.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

namespace Lumo {
namespace {

const ControlRegistration kDListBox{AlwaysEnabledRow<DListBox>(L"DListBox", false, true, EnabledArg::NotTaken)};

constexpr int kEditBorder = 6;

// The editor's height for a font size, and how far above the centred box it starts.
int EditorHeight(int size)
{
    switch (size) {
    case 8: return size + 4;
    case 14: return size + 6;
    case 16: return size + 8;
    default: return size + 6;
    }
}

} // namespace

DListBox::DListBox(MObject* parent, UINT id, Rect rect, int visible)
    : CRowListOf<DListItem>(parent, id, rect, visible, 32), m_hoverColor(Manager::GetSelectColor()),
      m_selectColor(Manager::GetSelectColor())
{
    m_imageCount = 2;
}

DListBox::~DListBox() = default;

int DListBox::AddString(const wchar_t* text, int image) { return AddString(text, 0, image); }

int DListBox::AddString(const wchar_t* text, long data, int image) { return InsertString(-1, text, image, data); }

// With three rows, the indexes -1, 0, 1 and 2 pass this check and 3 returns -1, so adding after
// the last row goes through -1. On an empty list, any index from -1 up passes.
int DListBox::InsertString(int index, const wchar_t* text, int image, long data)
{
    {
        std::lock_guard lock(m_lock);
        // -1 or an empty list appends; an index that names no row is refused.
        if (index < -1 || (!m_items.empty() && index > int(m_items.size()) - 1))
            return -1;
    }
    auto item = std::make_unique<DListItem>();
    item->text = text ? text : L"";
    item->image = image;
    item->data = data;
    return PutRow(index, std::move(item));
}

std::wstring DListBox::GetItemText(int index)
{
    std::lock_guard lock(m_lock);
    return Valid(index) ? m_items[std::size_t(index)]->text : std::wstring();
}

// An invalid index returns 0, the same value as a row whose data is 0.
long DListBox::GetItemData(int index)
{
    std::lock_guard lock(m_lock);
    return Valid(index) ? m_items[std::size_t(index)]->data : 0;
}

int DListBox::SetItemData(int index, long data)
{
    std::lock_guard lock(m_lock);
    if (!Valid(index))
        return 0;
    m_items[std::size_t(index)]->data = data;
    return 1;
}

int DListBox::ModifyItemString(int index, const wchar_t* text)
{
    std::lock_guard lock(m_lock);
    if (!Valid(index))
        return 0;
    m_items[std::size_t(index)]->text = text ? text : L"";
    return 1;
}

// The first exact, case-sensitive match wins, and a null text looks for an empty one.
int DListBox::FindString(const wchar_t* text)
{
    std::lock_guard lock(m_lock);
    const std::wstring wanted = text ? text : L"";
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->text == wanted)
            return int(i);
    return -1;
}

int DListBox::FindItemData(long data)
{
    std::lock_guard lock(m_lock);
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->data == data)
            return int(i);
    return -1;
}

long DListBox::GetCurData()
{
    std::lock_guard lock(m_lock);
    return Valid(m_selected) ? m_items[std::size_t(m_selected)]->data : 0;
}

// Returns the found index, or -1; when no row holds the data, the selection stays as it was.
int DListBox::SetCurData(long data)
{
    const int index = FindItemData(data);
    if (index >= 0)
        SetCurSel(index);
    return index;
}

// The second argument is unused. On failure it returns 0 and keeps the earlier frame.
int DListBox::SetEditImage(const wchar_t* path, int)
{
    if (!m_manager || !path)
        return 0;
    const ImgResInfo* frame = m_manager->AddImgResInfo(path, 4);
    if (!frame)
        return 0;
    m_editFrame = frame;
    return 1;
}

void DListBox::ShowEdit()
{
    if (!m_renameEnabled || !m_enabled)
        return;
    std::wstring text;
    Rect box;
    {
        std::lock_guard lock(m_lock);
        if (!Valid(m_selected))
            return;
        text = m_items[std::size_t(m_selected)]->text;
        const Rect row = RowRect(m_selected);
        // Example: a row at top 64 that is 32 high, with 14-pixel text, gives h = 20, lift = 1 and
        // top = 64 + 6 - 1 = 69, so the box spans 69..89.
        const int h = EditorHeight(m_fontSize);
        const int lift = m_fontSize == 14 || m_fontSize == 16 ? 1 : 0;
        const int top = row.top + (row.Height() - h) / 2 - lift;
        // The box starts at m_textLeft, doubled when an image list is set, and ends 10 pixels
        // short of the row's right edge.
        box = Rect(row.left + m_textLeft * (m_imageList ? 2 : 1), top, row.right - 10, top + h);
    }
    OpenEditor(m_selected, box, text, kRenameLimit, false, true, m_editBack);
}

void DListBox::EditEnded(int row, bool accepted, const std::wstring& text)
{
    {
        std::lock_guard lock(m_lock);
        // A rejected edit, a row that no longer exists since the edit began, or unchanged text
        // sends nothing.
        if (!accepted || !Valid(row) || m_items[std::size_t(row)]->text == text)
            return;
        m_items[std::size_t(row)]->text = text;
    }
    SendMessageW(MN_EDITEND, 0, LPARAM(row));
}

int DListBox::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    int pressed;
    {
        std::lock_guard lock(m_lock);
        pressed = RowAt(pt);
        m_hovered = pressed;
        // A press between rows clears the hover but keeps the selection.
        if (pressed >= 0)
            m_selected = pressed;
    }
    if (pressed >= 0) {
        const LifeWatch alive = Watch();
        SendMessageW(MN_LBUTTONDOWN, UINT(pressed), 0);
        if (!alive)
            return 1; // the handler removed the list
        // An edit open on another row is accepted only after the notification. If EndEdit returns
        // false, the method returns at once without redrawing.
        if (m_edited >= 0 && m_edited != pressed && !EndEdit(true))
            return 1;
    }
    UpdateControl(1);
    return 1;
}

int DListBox::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    int released;
    {
        std::lock_guard lock(m_lock);
        released = RowAt(pt);
        // The release also selects its row, so pressing one row and releasing on another leaves
        // the second selected; this method does not redraw.
        if (released >= 0)
            m_selected = released;
    }
    if (released >= 0)
        SendMessageW(MN_CLICK, UINT(released), 0);
    return 1;
}

void DListBox::DrawControl(Canvas& dc, Rect)
{
    DrawSingleFace(*this, dc, [&](Canvas& cache) {
        const FontSpec font = GetFontSpec();
        std::lock_guard lock(m_lock);
        for (int row = FirstVisible(); row <= LastVisible(); ++row) {
            DListItem& item = *m_items[std::size_t(row)];
            item.rect = FaceRowRect(row);
            const Rect& r = item.rect;
            const bool selected = row == m_selected;
            // The edited row gets no highlight, and when a row is both hovered and selected it
            // takes the hover colour.
            if (row != m_edited && (row == m_hovered || selected))
                MRender::DrawColor(cache, Rect(1, r.top, r.right, r.bottom), row == m_hovered ? m_hoverColor : m_selectColor);
            if (m_image && m_image->image) {
                const int fw = m_image->frameWidth, fh = m_image->height;
                // The image is centred in kIconColumn and in the row, using frame 1 for the
                // selected row and frame 0 for the others.
                const int x = (kIconColumn - fw) / 2, y = r.top + (r.Height() - fh) / 2;
                StripFace::DrawFrame(cache, m_image, selected ? 1 : 0, Rect(x, y, x + fw, y + fh), 0, 0, 0, 0);
            }
            if (row == m_edited) {
                // The edited row draws frame 1 of the edit picture, with kEditBorder for all four
                // borders, and no text of its own.
                StripFace::DrawFrame(cache, m_editFrame, 1, Rect(m_textLeft - 3, r.top, r.right - 6, r.bottom),
                                     kEditBorder, kEditBorder, kEditBorder, kEditBorder);
                continue;
            }
            MRender::DrawString(cache, item.text, Rect(m_textLeft, r.top, r.right, r.bottom), font, m_textColor, DT_LEFT,
                                DT_VCENTER);
        }
    });
}

} // namespace Lumo
