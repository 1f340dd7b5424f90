/*
 * Keeps an application's named string values as "name=value" lines in folder/settings.ini. Reads
 * take no lock: each Read or ReadAll loads and parses the whole file again, so it sees the last
 * completed write. Write is a read-modify-write under the process-wide mutex. It loads every
 * value, changes or adds the one named and hands the full list to Serialize, then to
 * ReplaceFileAtomically. Serialize and Parse share the escape rules, so a list written by one
 * reads back the same through the other. Write fails on a missing folder, so CreateFolder has to
 * run first.
 */
#include "platform/fs/Settings.h"

#include "platform/fs/AtomicFile.h"
#include "platform/fs/PathName.h"
#include "platform/fs/XdgDirs.h"

#include <mutex>

namespace platform {
namespace {
// One writer at a time inside the process; across processes each writer has its own
// temporary file and the last rename wins.
std::mutex g_writeLock;

// Folds only ASCII 'A'-'Z'; any other byte, including each byte of a multi-byte character, must
// match exactly.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Escapes only what Parse would misread. '=' is escaped in names only, because Parse splits at the
// first unescaped '='. '#' is escaped only at a name's start, because only a leading '#' marks a
// comment. For example, the name "a=b" is written as a\=b and the value "x<newline>y" as x\ny.
void AppendEscaped(std::string& out, std::string_view text, bool isName)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=': out += isName ? "\\=" : "="; break;
        case '#': out += isName && i == 0 ? "\\#" : "#"; break; // not a comment line
        default: out += c;
        }
    }
}

// Reverses AppendEscaped: \n and \r become line breaks and any other escaped byte is kept as is. A
// lone backslash at the end stays literal.
std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

} // namespace

Settings::Settings(std::string folder) : m_folder(std::move(folder)) {}

// The name is passed through SafePathComponent, so "../x" becomes the folder ".._x" inside the
// config home.
std::string Settings::FolderFor(std::string_view applicationName)
{
    return XdgConfigHome() + "/" + SafePathComponent(applicationName);
}

std::string Settings::FilePath() const
{
    return m_folder + "/settings.ini";
}

bool Settings::FolderExists() const
{
    return IsFolder(m_folder);
}

bool Settings::CreateFolder() const
{
    return CreateFolders(m_folder, 0700);
}

std::string Settings::Serialize(const Values& values)
{
    std::string out;
    for (const auto& [name, value] : values) {
        AppendEscaped(out, name, true);
        out += '=';
        AppendEscaped(out, value, false);
        out += '\n';
    }
    return out;
}

// Accepts CRLF line ends and a last line with no newline. Duplicate names are all kept, in file
// order.
Settings::Values Settings::Parse(std::string_view text)
{
    Values values;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // The first '=' that is not escaped ends the name.
        size_t eq = 0;
        // A backslash skips the byte after it. For a\=b=c the scan passes the escaped '=' at index
        // 2 and stops at index 4, giving the name "a=b" and the value "c".
        for (; eq < line.size() && line[eq] != '='; ++eq)
            if (line[eq] == '\\')
                ++eq;
        // No unescaped '=' was found, or the line ends in a lone backslash: the line is skipped.
        if (eq >= line.size())
            continue;
        values.emplace_back(Unescape(line.substr(0, eq)), Unescape(line.substr(eq + 1)));
    }
    return values;
}

Settings::Values Settings::ReadAll() const
{
    std::string text;
    // A missing, unreadable or too large file reads as an empty list.
    if (!ReadSmallFile(FilePath(), kMaxFileSize, text))
        return {};
    return Parse(text);
}

std::optional<std::string> Settings::Read(std::string_view name) const
{
    // Takes the first match when the file holds the same name more than once.
    for (auto& [n, v] : ReadAll())
        if (SameName(n, name))
            return std::move(v);
    return std::nullopt;
}

bool Settings::Write(std::string_view name, std::string_view value) const
{
    std::lock_guard lock(g_writeLock);
    // Write never creates the folder; CreateFolder must have succeeded before.
    if (!FolderExists())
        return false;
    Values values = ReadAll();
    bool replaced = false;
    // Updates the first case-insensitive match in place, so its position in the file stays. Later
    // matches are removed so that only one entry remains.
    for (auto it = values.begin(); it != values.end();) {
        if (!SameName(it->first, name)) {
            ++it;
        } else if (!replaced) {
            it->second = value;
            replaced = true;
            ++it;
        } else {
            it = values.erase(it); // a duplicate would shadow nothing but confuse readers
        }
    }
    if (!replaced)
        values.emplace_back(name, value);
    return Replace(values);
}

bool Settings::Replace(const Values& values) const
{
    // The new file gets mode 0600, readable by its owner only.
    return ReplaceFileAtomically(m_folder, FilePath(), Serialize(values), 0600);
}

} // namespace platform
