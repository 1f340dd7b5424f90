/*
 * Keeps the current language id and serves numbered texts from the matching language file through
 * one shared, mutex-guarded cache. GetLanguageText builds the path from the folder and the id. The
 * cache re-reads the file only when that path or its file stamp differs from the last load, then
 * looks the text up with its number as a decimal key.
 */
#include "base/Language.h"

#include "platform/fs/FileStamp.h"
#include "platform/fs/IniFile.h"
#include "platform/text/TextCodec.h"
#include "base/AppPaths.h"

#include <atomic>
#include <mutex>

namespace keystead::base {

namespace {
// Atomic, so any thread reads the id without the cache's lock.
std::atomic<int> g_currentLanguageId{0};

// The parsed file of the current language, re-read when the path or the file changes,
// so a language switch or an edited file shows at the next lookup.
class LanguageFileCache {
public:
    std::wstring Text(const std::wstring& path, int number, std::wstring_view section)
    {
        std::lock_guard lock(m_lock);
        Refresh(path);
        return m_file.Get(section, std::to_wstring(number));
    }

    void SetFolder(const std::wstring& dir)
    {
        std::lock_guard lock(m_lock);
        m_folder = dir;
        if (!m_folder.empty() && m_folder.back() != L'/')
            m_folder.push_back(L'/');
    }

    std::wstring Folder()
    {
        std::lock_guard lock(m_lock);
        // The default is fixed on first use; an empty SetFolder brings it back at the next call.
        if (m_folder.empty())
            m_folder = GetModuleDirWithSlash() + L"language/";
        return m_folder;
    }

private:
    void Refresh(const std::wstring& path)
    {
        const std::string file = platform::ToUtf8(path);
        const platform::FileStamp stamp = platform::StampOf(file);
        // A missing file is cached too, so lookups stay cheap until it appears and its stamp
        // changes.
        if (m_loaded && path == m_path && stamp == m_stamp)
            return;
        m_file.Clear();
        if (stamp.exists)
            m_file.Load(file);
        m_path = path;
        m_stamp = stamp;
        m_loaded = true;
    }

    std::mutex m_lock;
    std::wstring m_folder;
    std::wstring m_path;
    platform::FileStamp m_stamp;
    bool m_loaded = false;
    platform::IniFile m_file;
};

LanguageFileCache& Cache()
{
    static LanguageFileCache cache;
    return cache;
}
} // namespace

int GetCurrentLanguageId()
{
    return g_currentLanguageId.load();
}

void SetCurrentLanguageId(int id)
{
    g_currentLanguageId.store(id);
}

void SetLanguageFolder(const std::wstring& dir)
{
    Cache().SetFolder(dir);
}

std::wstring GetLanguageFolder()
{
    return Cache().Folder();
}

std::wstring GetLanguageFilePath(int id)
{
    return GetLanguageFolder() + std::to_wstring(id) + L".lan";
}

std::wstring GetLanguageText(int number, std::wstring_view section)
{
    // The path is built before Text takes the lock; building it inside would lock the same
    // non-recursive mutex twice through Folder.
    return Cache().Text(GetLanguageFilePath(GetCurrentLanguageId()), number, section);
}

} // namespace keystead::base
