/*
 * Reads the shipped config.xml, layout files and language files into plain structs that the
 * shipped-data tests compare against the program. The XML readers walk an XmlDocument with forward
 * FindElem searches, going down with IntoElem and back up with OutOfElem. Because the searches
 * only move forward, an element that appears before one already found is not seen. Each reader
 * returns a default-constructed result when the file or a required top element is missing. The
 * language reader collects malformed lines and repeated keys instead of stopping at them.
 */
#include "ShippedFiles.h"

#include <fstream>
#include <iterator>

using keystead::xml::XmlDocument;

namespace shipped {

std::vector<Keyboard> ReadKeyboards()
{
    std::vector<Keyboard> keyboards;
    XmlDocument doc;
    // Any failure in this chain returns an empty list, which the tests then see as no models
    // rather than as an error.
    if (!doc.Load(WideProgramPath("config.xml")) || !doc.FindElem(L"config") || !doc.IntoElem() ||
        !doc.FindElem(L"device.info") || !doc.IntoElem())
        return keyboards;
    // Each pass finds the next keyboard sibling. The OutOfElem below returns the position to that
    // keyboard, so the next search continues after it.
    while (doc.FindElem(L"keyboard")) {
        Keyboard k;
        k.name = doc.GetAttrib(L"name");
        k.deviceType = doc.GetAttribInt(L"device_type");
        k.layout = doc.GetAttrib(L"device_info");
        doc.IntoElem();
        while (doc.FindElem(L"mode")) {
            Mode m;
            m.value = doc.GetAttribInt(L"value");
            m.desc = doc.GetAttrib(L"desc");
            m.vid = doc.GetAttrib(L"vid");
            m.pid = doc.GetAttrib(L"pid");
            m.productName = doc.GetAttrib(L"product_name");
            m.hidInterface = doc.GetAttrib(L"hid_interface");
            k.modes.push_back(m);
        }
        doc.OutOfElem();
        keyboards.push_back(k);
    }
    return keyboards;
}

// Elements are taken in the fixed order menu, function, firmware, light, Keyboard. Each FindElem
// continues after the last match, so an element placed out of this order reads as absent and its
// has flag stays false.
Layout ReadLayout(const std::wstring& layoutName)
{
    Layout layout;
    XmlDocument doc;
    if (!doc.Load(WideProgramPath("layouts/" + platform::ToUtf8(layoutName) + ".xml")) ||
        !doc.FindElem(L"device.info") || !doc.IntoElem())
        return layout;
    // loaded is set once the root is entered, even if none of the expected child elements follow.
    layout.loaded = true;
    layout.hasMenu = doc.FindElem(L"menu");
    layout.hasFunction = doc.FindElem(L"function");
    // The assignment inside the condition records presence and gates the attribute reads in one
    // step; the same form is used for light and Keyboard.
    if ((layout.hasFirmware = doc.FindElem(L"firmware"))) {
        layout.firmwareVersion = doc.GetAttrib(L"version");
        layout.firmwareFile = doc.GetAttrib(L"file");
    }
    if ((layout.hasLight = doc.FindElem(L"light"))) {
        layout.defaultMode = doc.GetAttribInt(L"default_mode");
        layout.defaultBrightness = doc.GetAttribInt(L"default_brightness");
        layout.defaultSpeed = doc.GetAttribInt(L"default_speed");
        layout.brightnessMax = doc.GetAttribInt(L"brightness_max");
        layout.speedMax = doc.GetAttribInt(L"speed_max");
        // Effects are the info children of light. Their name attribute is read as an integer text
        // number, which the language test adds to its required numbers.
        doc.IntoElem();
        while (doc.FindElem(L"info"))
            layout.effects.push_back({doc.GetAttribInt(L"name"), doc.GetAttribInt(L"mode"),
                                      doc.GetAttribInt(L"attribute")});
        doc.OutOfElem();
    }
    if ((layout.hasKeyboard = doc.FindElem(L"Keyboard"))) {
        layout.width = doc.GetAttribInt(L"width");
        layout.height = doc.GetAttribInt(L"height");
        layout.image = doc.GetAttrib(L"image");
        layout.rowCount = doc.GetAttribInt(L"row_count");
        layout.colCount = doc.GetAttribInt(L"col_count");
        doc.IntoElem();
        // Keys live under Keyboard/KeyItems. No OutOfElem follows, because nothing else is read
        // after them.
        if (doc.FindElem(L"KeyItems") && doc.IntoElem()) {
            while (doc.FindElem(L"key")) {
                LayoutKey key;
                key.code = doc.GetAttrib(L"code");
                key.name = doc.GetAttrib(L"name");
                key.desc = doc.GetAttrib(L"desc");
                // An absent key_index becomes -1, which the layout test rejects, rather than a
                // value that could pass as a real index.
                key.keyIndex = doc.GetAttrib(L"key_index").empty() ? -1 : doc.GetAttribInt(L"key_index");
                key.rowCol = doc.GetAttrib(L"row_col");
                key.rect = doc.GetAttrib(L"rect");
                layout.keys.push_back(key);
            }
        }
    }
    return layout;
}

LanguageFile ReadLanguageFile(int languageId)
{
    LanguageFile file;
    // Read in binary, so texts stay as UTF-8 bytes and line ends may be either LF or CRLF.
    std::ifstream in(ProgramPath("language/" + std::to_string(languageId) + ".lan"), std::ios::binary);
    if (!in)
        return file;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    file.readable = true;
    // A leading UTF-8 byte order mark is recorded and then stripped, so it does not become part of
    // the first line.
    file.hasBom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (file.hasBom)
        text.erase(0, 3);

    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        // The last line may lack a newline. end then becomes the text size, and start moves past
        // it, which ends the loop.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Only KB.DIALOG is accepted. Any other header is reported and leaves the following
            // lines outside a section, so they are reported as malformed too.
            inSection = line == "[KB.DIALOG]";
            if (!inSection)
                file.problems.push_back("unexpected section " + line);
            continue;
        }
        const size_t eq = line.find('=');
        const std::string key = line.substr(0, eq);
        // Keys must be 1 to 6 decimal digits, which keeps stoi within int range. For example
        // 65=Profile gives key 65, while ab=x, =x, 1234567=x or any line before a section are all
        // malformed.
        if (!inSection || eq == std::string::npos || key.empty() ||
            key.find_first_not_of("0123456789") != std::string::npos || key.size() > 6) {
            file.problems.push_back("malformed line: " + line);
            continue;
        }
        // emplace keeps the first text for a repeated number and reports the repeat.
        if (!file.texts.emplace(std::stoi(key), line.substr(eq + 1)).second)
            file.problems.push_back("key repeated: " + key);
    }
    return file;
}

} // namespace shipped
