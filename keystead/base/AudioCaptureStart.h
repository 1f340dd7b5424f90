#pragma once

// Starts the sound capture that the music lighting analyses, once, when the main window
// starts; the main window owns the object. The default captures nothing.
namespace keystead::base {

class AudioCaptureStart {
public:
    virtual ~AudioCaptureStart() = default;
    // Does nothing while the capture already runs.
    virtual void Start() {}
};

} // namespace keystead::base
