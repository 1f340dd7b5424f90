/*
 * Keeps a keyboard picture's keys and their state: label, name, icon, check, colour and tip texts.
 * It also holds an effect table that supplies a brightness, and optionally a colour, for each key
 * in each frame. Keys are owned by m_keys, and each key's index equals its position there. Setters
 * take m_lock, change key state, and then call Redraw outside the lock. InitControl must run
 * before painting: it adds the timer and covering face, which the destructor removes. Effect
 * tables are cut into frames of m_effectKeys entries, fixed when the table arrives, and
 * GetKeyBrightness and GetPreviewOutline read the current frame.
 */
#include "lumo/KeyboardCtrl.h"

#include "DeviceRegistration.h"
#include "OutlineStamps.h"
#include "core/ImageCache.h"
#include "lumo/CKeyboardTips.h"
#include "lumo/MRender.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo {
namespace {

// A namespace-scope object built at static initialisation, which registers the class under the
// name L"KeyboardCtrl".
const ControlRegistration kKeyboardCtrl{AlwaysEnabledRow<KeyboardCtrl>(L"KeyboardCtrl", true, true, EnabledArg::NotTaken)};

} // namespace

KeyboardCtrl::KeyboardCtrl(MObject* parent, UINT id, Rect rect, int visible) : MPanel(parent, id, rect, visible, 1) {}

KeyboardCtrl::~KeyboardCtrl()
{
    // The timer and covering face are removed through the manager that InitControl received;
    // without one, nothing was registered with it.
    if (m_manager) {
        m_manager->DeleteFSTimer(this);
        m_manager->RemoveCoveringFace(this);
    }
    m_tips.reset();
}

void KeyboardCtrl::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    AddMTimer();
    // The face holds the background beneath the control: a paint inside it starts here.
    if (manager)
        manager->AddCoveringFace(this);
    // Place returns early while the rect is empty or the picture width is unset, so
    // SetWidthAndHeight and SetControlRect run it again later.
    Place();
}

// Returns the new key's index, which is also stored in the key; m_shown and the hit tests rely on
// index equalling position. A null label or name becomes an empty string.
int KeyboardCtrl::AddKeyItem(const wchar_t* label, const wchar_t* name, DWORD keyValue, Rect rect,
                             const std::wstring& iconPath)
{
    auto key = std::make_unique<KEY_INFO>();
    key->keyValue = keyValue;
    key->label = label ? label : L"";
    key->name = name ? name : L"";
    // A layout file may place a key anywhere up to the ends of int; the picture moves and
    // halves key rectangles, which would wrap there. Far beyond any picture, a key stops.
    const auto bound = [](int v) { return std::clamp(v, -kFarthestKey, kFarthestKey); };
    // Example: a left edge below -kFarthestKey becomes -kFarthestKey, so offsetting or halving the
    // rectangle later stays inside int.
    key->rect = Rect(bound(rect.left), bound(rect.top), bound(rect.right), bound(rect.bottom));
    if (!iconPath.empty()) {
        // The icon is read before the lock is taken, so file loading does not hold up painting; a
        // failed load leaves the icon null and its sizes at their defaults.
        key->icon = MRender::LoadImageFromFile(ResolveSkinPath(iconPath));
        if (key->icon) {
            key->iconWidth = key->icon->Width();
            key->iconHeight = key->icon->Height();
        }
    }
    std::lock_guard lock(m_lock);
    // The index is assigned under the lock from the current size, so indices run 0..n-1 in
    // insertion order until ClearItem.
    key->index = int(m_keys.size());
    m_keys.push_back(std::move(key));
    return int(m_keys.size()) - 1;
}

void KeyboardCtrl::ClearItem()
{
    {
        std::lock_guard lock(m_lock);
        // The tip is hidden before the keys it may show are freed; hover and selection go to -1
        // because their indices would no longer name keys.
        if (m_tips)
            SetTips(nullptr, Rect(), false);
        m_keys.clear();
        m_hovered = -1;
        m_selected = -1;
    }
    Redraw();
}

// The pointers stay owned by m_keys and remain valid only until ClearItem or destruction; the lock
// covers only the copy.
std::vector<KEY_INFO*> KeyboardCtrl::GetKeyItems()
{
    std::lock_guard lock(m_lock);
    std::vector<KEY_INFO*> keys;
    keys.reserve(m_keys.size());
    for (auto& k : m_keys)
        keys.push_back(k.get());
    return keys;
}

int KeyboardCtrl::GetKeyCount()
{
    std::lock_guard lock(m_lock);
    return int(m_keys.size());
}

// Linear search where the first key with the value wins on duplicates; it takes no lock, so
// callers hold m_lock.
KEY_INFO* KeyboardCtrl::FindKey(DWORD keyValue)
{
    for (auto& k : m_keys)
        if (k->keyValue == keyValue)
            return k.get();
    return nullptr;
}

void KeyboardCtrl::SetKeyboardImage(const std::wstring& path)
{
    // A failed load still replaces the old picture with null, and PaintPicture then draws nothing.
    auto picture = MRender::LoadImageFromFile(ResolveSkinPath(path));
    std::lock_guard lock(m_lock);
    m_picture = std::move(picture);
}

void KeyboardCtrl::SetWidthAndHeight(int width, int height)
{
    // A width of zero or less stops Place from moving the picture and makes PaintPicture use the
    // image's own size.
    m_pictureWidth = std::clamp(width, -kFarthestKey, kFarthestKey);
    m_pictureHeight = std::clamp(height, -kFarthestKey, kFarthestKey);
    Place();
}

// The picture stands at the top of the control, centred across it, at its own size.
void KeyboardCtrl::Place()
{
    // Example: a control 800 wide with a picture 600 wide gives offset x 100; a wider picture
    // gives a negative offset and overhangs both sides equally.
    if (m_rect.IsRectEmpty() || m_pictureWidth <= 0)
        return;
    m_scale = 1.0;
    m_offset = Point((m_rect.Width() - m_pictureWidth) / 2, 0);
}

void KeyboardCtrl::SetControlRect(Rect rect)
{
    MPanel::SetControlRect(rect);
    Place();
}

// Key rectangles are in picture coordinates. Example: key at (10,20), offset (100,0), control at
// (50,30) gives window position (160,50), used for hit tests and tips.
Rect KeyboardCtrl::KeyWindowRect(const KEY_INFO& key) const
{
    Rect r = key.rect;
    r.OffsetRect(m_offset.x + m_rect.left, m_offset.y + m_rect.top);
    return r;
}

void KeyboardCtrl::Redraw()
{
    // A hidden control asks for no repaint; this full update differs from the partial one
    // RedrawChangedKeys requests.
    if (m_visible)
        UpdateControl(1);
}

void KeyboardCtrl::SetKeyboardCtrlMode(int mode)
{
    m_mode = mode;
    Redraw();
}

// No repaint here, and likewise in SetKeyColor, SetKeyDesc and SetTipKey; the caller redraws when
// ready.
void KeyboardCtrl::SetKeyCheck(DWORD keyValue, int checked)
{
    std::lock_guard lock(m_lock);
    if (KEY_INFO* k = FindKey(keyValue))
        k->checked = checked;
}

void KeyboardCtrl::ResetAllItemCheck() { ResetAllItemCheck(0); }

void KeyboardCtrl::ResetAllItemCheck(int checked)
{
    {
        std::lock_guard lock(m_lock);
        for (auto& k : m_keys)
            k->checked = checked;
        // Selection is cleared with the checks, so no key keeps the chosen outline.
        m_selected = -1;
    }
    Redraw();
}

int KeyboardCtrl::GetCheckItemCount()
{
    std::lock_guard lock(m_lock);
    return int(std::count_if(m_keys.begin(), m_keys.end(), [](const auto& k) { return k->checked != 0; }));
}

// Stored without a range check or repaint; OutlineOf only compares it with key indices, so an
// index matching no key outlines nothing.
void KeyboardCtrl::SetSelectItem(int index) { m_selected = index; }

void KeyboardCtrl::SetKeyColor(DWORD keyValue, DWORD color)
{
    std::lock_guard lock(m_lock);
    if (KEY_INFO* k = FindKey(keyValue))
        k->color = color;
}

DWORD KeyboardCtrl::GetKeyColor(DWORD keyValue)
{
    std::lock_guard lock(m_lock);
    const KEY_INFO* k = FindKey(keyValue);
    // A missing key reads as 0, the same as a key whose colour is 0.
    return k ? k->color : 0;
}

void KeyboardCtrl::ResetAllItemsColor(DWORD color)
{
    {
        std::lock_guard lock(m_lock);
        for (auto& k : m_keys)
            k->color = color;
    }
    Redraw();
}

void KeyboardCtrl::SetAllSelectColor(DWORD color)
{
    {
        std::lock_guard lock(m_lock);
        for (auto& k : m_keys)
            if (k->checked || k->index == m_selected)
                k->color = color;
    }
    Redraw();
}

void KeyboardCtrl::SetLightModeColor(int white, DWORD color) { ResetAllItemsColor(white ? 0x00FFFFFF : color); }

// Takes no lock, so callers hold m_lock; the current key count becomes the stride of every frame
// in the new table.
int KeyboardCtrl::ClearEffect()
{
    m_effect.clear();
    m_effectColours.clear();
    m_frameCount = 0;
    m_currentFrame = 0;
    m_effectKeys = int(m_keys.size());
    return m_effectKeys;
}

void KeyboardCtrl::SetLightModeData(const BYTE* data, int length)
{
    {
        std::lock_guard lock(m_lock);
        // Example: 10 keys and 25 bytes give 2 frames; 20 bytes are kept and the partial third
        // frame is dropped. Fewer bytes than keys gives 0 frames.
        const int keys = ClearEffect();
        // Without keys no frame can be cut from the table.
        if (data && length > 0 && keys > 0) {
            m_frameCount = length / keys;
            m_effect.assign(data, data + std::size_t(m_frameCount) * std::size_t(keys));
        }
    }
    Redraw();
}

void KeyboardCtrl::SetLightModeColors(const COLORREF* colours, int count)
{
    {
        std::lock_guard lock(m_lock);
        const int keys = ClearEffect();
        if (colours && count > 0 && keys > 0) {
            m_frameCount = count / keys;
            const std::size_t used = std::size_t(m_frameCount) * std::size_t(keys);
            m_effectColours.assign(colours, colours + used);
            // The brightness of each colour, for the callers that ask for it.
            m_effect.reserve(used);
            for (COLORREF c : m_effectColours)
                m_effect.push_back(std::max({GetRValue(c), GetGValue(c), GetBValue(c)}));
        }
    }
    Redraw();
}

// With only a brightness table, or a key beyond the stride, the outline is a fixed colour whose
// alpha is the key's brightness, so brightness 0 hides it. With colours, frame 2 of 10 keys reads
// entry 2*10+3=23 for key 3.
ARGB KeyboardCtrl::GetPreviewOutline(int index)
{
    std::lock_guard lock(m_lock);
    const int level = GetKeyBrightness(index);
    if (m_effectColours.empty() || index < 0 || index >= m_effectKeys)
        return MakeARGB(BYTE(level), 0, 255, 255);
    const std::size_t at = std::size_t(m_currentFrame) * std::size_t(m_effectKeys) + std::size_t(index);
    return at < m_effectColours.size() ? ArgbFromColorRef(m_effectColours[at]) : MakeARGB(255, 0, 255, 255);
}

void KeyboardCtrl::SetLightSpeed(int speed)
{
    static constexpr int kDividers[] = {5, 4, 3, 2};
    // Speeds 0 to 3 advance a frame every 5, 4, 3 or 2 timer ticks; any other value advances on
    // every tick.
    m_tickDivider = speed >= 0 && speed < 4 ? kDividers[speed] : 1;
}

int KeyboardCtrl::GetFrameCount()
{
    std::lock_guard lock(m_lock);
    return m_frameCount;
}

int KeyboardCtrl::GetCurrentFrame()
{
    std::lock_guard lock(m_lock);
    return m_currentFrame;
}

int KeyboardCtrl::GetKeyBrightness(int index)
{
    std::lock_guard lock(m_lock);
    // The keys may have changed since the table came: frames keep the stride they came with,
    // and a key beyond them is shown at full strength.
    if (m_frameCount == 0 || index < 0 || index >= m_effectKeys)
        return 255;
    const std::size_t at = std::size_t(m_currentFrame) * std::size_t(m_effectKeys) + std::size_t(index);
    return at < m_effect.size() ? m_effect[at] : 255;
}

void KeyboardCtrl::SetMusicBrightness(int brightness)
{
    // An unchanged value returns before locking; any change recolours every key and stores the
    // value.
    if (brightness == m_musicBrightness)
        return;
    {
        std::lock_guard lock(m_lock);
        for (auto& k : m_keys)
            k->color = 0x00FFFF00;
        m_musicBrightness = brightness;
    }
    Redraw();
}

void KeyboardCtrl::SetKeyDesc(DWORD keyValue, const std::wstring& text)
{
    std::lock_guard lock(m_lock);
    if (KEY_INFO* k = FindKey(keyValue)) {
        k->label = text;
        k->name = text;
    }
}

void KeyboardCtrl::SetTipKey(DWORD keyValue, const std::wstring& text1, const std::wstring& text2)
{
    std::lock_guard lock(m_lock);
    if (KEY_INFO* k = FindKey(keyValue)) {
        k->tipText1 = text1;
        k->tipText2 = text2;
    }
}

void KeyboardCtrl::ResetTipKey()
{
    std::lock_guard lock(m_lock);
    for (auto& k : m_keys) {
        k->tipText1.clear();
        k->tipText2.clear();
    }
}

// Tips need tipping enabled and a manager. The tip window is made only for a show request with a
// dialog window, and a failed creation leaves m_tips null so the next show tries again.
void KeyboardCtrl::SetTips(KEY_INFO* key, Rect keyRect, bool show)
{
    if (!m_tipsEnabled || !m_manager)
        return;
    MWindow* window = m_manager->GetMDialog();
    if (!m_tips) {
        if (!show || !window)
            return;
        m_tips = std::make_unique<CKeyboardTips>();
        if (!m_tips->CreateTip(window->GetSafeHwnd())) {
            m_tips.reset();
            return;
        }
        m_tips->LoadBKImage(L"img_tip_bk.png");
    }
    if (!show || !key) {
        m_tips->ShowWindow(SW_HIDE);
        return;
    }
    // Anchored at the top centre of the key: a key from (160,50) to (200,90) anchors at client
    // point (180,50), then converted to screen coordinates.
    const Point anchor = window->ClientToScreen(Point((keyRect.left + keyRect.right) / 2, keyRect.top));
    // With tip texts set they are shown under the key's name; otherwise the control's title and
    // the name stand in.
    if (!key->tipText1.empty() || !key->tipText2.empty())
        m_tips->SetAirBladderMsg(key->name.c_str(), key->tipText1.c_str(), key->tipText2.c_str(), anchor);
    else
        m_tips->SetAirBladderMsg(key->name.c_str(), GetTitle().c_str(), key->name.c_str(), anchor);
    m_tips->ShowWindow(SW_SHOW);
}

} // namespace Lumo
