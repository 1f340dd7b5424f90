#pragma once
#include "devicedesc/DeviceConfig.h"

#include <string>

namespace KbdPics {

// The picture file a layout names, inside the skin folder ("keyboard/<image>"); empty when
// the layout names none or a name that would leave the keyboard folder.
std::wstring PictureName(const keystead::devicedesc::DeviceLayout& layout);

// Draws the layout's keyboard: a case around the key field and one key cap per key at its
// rectangle, labelled with the key's name. False when the picture cannot be written.
bool WriteKeyboardPicture(const keystead::devicedesc::DeviceLayout& layout, const std::string& path);

} // namespace KbdPics
