#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include "device/KeyTables.h"

// Key colours from the sampling threads to the keyboard picture on the user-interface thread.
// Only the newest colours count: while one hand-over waits to run, later colours replace its
// load instead of queueing more work behind it.
namespace keystead::lighting {

class PictureMailbox {
public:
    using KeyColours = std::vector<device::KeyColour>;
    using Poster = std::function<void(std::function<void()>)>;
    using Painter = std::function<void(const KeyColours&)>;

    // `post` runs work on the user-interface thread; `paint` runs there.
    void SetPoster(Poster post);
    void SetPainter(Painter paint);
    // Any thread; colours equal to the last ones are not painted again.
    void Put(KeyColours colours);
    // The picture was changed meanwhile: the next colours are painted whatever they are.
    void Forget();

private:
    void Deliver();

    std::mutex m_mutex;
    Poster m_post;
    Painter m_paint;
    KeyColours m_latest;
    bool m_pending = false; // a hand-over waits to run
    bool m_painted = false; // m_latest is (or is about to be) on the picture
};

} // namespace keystead::lighting
