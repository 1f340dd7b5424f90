/*
 * Orders dotted version texts by reading each dot-separated part as a number, with a stricter
 * variant that reports differing part counts.
 */
#include "update/VersionCompare.h"

#include "xml/XmlDocument.h"

#include <algorithm>
#include <vector>

using keystead::xml::LeadingInt;

namespace keystead::update {

namespace {

std::vector<std::wstring_view> SplitAtDots(std::wstring_view text)
{
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    // "1..2" splits into "1", "" and "2", and an empty text gives one empty part, so there is
    // always one part more than dots.
    for (size_t dot = text.find(L'.'); dot != std::wstring_view::npos; dot = text.find(L'.', start)) {
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

int CompareVersions(std::wstring_view first, std::wstring_view second)
{
    // Counting dots equals counting parts: "1.2" against "1.2.0" gives 2.
    if (std::count(first.begin(), first.end(), L'.') != std::count(second.begin(), second.end(), L'.'))
        return 2;
    return CompareVersionNumbers(first, second);
}

int CompareVersionNumbers(std::wstring_view first, std::wstring_view second)
{
    const std::vector<std::wstring_view> a = SplitAtDots(first);
    const std::vector<std::wstring_view> b = SplitAtDots(second);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? LeadingInt(a[i]) : 0;
        const int y = i < b.size() ? LeadingInt(b[i]) : 0;
        if (x != y)
            return x > y ? -1 : 1;
    }
    return 0;
}

} // namespace keystead::update
