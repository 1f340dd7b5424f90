// keystead_kbdpics <skin folder> <layout file>...: draws the keyboard picture each layout
// file names ("keyboard/<image>" in the skin folder) from the layout's own key rectangles.
#include "KeyboardPicture.h"

#include "xml/XmlDocument.h"

#include <cstdio>
#include <filesystem>
#include <string>

using keystead::devicedesc::ApplyDeviceLayout;
using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::NoLayoutTargets;

using keystead::xml::XmlDocument;

int main(int argc, char** argv)
{
    // At least the skin folder and one layout file are needed; anything less prints the usage and
    // exits with 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <skin folder> <layout file>...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path skins = argv[1];
    // Counts layouts that could not be drawn. A failure skips only its own file, and any failure
    // makes the exit status 1.
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path layoutFile = argv[i];
        XmlDocument doc;
        DeviceLayout layout;
        NoLayoutTargets targets;
        // Both an XML file that does not load and one that ApplyDeviceLayout rejects are reported
        // as not being a layout file.
        if (!doc.Load(layoutFile.wstring()) || !ApplyDeviceLayout(doc, layout, targets)) {
            std::fprintf(stderr, "kbdpics: %s is not a layout file\n", argv[i]);
            ++failures;
            continue;
        }
        const std::wstring name = KbdPics::PictureName(layout);
        if (name.empty()) {
            std::fprintf(stderr, "kbdpics: %s names no usable picture\n", argv[i]);
            ++failures;
            continue;
        }
        const std::filesystem::path out = skins / name;
        // The error from create_directories is ignored on purpose. A folder that cannot be made
        // shows up as the write below failing.
        std::error_code ec;
        std::filesystem::create_directories(out.parent_path(), ec);
        if (!KbdPics::WriteKeyboardPicture(layout, out.string())) {
            std::fprintf(stderr, "kbdpics: cannot write %s\n", out.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
