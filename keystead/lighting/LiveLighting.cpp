/*
 * Runs the music and screen lighting and feeds their key colours to the keyboard picture. The
 * constructor fills in default capture openers and builds the loudness path, whose listening test
 * reads only the atomics m_effect and m_pageShown. StartAnalyser and LoadModel create the sound
 * capture, analyser, screen capture and key grid under m_mutex, and UpdateFlags turns each on or
 * off from the effect shown and the page's visibility. SampleKeys samples the grid from the
 * analyser or the screen and posts the result to the picture mailbox. OnLevel sends each loudness
 * report to the device and, for deviceType 200 to 299, paints every key kLevelColour.
 */
#include "lighting/LiveLighting.h"

#include "device/DeviceLink.h"
#include "device/Uploads.h"
#include "devicedesc/DeviceConfig.h"
#include "lighting/LightModeEditor.h"
#include "lighting/ScreenLight.h"
#include "platform/audio/PulseLoopback.h"
#include "platform/screen/ScreenCapture.h"

using keystead::devicedesc::DeviceLayout;

namespace keystead::lighting {

// The level path's listening test reads only atomics, so it needs no lock.
LiveLighting::LiveLighting(device::DeviceLink& link, AudioOpener openAudio, ScreenOpener openScreen)
    : m_link(link), m_openAudio(std::move(openAudio)), m_openScreen(std::move(openScreen)),
      m_level([this] { return (m_effect & Func::Music) && m_pageShown; }, [this](const LevelReport& r) { OnLevel(r); })
{
    if (!m_openAudio)
        m_openAudio = [] { return std::make_unique<platform::PulseLoopback>(); };
    if (!m_openScreen)
        m_openScreen = platform::OpenX11ScreenCapture;
    m_level.SetListening(false); // no music effect in view yet
}

LiveLighting::~LiveLighting()
{
    Stop();
}

void LiveLighting::Notify(int textNumber) const
{
    if (m_notice)
        m_notice(textNumber);
}

void LiveLighting::StartAnalyser()
{
    std::lock_guard lock(m_mutex);
    // Returns early on a second call, so capture and analyser are opened at most once; Stop does
    // not clear m_analyser, so a call after Stop also returns here.
    if (m_analyser)
        return;
    // A null opener result leaves m_audio null; the analyser is still built, with a null source.
    m_audio = m_openAudio();
    if (m_audio)
        m_audio->Start(); // without a default output the levels decay to 0
    m_analyser = std::make_unique<Visualizer>(m_audio.get());
    m_analyser->SetSettings(m_settings);
    m_analyser->Start();
    // The new analyser gets music on or off for the current effect and page straight away.
    UpdateFlags();
}

void LiveLighting::StartLevelPath()
{
    m_level.Start();
}

void LiveLighting::Stop()
{
    // OnLevel takes m_mutex, so the level path is stopped before this lock is held.
    m_level.Stop();
    std::lock_guard lock(m_mutex);
    if (m_analyser)
        m_analyser->Stop();
    if (m_audio)
        m_audio->Stop();
    if (m_screen)
        m_screen->Stop();
}

void LiveLighting::OpenScreen()
{
    // The flag, not the pointer, guards, so a null capture is not reopened on each call;
    // ScreenLight is then made with the null capture.
    if (m_screenOpened)
        return;
    m_screenOpened = true;
    m_screenCapture = m_openScreen();
    m_screen = std::make_unique<ScreenLight>(m_screenCapture.get());
}

void LiveLighting::LoadModel(const DeviceLayout& layout, const MusicSettings& settings)
{
    // deviceType 250 gives true and 300 gives false; UpdateFlags and OnLevel read it.
    m_familyB = layout.deviceType >= 200 && layout.deviceType < 300;
    std::lock_guard lock(m_mutex);
    m_sampler.SetLayout(layout);
    OpenScreen();
    // OpenScreen has made m_screen non-null here, on the first load and on later ones.
    m_screen->Start(m_sampler.Columns(), m_sampler.Rows());
    m_settings = settings;
    if (m_analyser)
        m_analyser->SetSettings(settings);
    if (m_audio) {
        m_audio->Stop();
        m_audio->Start();
    }
    UpdateFlags();
}

void LiveLighting::SetMusicSettings(const MusicSettings& settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
    if (m_analyser)
        m_analyser->SetSettings(settings);
}

MusicSettings LiveLighting::Settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void LiveLighting::ShowEffect(int configFunc)
{
    m_effect = configFunc;
    m_picture.Forget(); // the picture showed something else meanwhile
    {
        std::lock_guard lock(m_mutex);
        // The lock ends before m_viewChanged runs, so the listener runs without m_mutex held.
        UpdateFlags();
    }
    if (m_viewChanged)
        m_viewChanged();
}

void LiveLighting::SetPageShown(bool shown)
{
    m_pageShown = shown;
    {
        std::lock_guard lock(m_mutex);
        UpdateFlags();
    }
    if (m_viewChanged)
        m_viewChanged();
}

// Rendering at full rate and capturing the screen only pay off while someone looks, and only
// for keyboards that take the sampled colours: the others animate the music themselves.
void LiveLighting::UpdateFlags()
{
    // Read once so both flags use one value even if ShowEffect stores a new one meanwhile.
    const int effect = m_effect;
    m_level.SetListening((effect & Func::Music) && m_pageShown);
    // Example: page shown, deviceType 250, music effect: sampled is false, so analyser rendering
    // and screen capture stay off while the level path still listens.
    const bool sampled = m_pageShown && !m_familyB;
    if (m_analyser)
        m_analyser->SetMusicOn((effect & Func::Music) && sampled);
    if (m_screen)
        m_screen->SetActive((effect & Func::Screen) && sampled);
}

bool LiveLighting::ScreenAvailable()
{
    std::lock_guard lock(m_mutex);
    // A null capture from the opener gives false on this and every later call.
    OpenScreen();
    return m_screenCapture != nullptr;
}

LiveLighting::KeyColours LiveLighting::SampleKeys()
{
    const int effect = m_effect;
    KeyColours colours;
    {
        std::lock_guard lock(m_mutex);
        // With both bits set, music wins.
        if ((effect & Func::Music) && m_analyser)
            colours = m_sampler.Music(*m_analyser);
        else if ((effect & Func::Screen) && m_screen)
            colours = m_sampler.Screen(*m_screen);
    }
    // An empty result keeps the picture's last colours.
    if (!colours.empty())
        m_picture.Put(colours);
    return colours;
}

void LiveLighting::OnLevel(const LevelReport& report)
{
    device::SendMusicLevel(m_link, report.pattern, report.colour, report.amplitude, report.factor);
    if (!m_familyB)
        return; // the analyser's colours own the picture of the other keyboards
    KeyColours cyan;
    {
        std::lock_guard lock(m_mutex);
        // The sampler is shared with LoadModel, so its grid is read under the lock.
        cyan = m_sampler.AllKeys(kLevelColour);
    }
    m_picture.Put(std::move(cyan));
}

Visualizer* LiveLighting::Analyser()
{
    std::lock_guard lock(m_mutex);
    return m_analyser.get();
}

ScreenLight* LiveLighting::Screen()
{
    std::lock_guard lock(m_mutex);
    return m_screen.get();
}

} // namespace keystead::lighting
