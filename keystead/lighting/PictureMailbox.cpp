#include "lighting/PictureMailbox.h"

namespace keystead::lighting {

void PictureMailbox::SetPoster(Poster post)
{
    std::lock_guard lock(mutex_);
    post_ = std::move(post);
}

void PictureMailbox::SetPainter(Painter paint)
{
    std::lock_guard lock(mutex_);
    paint_ = std::move(paint);
}

void PictureMailbox::Put(KeyColours colours)
{
    Poster post;
    {
        std::lock_guard lock(mutex_);
        if (painted_ && colours == latest_)
            return;
        latest_ = std::move(colours);
        if (!post_ || !paint_)
            return;
        painted_ = true;
        if (pending_)
            return;
        pending_ = true;
        post = post_;
    }
    post([this] { Deliver(); });
}

void PictureMailbox::Forget()
{
    std::lock_guard lock(mutex_);
    painted_ = false;
}

void PictureMailbox::Deliver()
{
    KeyColours colours;
    Painter paint;
    {
        std::lock_guard lock(mutex_);
        pending_ = false;
        colours = latest_;
        paint = paint_;
    }
    if (paint)
        paint(colours);
}

} // namespace keystead::lighting
