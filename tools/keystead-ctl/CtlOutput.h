#pragma once
#include "platform/bus/BusValue.h"

#include <string>

// What keystead-ctl prints: JSON texts and plain lines from bus values.
namespace keystead::ctl {

// A JSON string literal (quotes included), every control character escaped.
std::string JsonString(const std::string& text);
// A bus value as JSON: numbers, strings, booleans, lists as arrays, dictionaries as objects.
std::string Json(const platform::BusValue& value);
// A bus value as one word of a line: strings quoted, lists in brackets.
std::string Plain(const platform::BusValue& value);
// "#rrggbb"
std::string ColourText(long long rgb);

} // namespace keystead::ctl
