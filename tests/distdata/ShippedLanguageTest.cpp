/*
 * Checks the shipped language files against what the program needs. Every file must hold the same
 * text numbers as the English file, including the numbers listed in a fixture and the effect names
 * of every shipped layout. Each text must also come back unchanged through the program's own
 * GetLanguageText. The second test changes the global language folder and current language and
 * restores both at its end.
 */
#include "ShippedFiles.h"

#include "base/Language.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using keystead::base::GetCurrentLanguageId;
using keystead::base::GetLanguageFolder;
using keystead::base::GetLanguageText;
using keystead::base::SetCurrentLanguageId;
using keystead::base::SetLanguageFolder;

namespace {

// 1033 is also read separately below as the English reference key set.
const int kLanguages[] = {1033, 2052, 1046};

// The fixture's numbers and first-last ranges; '#' starts a comment.
std::set<int> RequiredTextIds()
{
    std::set<int> ids;
    std::ifstream in(std::string(KEYSTEAD_FIXTURES_DIR) + "/distdata/required_text_ids.txt");
    std::string line;
    while (std::getline(in, line)) {
        // Everything from # onward is dropped before splitting into words, so a line such as
        // "60-62 65 # names" yields 60, 61, 62 and 65.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) {
            const size_t dash = word.find('-');
            const int first = std::stoi(word.substr(0, dash));
            // A single number gives a one-element range. A reversed range such as 9-3 adds
            // nothing.
            const int last = dash == std::string::npos ? first : std::stoi(word.substr(dash + 1));
            for (int id = first; id <= last; ++id)
                ids.insert(id);
        }
    }
    return ids;
}

std::set<int> KeysOf(const shipped::LanguageFile& file)
{
    std::set<int> keys;
    for (const auto& [key, text] : file.texts)
        keys.insert(key);
    return keys;
}

} // namespace

TEST(ShippedLanguages, EveryFileHoldsEveryTextTheProgramAndTheLayoutsUse)
{
    std::set<int> required = RequiredTextIds();
    // Both sample numbers must be present, which stops the test at once if the fixture was not
    // found and the set came back empty.
    ASSERT_TRUE(required.count(65) && required.count(715)) << "fixture not read";
    for (const auto& keyboard : shipped::ReadKeyboards())
        for (const auto& effect : shipped::ReadLayout(keyboard.layout).effects)
            required.insert(effect.nameId);

    const std::set<int> english = KeysOf(shipped::ReadLanguageFile(1033));
    for (int language : kLanguages) {
        const auto file = shipped::ReadLanguageFile(language);
        SCOPED_TRACE(language);
        ASSERT_TRUE(file.readable);
        EXPECT_TRUE(file.hasBom);
        // The streamed message is evaluated only on failure, so front() is reached only when there
        // is at least one problem.
        EXPECT_TRUE(file.problems.empty()) << file.problems.front();
        const std::set<int> keys = KeysOf(file);
        // Comparing whole key sets catches a text that is present in only one language, in either
        // direction.
        EXPECT_EQ(keys, english) << "all languages carry the same texts";
        for (int id : required)
            EXPECT_TRUE(keys.count(id)) << "text " << id << " missing";
    }
}

TEST(ShippedLanguages, ProgramReadsEachTextBackUnchanged)
{
    const std::wstring keepFolder = GetLanguageFolder();
    const int keepLanguage = GetCurrentLanguageId();
    // Points the program's reader at the shipped folder; the saved folder and language are put
    // back after the loop.
    SetLanguageFolder(shipped::WideProgramPath("language"));
    for (int language : kLanguages) {
        SetCurrentLanguageId(language);
        for (const auto& [number, utf8] : shipped::ReadLanguageFile(language).texts) {
            SCOPED_TRACE(utf8);
            const std::wstring text = platform::FromUtf8(utf8);
            EXPECT_FALSE(text.empty());
            // A replacement character is taken as the mark of bytes that did not decode as UTF-8.
            EXPECT_EQ(text.find(wchar_t(0xFFFD)), std::wstring::npos) << "not UTF-8";
            // Reading trims blanks, unwraps quotes and cuts at 259 characters: none may apply.
            EXPECT_LE(text.size(), 259u);
            // Compares the program's reading of this number in the current language with the raw
            // file text, so any trimming, unquoting or cut shows as a mismatch.
            EXPECT_EQ(GetLanguageText(number), text) << language << ": text " << number;
        }
    }
    SetCurrentLanguageId(keepLanguage);
    SetLanguageFolder(keepFolder);
}

TEST(ShippedLanguages, NameStemsAreTheWordsStoredNamesAreRecognisedBy)
{
    // Stored default names keep the language they were made in and are shown with the stem of
    // the current language, so these texts must be exactly the words that are looked for.
    struct Case {
        int language;
        const char* profile;
        const char* macro;
    };
    // Each row pairs a language with the exact expected texts for numbers 65 and 331. at() throws
    // if a number is missing, which fails the test.
    const Case cases[] = {{1033, "Profile", "Macro"}, {2052, "配置方案", "宏"}, {1046, "Perfil", "Macro"}};
    for (const auto& c : cases) {
        const auto file = shipped::ReadLanguageFile(c.language);
        EXPECT_EQ(file.texts.at(65), c.profile) << c.language;
        EXPECT_EQ(file.texts.at(331), c.macro) << c.language;
    }
}
