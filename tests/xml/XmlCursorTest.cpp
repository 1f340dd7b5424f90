/*
 * Exercises XmlDocument's cursor, which keeps one current element per level: FindElem searches
 * forward among siblings, IntoElem opens a child level with nothing current, OutOfElem makes the
 * parent current again, and ResetPos restarts the search. RunScript turns a string of one-letter
 * moves into a space-separated transcript, so each case states a whole walk and its results on one
 * line. Further tests check which inputs load, how built documents are written and saved, and that
 * oversized, deep or unusual files are handled.
 */
#include "xml/XmlDocument.h"

#include "platform/text/TextCodec.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

using keystead::xml::XmlDocument;

namespace {
// Runs a script of cursor moves on a document and writes down each result:
//   F name  FindElem      I  IntoElem     O  OutOfElem    R  ResetPos
//   A name  GetAttrib     N name  GetAttribInt            T  GetTagName
std::string RunScript(XmlDocument& doc, const std::string& script)
{
    // Tokens are split on whitespace, so a name argument is one word and can never hold a space.
    std::istringstream ops(script);
    std::string op, out;
    while (ops >> op) {
        std::string result;
        // The next token is read only when an operation calls arg, so F, A and N take a name and
        // the other letters do not.
        auto arg = [&] {
            std::string name;
            ops >> name;
            return platform::FromUtf8(name);
        };
        if (op == "F")
            result = doc.FindElem(arg()) ? "1" : "0";
        else if (op == "I")
            result = doc.IntoElem() ? "1" : "0";
        else if (op == "O")
            result = doc.OutOfElem() ? "1" : "0";
        else if (op == "R")
            doc.ResetPos(), result = "-";
        else if (op == "A")
            result = "[" + platform::ToUtf8(doc.GetAttrib(arg())) + "]";
        else if (op == "N")
            result = std::to_string(doc.GetAttribInt(arg()));
        else if (op == "T")
            result = "<" + platform::ToUtf8(doc.GetTagName()) + ">";
        // Separators go only between entries, so a script of three moves gives a transcript such
        // as "1 <r> 0".
        out += (out.empty() ? "" : " ") + result;
    }
    return out;
}

// what labels the case in failure messages, xml is the document text, script the moves, and
// expected the transcript.
struct CursorCase {
    const char* what;
    const char* xml;
    const char* script;
    const char* expected;
};
} // namespace

TEST(XmlCursor, MovesAndReadsAsDocumented)
{
    // The root r holds a (n=1), b (n=2) and a second a (n=3); the first a holds x (x1), y and x
    // (x2). For example, "F r I F b A n F a A n F a" finds b past the first a, reads 2, finds the
    // a after b, reads 3, and then finds nothing.
    const char* tree = "<r><a n='1'><x n='x1'/><y/><x n='x2'/></a><b n='2'/><a n='3'/></r>";
    // The number case shows the parse: d=' 7' skips leading blanks, e='0x1F' stops at the x, and
    // f='99999999999' is capped at 2147483647.
    const CursorCase cases[] = {
        {"nothing is current before the first find", tree, "T I O A n", "<> 0 0 []"},
        {"the root is found at the top level, once", tree, "F r T F r T", "1 <r> 0 <r>"},
        {"find looks only after the current element", tree, "F r I F b A n F a A n F a", "1 1 1 [2] 1 [3] 0"},
        {"a failed find keeps the current element", tree, "F r I F a F missing A n T", "1 1 1 0 [1] <a>"},
        {"into gives a level with nothing current", tree, "F r I F a I T F x A n F x A n F x", "1 1 1 1 <> 1 [x1] 1 [x2] 0"},
        {"out makes the parent current and the search goes on after it", tree,
         "F r I F a I F y O T A n F a A n", "1 1 1 1 1 1 <a> [1] 1 [3]"},
        {"out of the root level fails", tree, "O F r O", "0 1 0"},
        {"out of the root's children returns to the root", tree, "F r I O T F r", "1 1 1 <r> 0"},
        {"into an element without children", tree, "F r I F b I F x O T", "1 1 1 1 0 1 <b>"},
        {"reset searches the level again", tree, "F r I F a F a R T F a A n", "1 1 1 1 - <> 1 [1]"},
        {"names are case-sensitive", "<r><Item/><item/></r>", "F r I F item T F ITEM", "1 1 1 <item> 0"},
        {"only elements are found", "<r><!--a--><?pi a?>text<![CDATA[<a/>]]><a/></r>", "F r I F a T", "1 1 1 <a>"},
        {"only one level is searched", "<r><g><a/></g></r>", "F r I F a", "1 1 0"},
        {"references are decoded", "<r v='&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x4E2D;'/>", "F r A v", "1 [&<>\"'AB\xE4\xB8\xAD]"},
        {"unknown references stay as text", "<r v='&nbsp;&x'/>", "F r A v", "1 [&nbsp;&x]"},
        {"missing and empty attributes are empty", "<r e=''/>", "F r A e A m", "1 [] []"},
        {"attribute names are case-sensitive", "<r Name='a'/>", "F r A name A Name", "1 [] [a]"},
        {"numbers are the longest leading decimal", "<r a='12abc' b='abc' c='-5' d=' 7' e='0x1F' f='99999999999' g=''/>",
         "F r N a N b N c N d N e N f N g N missing", "1 12 0 -5 7 0 2147483647 0 0"},
        {"blanks in attributes are kept", "<r v='  two  words '/>", "F r A v", "1 [  two  words ]"},
    };
    // Each case gets a fresh document, so no cursor position carries over from the case before.
    for (const auto& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFromText(c.xml)) << c.what;
        EXPECT_EQ(RunScript(doc, c.script), c.expected) << c.what;
    }
}

TEST(XmlCursor, LoadAcceptsWellFormedDocumentsOnly)
{
    // In the DOCTYPE case, &c; expands to four &b;, each to four &a;, so the attribute holds 16
    // copies of 'aaaa', 64 characters. The last case keeps only the first 9 bytes of a UTF-16
    // text.
    const std::pair<std::string, bool> cases[] = {
        {"<r/>", true},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\r\n<r/>", true},
        {testenv::Utf16Le(u"<?xml version='1.0' encoding='UTF-16'?><r v='\u00E9'/>"), true},
        {"<!DOCTYPE r [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;'>]><r v='&c;'/>", true},
        {"", false},
        {"   ", false},
        {"<?xml version='1.0'?>", false},
        {"<r>", false},
        {"<r><a></r>", false},
        {"<r v='1/>", false},
        {"<r/><s/>", false},
        {"just text", false},
        {std::string("<r>\0</r>", 8), false},
        {testenv::Utf16Le(u"<r><a/>").substr(0, 9), false},
    };
    for (const auto& [text, ok] : cases) {
        XmlDocument doc;
        EXPECT_EQ(doc.LoadFromText(text), ok) << text;
        // A failed load must not leave a partial tree: even inputs that begin with <r> must give
        // nothing to find.
        if (!ok) {
            EXPECT_FALSE(doc.FindElem(L"r")) << "a failed load leaves an empty document";
        }
    }
}

TEST(XmlCursor, BuildsDocumentsAfterTheCurrentElementAndSavesThemAsUtf8)
{
    testenv::TempFolder dir;
    XmlDocument doc;
    // The declaration text is written as given, ahead of the root element.
    doc.NewDocument(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    ASSERT_TRUE(doc.AddElem(L"profile"));
    // A document has one root, so a second element at the top level is refused, and so is an empty
    // name.
    EXPECT_FALSE(doc.AddElem(L"second_root"));
    EXPECT_FALSE(doc.AddElem(L""));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem(L"first"));
    ASSERT_TRUE(doc.AddElem(L"third"));
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElem(L"first"));
    // first and third were appended in order; after ResetPos and finding first, second is inserted
    // between them.
    ASSERT_TRUE(doc.AddElem(L"second")); // lands right after the current element
    EXPECT_TRUE(doc.SetAttrib(L"name", L"\u914D\u7F6E & <x> \"q\" 'a'"));
    EXPECT_TRUE(doc.SetAttrib(L"value", -42));
    EXPECT_TRUE(doc.SetAttrib(L"name", L"renamed")); // same attribute, same place
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem(L"leaf"));
    ASSERT_TRUE(doc.Save(platform::FromUtf8(dir / "out.xml")));
    // The folder does not exist, so Save must fail.
    EXPECT_FALSE(doc.Save(platform::FromUtf8(dir / "missing/out.xml")));
    // Saved through a temporary file renamed over the target: nothing else stays in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    // Each level is indented by one tab, lines end in CRLF, and elements without children close
    // themselves.
    EXPECT_EQ(testenv::ReadFile(dir / "out.xml").value_or(""),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<profile>\r\n"
              "\t<first/>\r\n"
              "\t<second name=\"renamed\" value=\"-42\">\r\n"
              "\t\t<leaf/>\r\n"
              "\t</second>\r\n"
              "\t<third/>\r\n"
              "</profile>\r\n");

    XmlDocument escaped;
    escaped.NewDocument(L"");
    ASSERT_TRUE(escaped.AddElem(L"r"));
    // Tab and newline survive the round trip because they are written as character references.
    const std::wstring tricky = L"\u914D\u7F6E & <x> \"q\" 'a'\ttab\nline";
    ASSERT_TRUE(escaped.SetAttrib(L"v", tricky));
    XmlDocument back;
    ASSERT_TRUE(back.LoadFromText(escaped.GetDocText()));
    EXPECT_EQ(RunScript(back, "F r"), "1");
    EXPECT_EQ(back.GetAttrib(L"v"), tricky);
}

TEST(XmlCursor, HostileFilesNeverCrash)
{
    testenv::TempFolder dir;
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    std::string wide = "<r>";
    for (int i = 0; i < 100000; ++i)
        wide += "<k v='" + std::to_string(i) + "'/>";
    wide += "</r>";
    std::string huge = "<r>";
    // The file is kMaxFileSize + 5 bytes long: three for "<r>", padding up to kMaxFileSize + 1,
    // and four for "</r>".
    huge.resize(XmlDocument::kMaxFileSize + 1, ' ');
    huge += "</r>";
    const std::tuple<const char*, std::string, bool> files[] = {
        {"deeply nested", deep, true},
        {"many elements", wide, true},
        {"over the size limit", huge, false},
        {"binary", std::string(4096, '\xFF'), false},
    };
    for (const auto& [what, bytes, ok] : files) {
        ASSERT_TRUE(testenv::WriteFile(dir / "f.xml", bytes));
        XmlDocument doc;
        EXPECT_EQ(doc.Load(platform::FromUtf8(dir / "f.xml")), ok) << what;
    }
    XmlDocument nested;
    ASSERT_TRUE(nested.LoadFromText(deep));
    int depth = 0;
    // Finding a inside the innermost a fails, which ends the descent after 100000 IntoElem calls.
    while (nested.FindElem(L"a") && nested.IntoElem())
        ++depth;
    EXPECT_EQ(depth, 100000);
    // OutOfElem succeeds once per level and fails at the top level, bringing depth back to zero.
    while (nested.OutOfElem())
        --depth;
    EXPECT_EQ(depth, 0);
    XmlDocument doc;
    EXPECT_FALSE(doc.Load(platform::FromUtf8(dir / "missing.xml")));
    // A folder path is not a readable document, so Load returns false.
    EXPECT_FALSE(doc.Load(platform::FromUtf8(dir.Path())));
    ASSERT_EQ(::mkfifo((dir / "fifo.xml").c_str(), 0600), 0);
    EXPECT_FALSE(doc.Load(platform::FromUtf8(dir / "fifo.xml"))) << "a pipe nobody writes must not block";
}
