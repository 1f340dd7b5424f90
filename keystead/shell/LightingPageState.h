#pragma once

// What the worker asks about the lighting page while it runs: the current mode and the custom
// slot chosen. Answered on the worker's thread, from values the page publishes atomically.
namespace keystead::shell {

class LightingPageState {
public:
    virtual ~LightingPageState() = default;
    virtual int CurrentLightMode() const = 0;
    virtual int CurrentLightOption() const = 0;
};

} // namespace keystead::shell
