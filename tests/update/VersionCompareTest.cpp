#include "update/VersionCompare.h"

#include <gtest/gtest.h>

using keystead::update::CompareVersionNumbers;
using keystead::update::CompareVersions;

// CompareVersions keeps the part-count rule ("differs", 2); CompareVersionNumbers, used
// when a key is configured, counts missing parts as 0, so an older release never "differs".
TEST(CompareVersions, ComparesPartByPartAsNumbers)
{
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        int byParts;
        int byNumbers;
    };
    const Case cases[] = {
        { L"1.0.5", L"1.0.6", 1, 1 },
        { L"1.0.5", L"1.0.5", 0, 0 },
        { L"1.0.6", L"1.0.5", -1, -1 },
        { L"1.2", L"1.10", 1, 1 },       // numbers, not text: 2 < 10
        { L"1.0", L"1.0.0", 2, 0 },      // different part counts
        { L"1.2.3", L"1.0", 2, -1 },     // an older release offered
        { L"1.0", L"1.0.1", 2, 1 },
        { L"1.9.9", L"2", 2, 1 },
        { L"2.0.0", L"1.9.9", -1, -1 },  // the first differing part decides
        { L"1.x", L"1.0", 0, 0 },        // a part that is no number reads as 0
        { L"1.07", L"1.7", 0, 0 },
        { L"1..2", L"1.0.2", 0, 0 },     // an empty part is a part
        { L"", L"", 0, 0 },
        { L"1.0.6\n", L"1.0.6", 0, 0 },  // trailing text after the digits is ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(c.first, c.second), c.byParts) << "'" << c.first << "' vs '" << c.second << "'";
        EXPECT_EQ(CompareVersionNumbers(c.first, c.second), c.byNumbers) << "'" << c.first << "' vs '" << c.second << "'";
    }
}
