/*
 * Connects a libpulse context on a threaded mainloop, follows the server's default sink and
 * records its monitor into a byte-packet queue that another thread drains. Start connects and
 * waits, bounded by a deadline, for the context to become ready, then subscribes to server events
 * and asks for server info; each answer reaches OnDefaultDeviceChanged, which replaces the record
 * stream when the sink changes. ReadStream runs on libpulse's thread and copies fragments into
 * m_queue, reusing buffers kept in m_spare. Two locks split the state: the mainloop lock covers
 * the context, the stream and m_sink, while m_queueMutex covers the queue, the spare buffers and
 * m_capturedSink. Drain swaps the queue out so the consumer's callback runs without holding either
 * lock.
 */
#include "platform/audio/PulseCapture.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

namespace platform {
namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// 48000 * 2 * 4 = 384000 bytes: one second of Float32 stereo, or two seconds of Int16 stereo.
constexpr std::size_t kMaxQueuedBytes = kRate * kChannels * 4; // about a second
// A server that takes the connection and then never answers (stopped, hung) is given up on after
// this long: the window's thread starts the capture when a model loads and must not wait forever.
constexpr pa_usec_t kConnectTimeoutUsec = 5 * PA_USEC_PER_SEC;

// Holds the threaded mainloop's lock for a scope, so calls made from this thread cannot interleave
// with the callbacks on libpulse's thread; copying is deleted so the lock is released exactly
// once.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

// Requests whose answers arrive through callbacks still return an operation reference, and it is
// dropped at once; a failed request returns null, which is skipped here.
void Unref(pa_operation* op)
{
    if (op)
        pa_operation_unref(op);
}

} // namespace

// libpulse calls these on its mainloop thread, with the mainloop locked.
struct PulseCallbacks {
    static void ContextState(pa_context* c, void* self)
    {
        (void)c;
        // Wakes Start's wait on every state change; Start reads the state itself, so no state is
        // passed along.
        pa_threaded_mainloop_signal(static_cast<PulseCapture*>(self)->m_loop, 0);
    }
    // The connection's deadline: wakes the waiting Start, which then sees the time is up.
    static void ConnectDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseCapture*>(self)->m_loop, 0);
    }
    static void Subscription(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* self)
    {
        // Only server-facility events, such as a change of default sink, trigger a new server-info
        // query; other facilities are ignored.
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
            static_cast<PulseCapture*>(self)->AskServerInfo();
    }
    static void ServerInfo(pa_context*, const pa_server_info* info, void* self)
    {
        auto* capture = static_cast<PulseCapture*>(self);
        // A missing answer or a server with no default sink maps to "", which closes the stream
        // and opens none.
        capture->OnDefaultDeviceChanged(info && info->default_sink_name ? info->default_sink_name : "");
    }
    static void Read(pa_stream*, std::size_t, void* self) { static_cast<PulseCapture*>(self)->ReadStream(); }
    static void StreamState(pa_stream* s, void* self)
    {
        // A sink that went away: capture stops until the server names a default sink again.
        auto* capture = static_cast<PulseCapture*>(self);
        // Only the current stream is acted on; a stream that has been replaced is ignored.
        if (s != capture->m_stream)
            return;
        const pa_stream_state_t state = pa_stream_get_state(s);
        if (state == PA_STREAM_FAILED)
            capture->CloseStream();
        else if (state == PA_STREAM_READY)
            capture->ApplyPause(); // a pause asked for while the stream was connecting
    }
};

PulseCapture::PulseCapture(Format format, const char* streamName) : m_format(format), m_streamName(streamName) {}

PulseCapture::~PulseCapture()
{
    Stop();
}

bool PulseCapture::Start()
{
    // A second Start while running does nothing and reports success.
    if (m_loop)
        return true;
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), m_streamName.c_str());
    if (!m_context) {
        // Stop copes with partial setup because it checks each member before releasing it.
        Stop();
        return false;
    }
    pa_context_set_state_callback(m_context, &PulseCallbacks::ContextState, this);
    // NOAUTOSPAWN: a missing server is not started, so the failure shows here or in the wait
    // below.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0) {
        Stop();
        return false;
    }
    bool ready = false;
    {
        // pa_threaded_mainloop_wait releases this lock while it sleeps, so the state callbacks can
        // run during the wait.
        LoopLock lock(m_loop);
        const pa_usec_t deadline = pa_rtclock_now() + kConnectTimeoutUsec;
        // The timer guarantees a wake-up at the deadline even if the context never changes state;
        // because any signal wakes the wait, the clock is checked again on each pass.
        pa_time_event* timer = pa_context_rttime_new(m_context, deadline, &PulseCallbacks::ConnectDeadline, this);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            // A failed or terminated context, or a passed deadline, ends the wait with ready still
            // false.
            if (!PA_CONTEXT_IS_GOOD(state) || pa_rtclock_now() >= deadline)
                break;
            pa_threaded_mainloop_wait(m_loop);
        }
        // The timer is freed on every outcome, while the lock is still held.
        if (timer)
            pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
        if (ready) {
            // The first server-info query opens the first stream; later queries come from
            // subscription events.
            pa_context_set_subscribe_callback(m_context, &PulseCallbacks::Subscription, this);
            Unref(pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
            AskServerInfo();
        }
    }
    // Stop runs outside the lock because it takes the lock itself and then stops the loop thread,
    // which libpulse does not allow while the lock is held.
    if (!ready)
        Stop();
    return ready;
}

void PulseCapture::Stop()
{
    if (!m_loop)
        return;
    {
        // Callbacks are cleared and the context disconnected under the lock, so no callback can
        // run on a half-torn object.
        LoopLock lock(m_loop);
        CloseStream();
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
        }
    }
    // After the loop thread stops, nothing runs on libpulse's thread, so the context and loop are
    // freed without the lock.
    pa_threaded_mainloop_stop(m_loop);
    if (m_context)
        pa_context_unref(m_context);
    m_context = nullptr;
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    // Clearing m_sink lets the next Start open a stream even when the default sink has not
    // changed; m_paused is kept, so a pause survives Stop and Start.
    m_sink.clear();
    std::lock_guard lock(m_queueMutex);
    ClearQueue();
    m_capturedSink.clear();
}

void PulseCapture::SetPaused(bool paused)
{
    // Stored first, so a stream that connects later starts corked (see the flags in
    // OnDefaultDeviceChanged) or is corked when it turns ready.
    m_paused = paused;
    if (m_loop) {
        LoopLock lock(m_loop);
        ApplyPause();
    }
    // Pausing drops what is queued so that a resume does not deliver stale audio; resuming leaves
    // the queue as it is.
    if (paused) {
        std::lock_guard lock(m_queueMutex);
        ClearQueue();
    }
}

void PulseCapture::ApplyPause()
{
    // Only a ready stream is corked; a stream still connecting gets the setting from StreamState
    // when it becomes ready.
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY)
        Unref(pa_stream_cork(m_stream, m_paused ? 1 : 0, nullptr, nullptr));
}

void PulseCapture::ClearQueue()
{
    // The buffers keep their capacity, so ReadStream can reuse them without allocating.
    for (Packet& p : m_queue)
        m_spare.push_back(std::move(p));
    m_queue.clear();
    m_queuedBytes = 0;
}

void PulseCapture::AskServerInfo()
{
    Unref(pa_context_get_server_info(m_context, &PulseCallbacks::ServerInfo, this));
}

void PulseCapture::OnDefaultDeviceChanged(const std::string& sink)
{
    // The same sink with a live stream needs nothing; the same sink without a stream, for example
    // after a failure, is opened again.
    if (sink == m_sink && m_stream)
        return;
    CloseStream();
    m_sink = sink;
    if (sink.empty())
        return; // no playback device: nothing to capture
    pa_sample_spec spec{};
    // A fixed 48 kHz stereo spec in little-endian float or 16-bit; the record stream delivers this
    // format whatever the sink's own format is.
    spec.format = m_format == Format::Float32 ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_S16LE;
    spec.rate = kRate;
    spec.channels = kChannels;
    m_stream = pa_stream_new(m_context, m_streamName.c_str(), &spec, nullptr);
    if (!m_stream)
        return;
    pa_stream_set_read_callback(m_stream, &PulseCallbacks::Read, this);
    pa_stream_set_state_callback(m_stream, &PulseCallbacks::StreamState, this);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    // maxlength -1 keeps the server's default. 10 ms at 48 kHz stereo is 3840 bytes for Float32
    // and 1920 for Int16.
    attr.fragsize = std::uint32_t(pa_usec_to_bytes(10000, &spec)); // 10 ms packets
    const std::string monitor = sink + ".monitor";
    // ADJUST_LATENCY asks the server to size its latency from fragsize; START_CORKED is set when
    // capture is already paused.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (m_paused ? PA_STREAM_START_CORKED : 0));
    if (pa_stream_connect_record(m_stream, monitor.c_str(), &attr, flags) < 0) {
        CloseStream();
        return;
    }
    // The sink is published only after the connect succeeds, under the queue mutex, because
    // CapturedSink reads it from other threads.
    std::lock_guard lock(m_queueMutex);
    m_capturedSink = sink;
}

void PulseCapture::ReadStream()
{
    // Reads every fragment that is readable now; each successful peek with data must be followed
    // by pa_stream_drop.
    while (m_stream && pa_stream_readable_size(m_stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Nothing was peeked, so there is nothing to drop.
        if (pa_stream_peek(m_stream, &data, &bytes) < 0 || bytes == 0)
            return;
        // A null pointer with a non-zero size is a hole; it is dropped from the stream without
        // being queued.
        if (data && !m_paused) { // a hole (no data), or what came after a pause, is dropped
            const auto* p = static_cast<const std::uint8_t*>(data);
            std::lock_guard lock(m_queueMutex);
            Packet packet;
            // Reuses a spare buffer when one exists; assign keeps that buffer's capacity when it
            // is large enough.
            if (!m_spare.empty()) {
                packet = std::move(m_spare.back());
                m_spare.pop_back();
            }
            packet.assign(p, p + bytes);
            m_queue.push_back(std::move(packet));
            m_queuedBytes += bytes;
            // Trims the oldest packets until the total fits. Example: 100 float packets of 3840
            // bytes make 384000 and fit; the 101st makes 387840, so the first is dropped and the
            // total returns to 384000.
            std::size_t dropped = 0; // nobody drains: keep the newest
            while (m_queuedBytes > kMaxQueuedBytes && dropped < m_queue.size()) {
                m_queuedBytes -= m_queue[dropped].size();
                m_spare.push_back(std::move(m_queue[dropped++]));
            }
            m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(dropped));
        }
        // Releases the peeked fragment, including holes and fragments skipped while paused.
        pa_stream_drop(m_stream);
    }
}

void PulseCapture::CloseStream()
{
    if (!m_stream)
        return;
    // Callbacks are cleared before disconnecting, so the disconnect cannot call back into this
    // object.
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    std::lock_guard lock(m_queueMutex);
    m_capturedSink.clear();
}

void PulseCapture::Drain(const std::function<void(std::span<const std::uint8_t>)>& take)
{
    {
        std::lock_guard lock(m_queueMutex);
        // The swap hands the queue over under the lock, so `take` runs unlocked while libpulse
        // keeps queueing; m_draining is empty here because it is cleared at the end of every
        // Drain.
        m_draining.swap(m_queue);
        m_queuedBytes = 0;
    }
    for (const Packet& p : m_draining)
        take(p);
    std::lock_guard lock(m_queueMutex);
    // Drained buffers go back to m_spare for reuse. m_draining is a single member, so only one
    // thread may drain at a time.
    for (Packet& p : m_draining)
        m_spare.push_back(std::move(p));
    m_draining.clear();
}

std::string PulseCapture::CapturedSink() const
{
    std::lock_guard lock(m_queueMutex);
    return m_capturedSink;
}

} // namespace platform
