// Every skin picture the program names is drawn by the build: a control given a picture that
// is not there shows nothing where its face or icon should be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The picture names in wide string literals of the program's sources ("icon/tab_home.png").
std::set<std::string> NamedPictures(const fs::path& sources)
{
    const std::regex literal(R"re(L"([A-Za-z0-9_./]+\.(png|gif))")re");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string content = text.str();
        for (auto it = std::sregex_iterator(content.begin(), content.end(), literal); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

} // namespace

TEST(SkinPictures, EveryPictureTheProgramNamesIsInTheSkinFolder)
{
    const fs::path root = fs::path(KEYSTEAD_FIXTURES_DIR).parent_path().parent_path();
    const fs::path skin = fs::path(KEYSTEAD_PROGRAM_DIR) / "skins" / "theme1";
    std::set<std::string> names = NamedPictures(root / "keystead");
    const std::set<std::string> library = NamedPictures(root / "lumo");
    names.insert(library.begin(), library.end());
    ASSERT_TRUE(names.count("btn_apply.png") && names.count("icon/tab_home.png")) << "sources not read";
    for (const std::string& name : names)
        EXPECT_TRUE(fs::exists(skin / name)) << name << " is named but not drawn";
}
