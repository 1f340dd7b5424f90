/*
 * Converts between wide strings and UTF-8, writing U+FFFD in place of anything that is not a valid
 * Unicode scalar value. Decoding also rejects overlong and truncated sequences.
 */
#include "platform/text/TextCodec.h"

namespace platform {
namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool IsValidScalar(char32_t cp)
{
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (!IsValidScalar(cp))
        cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // Example: U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
} // namespace

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    // Each wchar_t is encoded on its own as a full code point. So a surrogate unit becomes U+FFFD
    // rather than being paired with its partner.
    for (wchar_t ch : text)
        AppendUtf8(out, static_cast<char32_t>(ch));
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    // Each input byte yields at most one output unit, so the byte count is an upper bound.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, min = 0x10000;
        } else {
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            // A missing or non-continuation byte ends the sequence early, leaving j at or below
            // extra.
            if (i + j >= n || (p[i + j] & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (p[i + j] & 0x3F);
        }
        // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Leads F5 to F7 pass
        // the lead test, but the value they produce is above 0x10FFFF, so IsValidScalar rejects
        // it.
        if (j <= static_cast<size_t>(extra) || cp < min || !IsValidScalar(cp)) {
            out.push_back(static_cast<wchar_t>(kReplacement));
            // Example: E2 82 41 stops at 0x41, so i moves on by 2 and 'A' is decoded on the next
            // pass.
            i += j; // skip the lead and the continuation bytes that were consumed
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += j;
    }
    return out;
}

} // namespace platform
