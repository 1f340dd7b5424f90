/*
 * CGifPicture shows one frame of a multi-frame image, scaled to its rectangle. Timer calls advance
 * the frame while running, and when m_mouseActive is set, moving the pointer over or off the
 * control starts or stops the animation from frame 0.
 */
#include "FaceCache.h"
#include "Registration.h"
#include "lumo/MPicture.h"
#include "lumo/PaintManager.h"

namespace Lumo {

CGifPicture::CGifPicture(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    m_runTimer = 1;
}

int CGifPicture::SetImage(const wchar_t* path, int frames)
{
    if (!MControlFont::SetImage(path, frames))
        return 0;
    // The frame count comes from the loaded image, not from the frames argument.
    m_frames = m_image->image->FrameCount();
    m_frame = 0;
    return 1;
}

int CGifPicture::SetRunState(int run, int frame)
{
    // An image with fewer than two frames cannot run; nothing changes and 0 is returned.
    if (m_frames < 2)
        return 0;
    m_frame = std::clamp(frame, 0, m_frames - 1);
    m_run = run ? 1 : 0;
    m_ticks = 0;
    UpdateControl(1);
    return 1;
}

int CGifPicture::OnControlTimer()
{
    if (!m_run || !m_visible || m_frames < 2)
        return 0;
    // The frame advances on every kTicksPerFrame-th call and wraps to 0 after the last frame.
    if (++m_ticks < kTicksPerFrame)
        return 1; // between frames, still running
    m_ticks = 0;
    m_frame = (m_frame + 1) % m_frames;
    UpdateControl(1);
    return 1;
}

int CGifPicture::OnControlMouseMove(UINT, Point pt)
{
    if (!m_mouseActive)
        return 0;
    const bool over = m_rect.PtInRect(pt);
    if (over != m_mouseOver) {
        m_mouseOver = over;
        // Both entering and leaving reset the animation to frame 0; leaving also stops it.
        SetRunState(over ? 1 : 0, 0);
    }
    return 0;
}

void CGifPicture::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        if (m_image && m_image->image) {
            const Canvas& frame = m_image->image->Frame(m_frame);
            cache.DrawScaled(frame, frame.Bounds(), cell);
        }
    });
}

namespace {
const ControlRegistration kGif{Reg::Untitled<CGifPicture>(L"CGifPicture")};
} // namespace

} // namespace Lumo
