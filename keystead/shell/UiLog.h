#pragma once
#include <string>
#include <string_view>

// What the main window shows, one line per change ("status 61 <text>", "tab 1 <title>",
// "hidden", "exit"...), appended to the file named by KEYSTEAD_UI_LOG, so tests and scripts
// can follow the running program from outside. Nothing is written without the variable.
namespace keystead::shell {

void LogUi(std::string_view event, const std::wstring& text = {});

} // namespace keystead::shell
