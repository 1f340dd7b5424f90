#include "platform/audio/PulseCapture.h"

#include <pulse/pulseaudio.h>

namespace platform {
namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr std::size_t kMaxQueuedBytes = kRate * kChannels * 4; // about a second

class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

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
        pa_threaded_mainloop_signal(static_cast<PulseCapture*>(self)->loop_, 0);
    }
    static void Subscription(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* self)
    {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
            static_cast<PulseCapture*>(self)->AskServerInfo();
    }
    static void ServerInfo(pa_context*, const pa_server_info* info, void* self)
    {
        auto* capture = static_cast<PulseCapture*>(self);
        capture->OnDefaultDeviceChanged(info && info->default_sink_name ? info->default_sink_name : "");
    }
    static void Read(pa_stream*, std::size_t, void* self) { static_cast<PulseCapture*>(self)->ReadStream(); }
    static void StreamState(pa_stream* s, void* self)
    {
        // A sink that went away: capture stops until the server names a default sink again.
        auto* capture = static_cast<PulseCapture*>(self);
        if (s == capture->stream_ && pa_stream_get_state(s) == PA_STREAM_FAILED)
            capture->CloseStream();
    }
};

PulseCapture::PulseCapture(Format format, const char* streamName) : format_(format), streamName_(streamName) {}

PulseCapture::~PulseCapture()
{
    Stop();
}

bool PulseCapture::Start()
{
    if (loop_)
        return true;
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), streamName_.c_str());
    if (!context_) {
        Stop();
        return false;
    }
    pa_context_set_state_callback(context_, &PulseCallbacks::ContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(loop_) < 0) {
        Stop();
        return false;
    }
    bool ready = false;
    {
        LoopLock lock(loop_);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            pa_threaded_mainloop_wait(loop_);
        }
        if (ready) {
            pa_context_set_subscribe_callback(context_, &PulseCallbacks::Subscription, this);
            Unref(pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
            AskServerInfo();
        }
    }
    if (!ready)
        Stop();
    return ready;
}

void PulseCapture::Stop()
{
    if (!loop_)
        return;
    {
        LoopLock lock(loop_);
        CloseStream();
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
        }
    }
    pa_threaded_mainloop_stop(loop_);
    if (context_)
        pa_context_unref(context_);
    context_ = nullptr;
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    sink_.clear();
    std::lock_guard lock(queueMutex_);
    queue_.clear();
    queuedBytes_ = 0;
    capturedSink_.clear();
}

void PulseCapture::AskServerInfo()
{
    Unref(pa_context_get_server_info(context_, &PulseCallbacks::ServerInfo, this));
}

void PulseCapture::OnDefaultDeviceChanged(const std::string& sink)
{
    if (sink == sink_ && stream_)
        return;
    CloseStream();
    sink_ = sink;
    if (sink.empty())
        return; // no playback device: nothing to capture
    pa_sample_spec spec{};
    spec.format = format_ == Format::Float32 ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_S16LE;
    spec.rate = kRate;
    spec.channels = kChannels;
    stream_ = pa_stream_new(context_, streamName_.c_str(), &spec, nullptr);
    if (!stream_)
        return;
    pa_stream_set_read_callback(stream_, &PulseCallbacks::Read, this);
    pa_stream_set_state_callback(stream_, &PulseCallbacks::StreamState, this);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(pa_usec_to_bytes(10000, &spec)); // 10 ms packets
    const std::string monitor = sink + ".monitor";
    if (pa_stream_connect_record(stream_, monitor.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
        CloseStream();
        return;
    }
    std::lock_guard lock(queueMutex_);
    capturedSink_ = sink;
}

void PulseCapture::ReadStream()
{
    while (stream_ && pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data) { // a hole (no data) is dropped
            const auto* p = static_cast<const std::uint8_t*>(data);
            std::lock_guard lock(queueMutex_);
            queue_.emplace_back(p, p + bytes);
            queuedBytes_ += bytes;
            while (queuedBytes_ > kMaxQueuedBytes && !queue_.empty()) { // nobody drains: keep the newest
                queuedBytes_ -= queue_.front().size();
                queue_.pop_front();
            }
        }
        pa_stream_drop(stream_);
    }
}

void PulseCapture::CloseStream()
{
    if (!stream_)
        return;
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    std::lock_guard lock(queueMutex_);
    capturedSink_.clear();
}

void PulseCapture::Drain(const std::function<void(std::span<const std::uint8_t>)>& take)
{
    std::deque<std::vector<std::uint8_t>> packets;
    {
        std::lock_guard lock(queueMutex_);
        packets.swap(queue_);
        queuedBytes_ = 0;
    }
    for (const auto& p : packets)
        take(p);
}

std::string PulseCapture::CapturedSink() const
{
    std::lock_guard lock(queueMutex_);
    return capturedSink_;
}

} // namespace platform
