#pragma once
#include <string>
#include <string_view>

namespace keystead::store { class DataStore; }

// Profile and macro exchange files: XML, UTF-8, shared between users. A profile file carries the
// normal-layer key assignments of one profile and every macro they play; a macro file one macro.
// Import: ExchangeImport.h.
namespace keystead::profiles {

// The document texts, as written to the files.
std::string BuildProfileFile(store::DataStore& store, int profileId, const std::wstring& name);
std::string BuildMacroFile(store::DataStore& store, int macroId);

bool ExportProfile(store::DataStore& store, int profileId, const std::wstring& name, const std::wstring& path);
bool ExportMacro(store::DataStore& store, int macroId, const std::wstring& path);

// Name of an imported profile or macro: the file's name without its folder, cut before the first
// dot; a name without a dot is taken whole.
std::wstring NameFromFileName(std::wstring_view path);

} // namespace keystead::profiles
