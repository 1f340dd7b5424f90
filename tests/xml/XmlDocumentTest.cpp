/*
 * Tests XmlDocument's forward search, how it writes built documents with indentation and escapes,
 * and that anything it writes stays within the characters XML 1.0 permits, whether the values came
 * from the program or from a parsed file.
 */
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

using keystead::xml::XmlDocument;

TEST(XmlDocument, FindOnlyLooksAfterTheCurrentElement)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromText("<config><software name='a'/><device.info/><software name='b'/></config>"));
    ASSERT_TRUE(doc.FindElem(L"config"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"device.info"));
    // The search goes on after device.info, so it skips the software named a and stops at the one
    // named b.
    ASSERT_TRUE(doc.FindElem(L"software"));
    EXPECT_EQ(doc.GetAttrib(L"name"), L"b");
    // A failed search leaves b current, which the next read confirms.
    EXPECT_FALSE(doc.FindElem(L"software"));
    EXPECT_EQ(doc.GetAttrib(L"name"), L"b");
}

TEST(XmlDocument, WritesDeclarationIndentedElementsAndEscapes)
{
    XmlDocument doc;
    doc.NewDocument(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    ASSERT_TRUE(doc.AddElem(L"macro"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem(L"macroinfo"));
    // The output escapes all five markup characters with named references.
    doc.SetAttrib(L"name", L"a&b<\"'>");
    doc.SetAttrib(L"times", 3);
    ASSERT_TRUE(doc.AddElem(L"macroitems"));
    EXPECT_EQ(doc.GetDocText(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<macro>\r\n"
              "\t<macroinfo name=\"a&amp;b&lt;&quot;&apos;&gt;\" times=\"3\"/>\r\n"
              "\t<macroitems/>\r\n"
              "</macro>\r\n");
}

TEST(XmlDocument, NeverWritesACharacterXmlForbids)
{
    // Whatever a value holds, from the program or from a file read before, what is written is
    // XML 1.0: control characters, non-characters and broken UTF-8 are left out.
    XmlDocument doc;
    doc.NewDocument(L"");
    ASSERT_TRUE(doc.AddElem(L"profileinfo"));
    doc.SetAttrib(L"name", std::wstring(L"a\x01" L"b\x07" L"c\x1B[0m\x7F") + wchar_t(0xFFFE) + wchar_t(0xFFFF) +
                               L"\t\n\r" + wchar_t(0x1F3AE) + wchar_t(0xFFFD) + L"é");
    // DEL stays, ESC is dropped while the text after it stays, and tab, newline and carriage
    // return are written as character references.
    EXPECT_EQ(doc.GetDocText(), "<profileinfo name=\"abc[0m\x7F&#9;&#10;&#13;\xF0\x9F\x8E\xAE\xEF\xBF\xBD\xC3\xA9\"/>\r\n");

    // Each row pairs a parsed text with what is written back: control characters given as
    // references and malformed UTF-8 sequences are dropped, while the bytes around them and valid
    // sequences are kept.
    const std::string read[][2] = {
        {"<a n='x&#1;y&#x1F;z'/>", "<a n=\"xyz\"/>\r\n"},
        {"<a n='\xC3\x28|\xED\xA0\x80|\xC0\xAF|\xF4\x90\x80\x80|\xEF\xBF\xBE|\xE2\x82'/>", "<a n=\"(|||||\"/>\r\n"},
        {"<a n='\xE2\x82\xAC'/>", "<a n=\"\xE2\x82\xAC\"/>\r\n"},
    };
    for (const auto& [text, written] : read) {
        ASSERT_TRUE(doc.LoadFromText(text)) << text;
        EXPECT_EQ(doc.GetDocText(), written) << text;
    }
}
