/*
 * Maps any name to one path component, e.g. "a/b" to "a_b" and ".." to "_".
 */
#include "platform/fs/PathName.h"

namespace platform {

std::string SafePathComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return "_";
    std::string out(name);
    for (char& c : out)
        if (c == '/' || c == '\0')
            c = '_';
    return out;
}

} // namespace platform
