#include "lighting/PictureMailbox.h"

namespace keystead::lighting {

void PictureMailbox::SetPoster(Poster post)
{
    std::lock_guard lock(m_mutex);
    m_post = std::move(post);
}

void PictureMailbox::SetPainter(Painter paint)
{
    std::lock_guard lock(m_mutex);
    m_paint = std::move(paint);
}

void PictureMailbox::Put(KeyColours colours)
{
    Poster post;
    {
        std::lock_guard lock(m_mutex);
        if (m_painted && colours == m_latest)
            return;
        m_latest = std::move(colours);
        if (!m_post || !m_paint)
            return;
        m_painted = true;
        if (m_pending)
            return;
        if (m_clock.NowMicros() - m_lastRedraw < kRedrawMicros) {
            // Too soon to draw: the colours wait here, and a later Put (the next cycle's) takes
            // them over, without waking the user-interface thread now.
            m_painted = false;
            return;
        }
        m_pending = true;
        post = m_post;
    }
    post([this] { Deliver(); });
}

void PictureMailbox::Forget()
{
    std::lock_guard lock(m_mutex);
    m_painted = false;
}

void PictureMailbox::Deliver()
{
    KeyColours colours;
    Painter paint;
    bool redraw = false;
    {
        std::lock_guard lock(m_mutex);
        m_pending = false;
        colours = m_latest;
        paint = m_paint;
        const std::int64_t now = m_clock.NowMicros();
        redraw = now - m_lastRedraw >= kRedrawMicros;
        if (redraw)
            m_lastRedraw = now;
        else
            m_painted = false; // stored, not drawn: the next hand-over draws it
    }
    if (paint)
        paint(colours, redraw);
}

} // namespace keystead::lighting
