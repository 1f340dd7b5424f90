#pragma once

// Language texts of the exchange-file operations: captions and what went wrong.
namespace keystead::profiles {

namespace ExchangeText {
constexpr int kExportProfileCaption = 152;
constexpr int kNoProfileSelected = 154;
constexpr int kImportProfileCaption = 160;
constexpr int kNotAProfileFile = 161;
constexpr int kNotStored = 162;
constexpr int kNotWritten = 163;
constexpr int kNoFileChooser = 164;
constexpr int kImportMacroCaption = 165;
constexpr int kNotAMacroFile = 166;
constexpr int kBeyondTheLimits = 169;
constexpr int kExportMacroCaption = 539;
constexpr int kNoMacroSelected = 540;
} // namespace ExchangeText

} // namespace keystead::profiles
