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
constexpr int kItemsLeftOut = 173;      // with %d: how many key items this keyboard cannot carry out
constexpr int kActiveKeysFound = 174;   // before the list of keys that start programs and the like
constexpr int kImportActiveKeys = 180;  // the question after that list
// The kinds' labels in that list.
constexpr int kLaunchLabel = 210;
constexpr int kWebLabel = 211;
constexpr int kTextLabel = 212;
constexpr int kExportMacroCaption = 539;
constexpr int kNoMacroSelected = 540;
} // namespace ExchangeText

} // namespace keystead::profiles
