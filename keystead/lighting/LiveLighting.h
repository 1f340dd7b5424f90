#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "device/KeyTables.h"
#include "lighting/KeySampler.h"
#include "lighting/MusicLevelPath.h"
#include "lighting/PictureMailbox.h"
#include "lighting/Visualizer.h"

namespace keystead::devicedesc {
struct DeviceLayout;
}

namespace platform {
class AudioLoopback;
class ScreenCapture;
} // namespace platform

namespace keystead::device {
class DeviceLink;
}

// The music and screen lighting of the running program: the analyser with its sound capture
// and render thread, the screen capture thread, the loudness path, and the key colours they
// give the keyboard picture and the worker's colour stream. The lighting page says which effect
// it shows; the main window says whether the page is in view; the worker samples the keys.
namespace keystead::lighting {

class ScreenLight;

class LiveLighting {
public:
    using KeyColours = std::vector<device::KeyColour>;
    using AudioOpener = std::function<std::unique_ptr<platform::AudioLoopback>()>;
    using ScreenOpener = std::function<std::unique_ptr<platform::ScreenCapture>()>;
    using Notice = std::function<void(int textNumber)>;

    static constexpr std::uint32_t kLevelColour = 0xFFFF00; // cyan (COLORREF)
    static constexpr int kNoDisplayText = 122;

    // Sound from the default output's monitor and the X11 screen unless a test opens others;
    // a null result means there is nothing to capture.
    explicit LiveLighting(device::DeviceLink& link, AudioOpener openAudio = {}, ScreenOpener openScreen = {});
    ~LiveLighting();
    LiveLighting(const LiveLighting&) = delete;
    LiveLighting& operator=(const LiveLighting&) = delete;

    // Wiring, before the threads start: work for the user-interface thread, the keyboard
    // picture's painter (run there), and how a message reaches the user.
    void SetUiPoster(PictureMailbox::Poster post) { m_picture.SetPoster(std::move(post)); }
    void SetPicturePainter(PictureMailbox::Painter paint) { m_picture.SetPainter(std::move(paint)); }
    void SetNotice(Notice notice) { m_notice = std::move(notice); }
    // Called (on the user-interface thread) when the effect shown or the page's visibility
    // changed: the worker, waiting while nothing is to be streamed, looks again.
    void SetViewListener(std::function<void()> listener) { m_viewChanged = std::move(listener); }
    // Tells the user `textNumber` (user-interface thread).
    void Notify(int textNumber) const;

    // The analyser with its capture and render thread; once, at the first worker task.
    void StartAnalyser();
    // The loudness path's capture thread; once, when the main window starts.
    void StartLevelPath();
    void Stop();

    // A model's lighting was loaded: its key grid, the screen thread, the music layer's
    // settings, and capture restarted on the default output.
    void LoadModel(const devicedesc::DeviceLayout& layout, const MusicSettings& settings);
    void SetMusicSettings(const MusicSettings& settings);
    MusicSettings Settings() const;
    MusicLevelPath& Level() { return m_level; }

    // The lighting page shows an effect with these config_func bits (0: none).
    void ShowEffect(int configFunc);
    int EffectFunc() const { return m_effect; }
    // The lighting page is the visible page of a visible window.
    void SetPageShown(bool shown);
    // A screen can be captured (opens the capture on the first ask).
    bool ScreenAvailable();

    // The worker's step: each grid key's colour from the music frame or the screen (by the
    // effect shown), handed to the picture as well; nothing for other effects.
    KeyColours SampleKeys();

    // For tests and benchmarks.
    Visualizer* Analyser();
    ScreenLight* Screen();

private:
    void UpdateFlags(); // under m_mutex
    void OnLevel(const LevelReport& report);
    void OpenScreen();  // under m_mutex

    device::DeviceLink& m_link;
    AudioOpener m_openAudio;
    ScreenOpener m_openScreen;
    Notice m_notice;
    std::function<void()> m_viewChanged;
    mutable std::mutex m_mutex; // the objects below that threads create and read
    std::unique_ptr<platform::AudioLoopback> m_audio;
    std::unique_ptr<Visualizer> m_analyser;
    bool m_screenOpened = false;
    std::unique_ptr<platform::ScreenCapture> m_screenCapture;
    std::unique_ptr<ScreenLight> m_screen;
    KeySampler m_sampler;
    MusicSettings m_settings;
    std::atomic<int> m_effect{0};
    std::atomic<bool> m_pageShown{false};
    std::atomic<bool> m_familyB{false};
    MusicLevelPath m_level;
    PictureMailbox m_picture;
};

} // namespace keystead::lighting
