#pragma once
#include <string_view>

// Compares two dotted version texts part by part as decimal numbers (a part that is not a
// number reads as 0). Returns 0 when all parts are equal, -1 when the first text is the
// newer at the first differing part, 1 when the second is, and 2 when the two texts have
// different numbers of parts.
namespace keystead::update {

int CompareVersions(std::wstring_view first, std::wstring_view second);

// Compares two dotted version texts as numbers, a missing part counting as 0 ("1.0" equals
// "1.0.0"). Same answers as above without 2: 0 equal, -1 the first is newer, 1 the second.
int CompareVersionNumbers(std::wstring_view first, std::wstring_view second);

} // namespace keystead::update
