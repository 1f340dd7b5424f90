/*
 * Shows up to three lines of text in a borderless, topmost tool window that is never activated,
 * drawn over a skin picture or a plain rounded box. CreateTip makes the window at kWidth by
 * kHeight. SetAirBladderMsg stores the lines and an anchor point, moves the window and repaints
 * it; ShowWindow and WM_PAINT also repaint. Each Paint renders a new canvas from the stored lines,
 * keeps it in m_picture and hands it to the platform window.
 */
#include "lumo/CKeyboardTips.h"

#include "core/FontCache.h"
#include "core/ImageCache.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/PlatformWindow.h"

namespace Lumo {
namespace {

constexpr UINT kEmbeddedFontId = 106;
// The family of the library's embedded typeface.
constexpr const wchar_t* kEmbeddedFace = L"Open Sans Semibold";
constexpr ARGB kFirstLine = 0xFFC8C8C8;
constexpr ARGB kOtherLines = 0xFFFFFFFF;
// Drawn when no background picture was loaded.
constexpr ARGB kPlainFill = 0xF0111720;
constexpr ARGB kPlainEdge = 0xFF2E3847;

} // namespace

CKeyboardTips::CKeyboardTips()
{
    // The tip writes in the library's own typeface; without it, in the library's global face.
    FontCache fonts;
    m_face = fonts.AddMemoryFont(kEmbeddedFontId) ? kEmbeddedFace : Manager::GetFontName();
}

CKeyboardTips::~CKeyboardTips() { DestroyWindow(); }

HWND CKeyboardTips::CreateTip(HWND owner)
{
    return Create(owner, L"KeyboardTip Window", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                  Rect(0, 0, kWidth, kHeight));
}

// Returns 1 on success. On a failed load it returns 0 and keeps any picture loaded before.
int CKeyboardTips::LoadBKImage(const std::wstring& path)
{
    auto image = MRender::LoadImageFromFile(ResolveSkinPath(path));
    if (!image)
        return 0;
    m_back = std::move(image);
    return 1;
}

int CKeyboardTips::LoadBKImage(UINT resourceId, const std::wstring& type)
{
    auto image = MRender::LoadImageFromIDResource(resourceId, type, Manager::GetInstance());
    if (!image)
        return 0;
    m_back = std::move(image);
    return 1;
}

// Always returns 1. The window's bottom edge sits on anchor.y and its centre on anchor.x, so an
// anchor at x 400 puts the left edge at 400 - kWidth / 2. A null line counts as empty.
int CKeyboardTips::SetAirBladderMsg(const wchar_t* line1, const wchar_t* line2, const wchar_t* line3, Point anchor)
{
    const std::wstring lines[3] = {line1 ? line1 : L"", line2 ? line2 : L"", line3 ? line3 : L""};
    // If the text and the anchor are unchanged, the window is not moved or repainted.
    if (lines[0] == m_lines[0] && lines[1] == m_lines[1] && lines[2] == m_lines[2] && anchor == m_anchor)
        return 1;
    for (int i = 0; i < 3; ++i)
        m_lines[i] = lines[i];
    m_anchor = anchor;
    // An empty first line is still stored, so a later Render draws only the background, but the
    // window is not moved or repainted here.
    if (m_lines[0].empty())
        return 1;
    MoveWindow(anchor.x - kWidth / 2, anchor.y - kHeight, kWidth, kHeight);
    Paint();
    return 1;
}

void CKeyboardTips::ShowWindow(int showCommand)
{
    // Plain show commands become SW_SHOWNOACTIVATE, so showing the tip leaves the active window
    // active.
    MWindow::ShowWindow(showCommand == SW_SHOW || showCommand == SW_SHOWNORMAL ? SW_SHOWNOACTIVATE : showCommand);
    if (showCommand != SW_HIDE)
        Paint();
}

LRESULT CKeyboardTips::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        BeginPaint();
        Paint();
        return 0;
    }
    return MWindow::OnWindowMessage(message, wParam, lParam);
}

std::unique_ptr<Canvas> CKeyboardTips::Render(int width, int height) const
{
    auto canvas = Canvas::Create(width, height);
    if (!canvas)
        return nullptr;
    const Rect back(0, 0, width - 1, height - 1);
    if (m_back)
        MRender::DrawImageFrame(*canvas, m_back->Frame(), back, 0, 0, m_back->Width(), m_back->Height(), kBorder);
    else
        MRender::DrawRoundRectangle(*canvas, back, 3, kPlainFill, kPlainEdge, 1);
    if (m_lines[0].empty())
        return canvas;
    // The lines go in three fixed bands, each inset 10 pixels from both sides. The first is at y
    // 8..28 and the second 27 pixels lower at 35..55, both at 14 px. The third is at 63..83 at 18
    // px.
    const Rect box(10, 8, width - 10, 28);
    Rect second = box, third(10, 63, width - 10, 83);
    second.OffsetRect(0, 27);
    MRender::DrawString(*canvas, m_lines[0], box, FontSpec{m_face, 14, 0}, kFirstLine, DT_CENTER, DT_VCENTER);
    MRender::DrawString(*canvas, m_lines[1], second, FontSpec{m_face, 14, 0}, kOtherLines, DT_CENTER, DT_VCENTER);
    MRender::DrawString(*canvas, m_lines[2], third, FontSpec{m_face, 18, 0}, kOtherLines, DT_CENTER, DT_VCENTER);
    return canvas;
}

void CKeyboardTips::Paint()
{
    PlatformWindow* window = GetPlatformWindow();
    // Nothing is drawn without a platform window or while the window is minimised, and m_picture
    // keeps its last contents.
    if (!window || IsIconic())
        return;
    const Rect client = GetClientRect();
    m_picture = Render(client.Width(), client.Height());
    if (m_picture)
        window->Present(*m_picture, m_picture->Bounds(), window->SupportsPerPixelAlpha());
}

} // namespace Lumo
