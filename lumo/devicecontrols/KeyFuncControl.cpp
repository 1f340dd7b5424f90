/*
 * A panel of clickable keys built from two static tables: a row of function icons and a six-row
 * keyboard whose caps draw their labels. InitItemInfo fills m_items. Mouse moves track the hovered
 * item and show tooltips, and a press records the clicked item and sends MN_LBUTTONDOWN with its
 * index, which callers then read through GetCurItemData. SetItemCheckByItemData marks one item as
 * checked, and DrawControl chooses each item's strip frame from the hovered, clicked and checked
 * indices. Item rects are relative to the panel; WindowRect offsets them by m_rect for hit tests.
 */
#include "lumo/KeyFuncControl.h"

#include "DeviceRegistration.h"
#include "SingleFace.h"
#include "controls/StripFace.h"
#include "core/ImageCache.h"
#include "lumo/MRender.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

namespace Lumo {
namespace {

const ControlRegistration kKeyFunc{AlwaysEnabledRow<KeyFuncControl>(L"KeyFuncControl", false, true, EnabledArg::NotTaken)};

struct IconEntry {
    const wchar_t* icon;
    int code;
};
// The function row: one icon every 50 pixels.
constexpr IconEntry kIcons[] = {
    {L"icon//icon_pc.png", 249},          {L"icon//icon_cal.png", 242},          {L"icon//icon_email.png", 240},
    {L"icon//icon_multimedia.png", 232},  {L"icon//icon_playpause.png", 238},    {L"icon//icon_stop.png", 236},
    {L"icon//icon_pre.png", 237},         {L"icon//icon_next.png", 239},         {L"icon//icon_vol_down.png", 233},
    {L"icon//icon_vol_up.png", 234},      {L"icon//icon_vol_mute.png", 235},     {L"icon//icon_home.png", 241},
    {L"icon//icon_web_refresh.png", 246}, {L"icon//icon_web_stop.png", 245},     {L"icon//icon_web_backward.png", 243},
    {L"icon//icon_web_foreward.png", 244}, {L"icon//icon_favorites.png", 248},   {L"icon//icon_web_search.png", 247},
};

// left and right are x bounds within the panel. A nonzero bottom makes a cap span two rows: the
// keypad + runs from 109 to 170 and the keypad Enter from 175 to 236.
struct KeyEntry {
    const wchar_t* label;
    int code;
    int left, right;
    int bottom = 0; // 0: one row (28 pixels) high
};
struct KeyRow {
    int top;
    std::vector<KeyEntry> keys;
};

// The virtual keyboard; codes are HID keyboard usages.
const std::vector<KeyRow>& KeyRows()
{
    // 104 keys in six rows, added after the icons in table order. Every code here is 231 or less,
    // so the tooltip test in OnControlMouseMove never matches a key.
    static const std::vector<KeyRow> rows = {
        {38,
         {{L"Esc", 41, 0, 36},     {L"F1", 58, 78, 114},   {L"F2", 59, 117, 153},  {L"F3", 60, 156, 192},
          {L"F4", 61, 195, 231},   {L"F5", 62, 260, 296},  {L"F6", 63, 299, 335},  {L"F7", 64, 338, 374},
          {L"F8", 65, 377, 413},   {L"F9", 66, 442, 478},  {L"F10", 67, 481, 517}, {L"F11", 68, 520, 556},
          {L"F12", 69, 559, 595},  {L"Print", 70, 616, 652}, {L"Scroll Lock", 71, 655, 691},
          {L"Pause", 72, 694, 730}}},
        {76,
         {{L"~", 53, 0, 36},        {L"1", 30, 39, 75},      {L"2", 31, 78, 114},     {L"3", 32, 117, 153},
          {L"4", 33, 156, 192},     {L"5", 34, 195, 231},    {L"6", 35, 234, 270},    {L"7", 36, 273, 309},
          {L"8", 37, 312, 348},     {L"9", 38, 351, 387},    {L"0", 39, 390, 426},    {L"-", 45, 429, 465},
          {L"=", 46, 468, 504},     {L"Back", 42, 507, 595}, {L"Ins", 73, 616, 652},  {L"Home", 74, 655, 691},
          {L"PgUp", 75, 694, 730},  {L"NumLock", 83, 750, 786}, {L"/", 84, 789, 825}, {L"*", 85, 828, 864},
          {L"-", 86, 867, 903}}},
        {109,
         {{L"Tab", 43, 0, 75},     {L"Q", 20, 78, 114},    {L"W", 26, 117, 153},   {L"E", 8, 156, 192},
          {L"R", 21, 195, 231},    {L"T", 23, 234, 270},   {L"Y", 28, 273, 309},   {L"U", 24, 312, 348},
          {L"I", 12, 351, 387},    {L"O", 18, 390, 426},   {L"P", 19, 429, 465},   {L"[", 47, 468, 503},
          {L"]", 48, 507, 542},    {L"\\", 49, 546, 595},  {L"Del", 76, 616, 652}, {L"End", 77, 655, 691},
          {L"PgDn", 78, 694, 730}, {L"7", 95, 750, 786},   {L"8", 96, 789, 825},   {L"9", 97, 828, 864},
          {L"+", 87, 867, 903, 170}}},
        {142,
         {{L"Caps", 57, 0, 85},    {L"A", 4, 88, 124},     {L"S", 22, 127, 163},   {L"D", 7, 166, 202},
          {L"F", 9, 205, 241},     {L"G", 10, 244, 280},   {L"H", 11, 283, 319},   {L"J", 13, 322, 358},
          {L"K", 14, 361, 397},    {L"L", 15, 400, 436},   {L";", 51, 439, 475},   {L"'", 52, 478, 514},
          {L"Enter", 40, 517, 595}, {L"4", 92, 750, 786},  {L"5", 93, 789, 825},   {L"6", 94, 828, 864}}},
        {175,
         {{L"Shift", 225, 0, 101}, {L"Z", 29, 104, 140},   {L"X", 27, 143, 179},   {L"C", 6, 182, 218},
          {L"V", 25, 221, 257},    {L"B", 5, 260, 296},    {L"N", 17, 299, 335},   {L"M", 16, 338, 374},
          {L",<", 54, 377, 413},   {L".>", 55, 416, 452},  {L"/?", 56, 455, 491},  {L"Shift", 229, 494, 595},
          {L"Up", 82, 655, 691},   {L"1", 89, 750, 786},   {L"2", 90, 789, 825},   {L"3", 91, 828, 864},
          {L"Enter", 88, 867, 903, 236}}},
        {208,
         {{L"Ctrl", 224, 0, 50},   {L"Win", 227, 53, 103}, {L"Alt", 226, 106, 156}, {L"Space", 44, 159, 383},
          {L"Alt", 230, 386, 436}, {L"Win", 231, 439, 489}, {L"App", 101, 492, 542}, {L"Ctrl", 228, 545, 595},
          {L"Left", 80, 616, 652}, {L"Down", 81, 655, 691}, {L"Right", 79, 694, 730}, {L"0", 98, 750, 786},
          {L".", 99, 789, 864}}},
    };
    return rows;
}

constexpr int kRowHeight = 28;
constexpr int kSmallestFontPx = 7;

// The font made smaller, down to a limit, until the label fits its cap ("Scroll Lock").
FontSpec FittingFont(FontSpec font, const std::wstring& text, int width)
{
    // Shrinks one pixel at a time and never below 7, so a label that is still too wide at 7 pixels
    // is drawn at 7 anyway.
    while (font.sizePx > kSmallestFontPx && MRender::MeasureString(text, font).cx > width)
        --font.sizePx;
    return font;
}

} // namespace

KeyFuncControl::KeyFuncControl(MObject* parent, UINT id, Rect rect, int visible)
    : MPanel(parent, id, rect, visible, 1)
{
}

KeyFuncControl::~KeyFuncControl() = default;

void KeyFuncControl::Add(int code, Rect rect, const wchar_t* label, const wchar_t* icon)
{
    // Add does not lock; InitItemInfo calls it while holding m_lock. A missing or failed icon
    // leaves icon empty, and the item then draws its text instead.
    auto item = std::make_unique<KeyFuncItem>();
    item->code = code;
    item->rect = rect;
    if (label)
        item->text = label;
    if (icon)
        item->icon = MRender::LoadImageFromFile(ResolveSkinPath(icon));
    m_items.push_back(std::move(item));
}

void KeyFuncControl::InitItemInfo()
{
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
        // The old indices refer to cleared items, so all four are reset before the list is
        // refilled.
        m_hovered = m_clicked = m_checked = m_tooltip = -1;
        for (int i = 0; i < int(std::size(kIcons)); ++i)
            Add(kIcons[i].code, Rect(50 * i, 0, 50 * i + 43, 28), nullptr, kIcons[i].icon);
        for (const KeyRow& row : KeyRows())
            for (const KeyEntry& k : row.keys)
                Add(k.code, Rect(k.left, row.top, k.right, k.bottom ? k.bottom : row.top + kRowHeight), k.label,
                    nullptr);
    }
    UpdateControl(1);
}

void KeyFuncControl::ClearItems()
{
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
        m_hovered = m_clicked = m_checked = m_tooltip = -1;
    }
    UpdateControl(1);
}

void KeyFuncControl::SetItemDesc(int code, const std::wstring& text)
{
    std::lock_guard lock(m_lock);
    // Only the first item with the code changes, and there is no redraw here.
    for (auto& item : m_items)
        if (item->code == code) {
            item->text = text;
            return;
        }
}

void KeyFuncControl::SetItemCheckByItemData(int code, int valueB, int valueC)
{
    {
        std::lock_guard lock(m_lock);
        // Any earlier click is dropped. A code of 0 leaves nothing checked; otherwise the first
        // item matching code, valueB and valueC becomes checked.
        m_clicked = -1;
        m_checked = -1;
        if (code != 0)
            for (std::size_t i = 0; i < m_items.size(); ++i)
                if (m_items[i]->code == code && m_items[i]->valueB == valueB && m_items[i]->valueC == valueC) {
                    m_checked = int(i);
                    break;
                }
    }
    UpdateControl(1);
}

// The first argument is ignored. Returns false until a press lands on an item, and again after
// ClearItems, InitItemInfo or SetItemCheckByItemData reset the click.
bool KeyFuncControl::GetCurItemData(int&, int& code, int& valueB, int& valueC, std::wstring& text)
{
    std::lock_guard lock(m_lock);
    if (m_clicked < 0 || m_clicked >= int(m_items.size()))
        return false;
    const KeyFuncItem& item = *m_items[std::size_t(m_clicked)];
    code = item.code;
    valueB = item.valueB;
    valueC = item.valueC;
    text = item.text;
    return true;
}

int KeyFuncControl::GetItemCount()
{
    std::lock_guard lock(m_lock);
    return int(m_items.size());
}

bool KeyFuncControl::GetItem(int index, std::wstring& text, int& code, Rect& rect)
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= int(m_items.size()))
        return false;
    text = m_items[std::size_t(index)]->text;
    code = m_items[std::size_t(index)]->code;
    rect = m_items[std::size_t(index)]->rect;
    return true;
}

int KeyFuncControl::FrameOf(int index) const
{
    // A clicked or checked item keeps frame 2 even while the mouse is over it.
    if (index == m_checked || index == m_clicked)
        return 2;
    return index == m_hovered ? 1 : 0;
}

Rect KeyFuncControl::WindowRect(const KeyFuncItem& item) const
{
    Rect r = item.rect;
    r.OffsetRect(m_rect.left, m_rect.top);
    return r;
}

int KeyFuncControl::EntryAt(Point pt) const
{
    // Callers hold m_lock, and the first item containing pt wins.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (WindowRect(*m_items[i]).PtInRect(pt))
            return int(i);
    return -1;
}

int KeyFuncControl::OnControlMouseMove(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    const int before = m_hovered;
    std::wstring tip;
    Rect tipRect;
    bool clearTip = false;
    {
        std::lock_guard lock(m_lock);
        // Outside the panel: the cursor becomes an arrow, hover and tooltip are cleared, and the
        // tooltip is removed only if this control owns it.
        if (!m_rect.PtInRect(pt)) {
            if (m_manager)
                m_manager->ShowCursor(CursorKind::Arrow);
            clearTip = m_manager && m_manager->GetTooltipOwner() == this;
            m_hovered = -1;
            m_tooltip = -1;
        } else if (m_hovered >= 0 && m_hovered < int(m_items.size()) &&
                   WindowRect(*m_items[std::size_t(m_hovered)]).PtInRect(pt)) {
            if (m_manager)
                m_manager->ShowCursor(CursorKind::Hand);
            const KeyFuncItem& item = *m_items[std::size_t(m_hovered)];
            if (item.code > 231 && !item.text.empty() && m_tooltip != m_hovered) {
                tip = item.text;
                tipRect = WindowRect(item);
                m_tooltip = m_hovered;
            }
        } else {
            if (m_manager)
                m_manager->ShowCursor(CursorKind::Arrow);
            m_hovered = -1;
            m_tooltip = -1;
            clearTip = m_manager != nullptr;
            m_hovered = EntryAt(pt);
        }
    }
    // The tooltip calls are made after m_lock is released.
    if (clearTip && m_manager)
        m_manager->ClearTooltip();
    if (!tip.empty())
        SetTooltip(tip, tipRect);
    if (m_hovered != before)
        UpdateControl(1);
    return m_rect.PtInRect(pt) ? 1 : 0;
}

int KeyFuncControl::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    int clicked = -1;
    {
        std::lock_guard lock(m_lock);
        // A press without a move before it counts where it lands.
        if (m_hovered < 0 || m_hovered >= int(m_items.size()) ||
            !WindowRect(*m_items[std::size_t(m_hovered)]).PtInRect(pt))
            m_hovered = EntryAt(pt);
        // A press that lands in a gap sets m_clicked to -1, and MN_LBUTTONDOWN is still sent.
        m_clicked = clicked = m_hovered;
    }
    const LifeWatch alive = Watch();
    SendMessageW(MN_LBUTTONDOWN, UINT(clicked), 0);
    if (alive)
        UpdateControl(1);
    return 1;
}

// Scrolling is consumed and ignored.
int KeyFuncControl::OnControlScroll(int, UINT, Point) { return 1; }

void KeyFuncControl::DrawControl(Canvas& dc, Rect)
{
    DrawSingleFace(*this, dc, [&](Canvas& cache) {
        const FontSpec font{m_fontName, m_fontSize, FontStyleRegular};
        std::lock_guard lock(m_lock);
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const KeyFuncItem& item = *m_items[i];
            const Rect& r = item.rect;
            const int frame = FrameOf(int(i));
            // Caps no wider than kStretchLimit pass 0 for the borders; wider ones pass kCapBorder
            // on every side.
            const int border = r.Width() <= kStretchLimit ? 0 : kCapBorder;
            StripFace::DrawFrame(cache, m_image, frame, r, border, border, border, border);
            if (item.icon) {
                // Icons are scaled to kIconSize and centred in the item.
                const int x = r.left + (r.Width() - kIconSize) / 2, y = r.top + (r.Height() - kIconSize) / 2;
                cache.DrawScaled(item.icon->Frame(), Rect(0, 0, item.icon->Width(), item.icon->Height()),
                                  Rect(x, y, x + kIconSize, y + kIconSize));
            } else {
                // The label's font is shrunk to fit the cap's width less 2 pixels on each side.
                MRender::DrawString(cache, item.text, r, FittingFont(font, item.text, r.Width() - 4), m_textColor,
                                    DT_CENTER, DT_VCENTER);
            }
        }
    });
}

} // namespace Lumo
