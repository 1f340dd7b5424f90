/*
 * Turns bus values into printed text: JsonString quotes and escapes one string, Json walks a value
 * by trying each alternative of the bus value in turn, Plain hands everything but strings and
 * lists back to Json, and ColourText formats a packed colour. Json and Plain call themselves for
 * list items (and Json for dictionary values), so nested values come out whole.
 */
#include "CtlOutput.h"

#include <cstdio>

using platform::BusValue;

namespace keystead::ctl {

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text) {
        // Compared as unsigned, so bytes above 0x7F, such as UTF-8 sequences, stay large values
        // and pass through untouched instead of hitting the control-character test.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

std::string Json(const BusValue& value)
{
    if (const bool* b = value.Bool())
        return *b ? "true" : "false";
    if (const std::int64_t* i = value.Int())
        return std::to_string(*i);
    if (const double* d = std::get_if<double>(&value.value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", *d);
        return buffer;
    }
    if (const std::string* s = value.String())
        return JsonString(*s);
    if (const platform::BusList* list = value.List()) {
        std::string out = "[";
        for (size_t i = 0; i < list->size(); ++i)
            out += (i ? "," : "") + Json((*list)[i]);
        return out + "]";
    }
    if (const platform::BusDict* dict = value.Dict()) {
        std::string out = "{";
        for (size_t i = 0; i < dict->size(); ++i)
            out += (i ? "," : "") + JsonString((*dict)[i].first) + ":" + Json((*dict)[i].second);
        return out + "}";
    }
    // Anything not matched above prints as null.
    return "null";
}

std::string Plain(const BusValue& value)
{
    if (value.String())
        return JsonString(*value.String());
    if (const platform::BusList* list = value.List()) {
        std::string out = "(";
        for (size_t i = 0; i < list->size(); ++i)
            out += (i ? " " : "") + Plain((*list)[i]);
        return out + ")";
    }
    return Json(value);
}

std::string ColourText(long long rgb)
{
    char buffer[16];
    // Only the low 24 bits are kept, padded to six hex digits: 0x1FF00 prints as #01ff00.
    std::snprintf(buffer, sizeof buffer, "#%06llx", rgb & 0xFFFFFF);
    return buffer;
}

} // namespace keystead::ctl
