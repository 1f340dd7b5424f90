#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "device/KeyTables.h"
#include "platform/time/Clock.h"

// Key colours from the sampling threads to the keyboard picture on the user-interface thread.
// Only the newest colours count: while one hand-over waits to run, later colours replace its
// load instead of queueing more work behind it. The keyboard takes 60 frames a second; the
// picture is redrawn at most every 30 ms (as smooth as key outlines need to look, at half the
// cost): colours that come sooner are stored on the picture, and the next hand-over, whatever
// colours it brings, draws them.
namespace keystead::lighting {

class PictureMailbox {
public:
    using KeyColours = std::vector<device::KeyColour>;
    using Poster = std::function<void(std::function<void()>)>;
    // redraw: the picture is to be drawn now; else only its colours change.
    using Painter = std::function<void(const KeyColours&, bool redraw)>;
    static constexpr std::int64_t kRedrawMicros = 30000;

    explicit PictureMailbox(platform::Clock& clock = platform::SystemClock()) : m_clock(clock) {}

    // `post` runs work on the user-interface thread; `paint` runs there.
    void SetPoster(Poster post);
    void SetPainter(Painter paint);
    // Any thread; colours equal to the last ones drawn are not painted again.
    void Put(KeyColours colours);
    // The picture was changed meanwhile: the next colours are painted whatever they are.
    void Forget();

private:
    void Deliver();

    platform::Clock& m_clock;
    std::mutex m_mutex;
    Poster m_post;
    Painter m_paint;
    KeyColours m_latest;
    bool m_pending = false; // a hand-over waits to run
    bool m_painted = false; // m_latest is (or is about to be) drawn on the picture
    std::int64_t m_lastRedraw = INT64_MIN / 2;
};

} // namespace keystead::lighting
