#pragma once
#include "devicedesc/DeviceConfig.h"

namespace keystead::keys {

// A layout load that only fills the key page's keyboard picture: where the store is already
// open and nothing else of the window takes part (the program before its device session,
// screenshots, tests).
class KeyPictureTargets : public keystead::devicedesc::LayoutTargets {
public:
    explicit KeyPictureTargets(keystead::devicedesc::LayoutPicture* picture) : m_picture(picture) {}
    void SwitchModelDatabase(const std::wstring&, int) override {}
    void SetTabVisible(int, bool) override {}
    void ShowFirmwareButton(bool) override {}
    void SetLightSliderMaxima(int, int) override {}
    keystead::devicedesc::LayoutPicture* Picture(unsigned pageBit) override { return pageBit == keystead::devicedesc::PageFlag::KeyPage ? m_picture : nullptr; }

private:
    keystead::devicedesc::LayoutPicture* m_picture;
};

} // namespace keystead::keys
