/*
 * Fixes this run's language from the stored id, or from the system's language when none is stored.
 */
#include "shell/StartupLanguage.h"

#include "base/Language.h"
#include "shell/Settings.h"

using keystead::base::SetCurrentLanguageId;

namespace keystead::shell {

namespace {
constexpr int kEnglishUnitedStates = 1033;
constexpr int kChinesePrc = 2052;
} // namespace

int ChooseStartupLanguage(int systemLanguageId)
{
    int id = ReadLanguageId();
    if (id == 0) {
        id = systemLanguageId;
        // Only the stored value is narrowed to 1033 or 2052; this run still uses the system id
        // itself.
        WriteLanguageId(systemLanguageId == kEnglishUnitedStates ? kEnglishUnitedStates : kChinesePrc);
    }
    SetCurrentLanguageId(id);
    return id;
}

} // namespace keystead::shell
