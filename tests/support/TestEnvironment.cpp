/*
 * Converts the folder's UTF-8 path into the program's wide-string form.
 */
#include "support/TestEnvironment.h"

#include "platform/text/TextCodec.h"

namespace testenv {

std::wstring TempFolder::WPath() const
{
    return platform::FromUtf8(m_path);
}

} // namespace testenv
