/*
 * Reads the longest leading integer of a wide string in a given base. DigitValue maps one
 * character to its digit value or -1, and LeadingNumber skips blanks, takes a sign and, for base
 * 16, an optional "0x", then accumulates digits with saturation.
 */
#include "xml/LeadingNumber.h"

#include <climits>
#include <cstddef>

namespace keystead::xml {

namespace {

int DigitValue(wchar_t c, int base)
{
    int d = -1;
    if (c >= L'0' && c <= L'9')
        d = c - L'0';
    else if (c >= L'a' && c <= L'z')
        d = c - L'a' + 10;
    else if (c >= L'A' && c <= L'Z')
        d = c - L'A' + 10;
    // Letters count as digits 10 to 35, so 'g' in base 16 is refused. Any other character is
    // already -1, which passes through unchanged.
    return d < base ? d : -1;
}

} // namespace

int LeadingNumber(std::wstring_view text, int base)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\r' || text[i] == L'\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    // "0x" counts as a prefix only when a digit follows; otherwise the "0" is the number.
    if (base == 16 && i + 2 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') &&
        DigitValue(text[i + 2], base) >= 0)
        i += 2;
    // Clamping at INT_MAX + 1 lets "-2147483648" negate to exactly INT_MIN, while a positive
    // 2147483648 is capped to INT_MAX below.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    for (int d; i < text.size() && (d = DigitValue(text[i], base)) >= 0; ++i)
        value = value * base + d > kLimit ? kLimit : value * base + d;
    if (negative)
        value = -value;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace keystead::xml
