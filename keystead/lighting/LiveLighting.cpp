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

LiveLighting::LiveLighting(device::DeviceLink& link, AudioOpener openAudio, ScreenOpener openScreen)
    : link_(link), openAudio_(std::move(openAudio)), openScreen_(std::move(openScreen)),
      level_([this] { return (effect_ & Func::Music) && pageShown_; }, [this](const LevelReport& r) { OnLevel(r); })
{
    if (!openAudio_)
        openAudio_ = [] { return std::make_unique<platform::PulseLoopback>(); };
    if (!openScreen_)
        openScreen_ = platform::OpenX11ScreenCapture;
}

LiveLighting::~LiveLighting()
{
    Stop();
}

void LiveLighting::Notify(int textNumber) const
{
    if (notice_)
        notice_(textNumber);
}

void LiveLighting::StartAnalyser()
{
    std::lock_guard lock(mutex_);
    if (analyser_)
        return;
    audio_ = openAudio_();
    if (audio_)
        audio_->Start(); // without a default output the levels decay to 0
    analyser_ = std::make_unique<Visualizer>(audio_.get());
    analyser_->SetSettings(settings_);
    analyser_->Start();
    UpdateFlags();
}

void LiveLighting::StartLevelPath()
{
    level_.Start();
}

void LiveLighting::Stop()
{
    level_.Stop();
    std::lock_guard lock(mutex_);
    if (analyser_)
        analyser_->Stop();
    if (audio_)
        audio_->Stop();
    if (screen_)
        screen_->Stop();
}

void LiveLighting::OpenScreen()
{
    if (screenOpened_)
        return;
    screenOpened_ = true;
    screenCapture_ = openScreen_();
    screen_ = std::make_unique<ScreenLight>(screenCapture_.get());
}

void LiveLighting::LoadModel(const DeviceLayout& layout, const MusicSettings& settings)
{
    familyB_ = layout.deviceType >= 200 && layout.deviceType < 300;
    std::lock_guard lock(mutex_);
    sampler_.SetLayout(layout);
    OpenScreen();
    screen_->Start(sampler_.Columns(), sampler_.Rows());
    settings_ = settings;
    if (analyser_)
        analyser_->SetSettings(settings);
    if (audio_) {
        audio_->Stop();
        audio_->Start();
    }
    UpdateFlags();
}

void LiveLighting::SetMusicSettings(const MusicSettings& settings)
{
    std::lock_guard lock(mutex_);
    settings_ = settings;
    if (analyser_)
        analyser_->SetSettings(settings);
}

MusicSettings LiveLighting::Settings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

void LiveLighting::ShowEffect(int configFunc)
{
    effect_ = configFunc;
    picture_.Forget(); // the picture showed something else meanwhile
    std::lock_guard lock(mutex_);
    UpdateFlags();
}

void LiveLighting::SetPageShown(bool shown)
{
    pageShown_ = shown;
    std::lock_guard lock(mutex_);
    UpdateFlags();
}

// Rendering at full rate and capturing the screen only pay off while someone looks, and only
// for keyboards that take the sampled colours: the others animate the music themselves.
void LiveLighting::UpdateFlags()
{
    const int effect = effect_;
    const bool sampled = pageShown_ && !familyB_;
    if (analyser_)
        analyser_->SetMusicOn((effect & Func::Music) && sampled);
    if (screen_)
        screen_->SetActive((effect & Func::Screen) && sampled);
}

bool LiveLighting::ScreenAvailable()
{
    std::lock_guard lock(mutex_);
    OpenScreen();
    return screenCapture_ != nullptr;
}

LiveLighting::KeyColours LiveLighting::SampleKeys()
{
    const int effect = effect_;
    KeyColours colours;
    {
        std::lock_guard lock(mutex_);
        if ((effect & Func::Music) && analyser_)
            colours = sampler_.Music(*analyser_);
        else if ((effect & Func::Screen) && screen_)
            colours = sampler_.Screen(*screen_);
    }
    if (!colours.empty())
        picture_.Put(colours);
    return colours;
}

void LiveLighting::OnLevel(const LevelReport& report)
{
    device::SendMusicLevel(link_, report.pattern, report.colour, report.amplitude, report.factor);
    if (!familyB_)
        return; // the analyser's colours own the picture of the other keyboards
    KeyColours cyan;
    {
        std::lock_guard lock(mutex_);
        cyan = sampler_.AllKeys(kLevelColour);
    }
    picture_.Put(std::move(cyan));
}

Visualizer* LiveLighting::Analyser()
{
    std::lock_guard lock(mutex_);
    return analyser_.get();
}

ScreenLight* LiveLighting::Screen()
{
    std::lock_guard lock(mutex_);
    return screen_.get();
}

} // namespace keystead::lighting
