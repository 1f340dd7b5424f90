/*
 * Tests removing a folder tree and making fresh folders. Each test works inside its own temporary
 * root. That root holds an outside folder with a file that symbolic links in the tree point to,
 * and the file must survive removal. MakeDeepTree builds a tree whose paths are longer than
 * PATH_MAX.
 */
#include "platform/fs/FileTree.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "keystead-tree-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder, so the
        // pattern string becomes the root path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root + "/outside");
        std::ofstream(m_root + "/outside/keep.txt") << "keep";
    }
    void TearDown() override
    {
        platform::RemoveTree(m_root);
    }

    std::string m_root;
};

// Makes `depth` nested folders of long names below `folder` with a file in the deepest,
// working relative to open folders as no full path would fit.
bool MakeDeepTree(const std::string& folder, int depth)
{
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string name(200, 'd');
    for (int i = 0; i < depth && dir >= 0; ++i) {
        // If either mkdirat or openat fails, next is -1, which ends the loop and makes the
        // function return false. The parent descriptor is closed either way.
        const int next = mkdirat(dir, name.c_str(), 0755) == 0 ? openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY) : -1;
        close(dir);
        dir = next;
    }
    if (dir < 0)
        return false;
    const int file = openat(dir, "deep.txt", O_WRONLY | O_CREAT, 0644);
    close(dir);
    return file >= 0 && close(file) == 0;
}

} // namespace

TEST_F(FileTreeTest, RemovesWholeTreesDeeperThanPathMaxWithoutFollowingLinks)
{
    const std::string tree = m_root + "/tree";
    fs::create_directories(tree + "/a/b");
    std::ofstream(tree + "/a/b/file.txt") << "x";
    ASSERT_TRUE(MakeDeepTree(tree + "/a", 40));  // about 8000 bytes of path
    fs::create_directory_symlink(m_root + "/outside", tree + "/a/link");
    fs::create_symlink(m_root + "/outside/keep.txt", tree + "/filelink");

    // The trailing slash must not stop removal. symlink_status makes sure that not even a dangling
    // link is left behind.
    EXPECT_TRUE(platform::RemoveTree(tree + "/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    std::ifstream kept(m_root + "/outside/keep.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");

    // A link given as the tree is removed, not followed; a missing tree is no failure.
    fs::create_directory_symlink(m_root + "/outside", m_root + "/dirlink");
    EXPECT_TRUE(platform::RemoveTree(m_root + "/dirlink/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root + "/dirlink")));
    EXPECT_TRUE(fs::exists(m_root + "/outside/keep.txt"));
    EXPECT_TRUE(platform::RemoveTree(m_root + "/missing"));
}

TEST_F(FileTreeTest, FreshFoldersAreNewAndEmpty)
{
    const std::string first = platform::MakeFreshFolder(m_root + "/software-1.0-");
    const std::string second = platform::MakeFreshFolder(m_root + "/software-1.0-");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_empty(first));
    // Fresh folders are private: their permissions equal owner_all, with every group and other bit
    // clear.
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
    // A prefix whose parent folder is missing yields an empty string.
    EXPECT_TRUE(platform::MakeFreshFolder(m_root + "/missing/x-").empty());
}
