#include "service/files/file_names.h"
#include "service/files/path_components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qrn;

namespace {

TEST(ValidateFileNameTest, Codes)
{
    struct Case {
        const wchar_t* name;
        int code;
    };
    for (const Case& c : {Case{L"con.txt", -4}, Case{L"COM1", -7}, Case{L"com9.log", -15}, Case{L"LPT1", -16},
                          Case{L"lpt9", -24}, Case{L"COMX", 0}, Case{L"COM0", 0}, Case{L"COM10", 0},
                          Case{L"Aux", -3}, Case{L"nul.tar.gz", -5}, Case{L"prn", -6}, Case{L"clock$", -2},
                          Case{L"console", 0}, Case{L"a:b", 58}, Case{L"a/b", 47}, Case{L"a\\b", 92},
                          Case{L"a|b<c", 124}, Case{L"tab\there", 9}, Case{L"..", 46}, Case{L"...", 46},
                          Case{L".hidden", 0}, Case{L"", -1}, Case{L"a;b=c d", 0}, Case{L"caf\u00E9", 0}}) {
        EXPECT_EQ(ValidateFileName(c.name), c.code) << std::wstring(c.name).size();
        EXPECT_EQ(IsValidFileName(c.name), c.code == 0);
    }
    EXPECT_EQ(ValidateFileName(static_cast<const wchar_t*>(nullptr)), -1);
    EXPECT_EQ(ValidateFileName(std::wstring(255, L'n').c_str()), 0);
    EXPECT_EQ(ValidateFileName(std::wstring(256, L'n').c_str()), -1);
}

TEST(ValidateFileNameTest, NarrowNamesAreUtf8)
{
    EXPECT_EQ(ValidateFileName("con.txt"), -4);
    EXPECT_EQ(ValidateFileName("a:b"), 58);
    EXPECT_EQ(ValidateFileName("caf\xC3\xA9.txt"), 0);
    EXPECT_EQ(ValidateFileName(std::string(256, 'n').c_str()), -1);
}

TEST(MakeValidFileNameTest, ReplacesEachOffendingCharacter)
{
    std::wstring name = L"a:b:c?d";
    EXPECT_TRUE(MakeValidFileName(name, L'_'));
    EXPECT_EQ(name, L"a_b_c_d");
    std::wstring dots = L"..";
    EXPECT_TRUE(MakeValidFileName(dots, L'_'));
    EXPECT_EQ(dots, L"__");
    std::wstring device = L"con.txt";
    EXPECT_FALSE(MakeValidFileName(device, L'_'));
    // A replacement that is itself refused would never end.
    std::wstring colon = L"a:b";
    EXPECT_FALSE(MakeValidFileName(colon, L'?'));
    EXPECT_FALSE(MakeValidFileName(colon, L'.'));
    std::wstring text = L"a-b-c";
    ReplaceChar(text, L'-', L'+');
    EXPECT_EQ(text, L"a+b+c");
}

class RecordingVisitor : public IPathComponentVisitor {
public:
    explicit RecordingVisitor(std::size_t stopAfter = 100) : m_stopAfter(stopAfter) {}
    bool OnRoot(const std::wstring& root) override { return Record(L"root " + root); }
    bool OnFolder(const std::wstring& folder) override { return Record(L"folder " + folder); }
    bool OnFile(const std::wstring& file) override { return Record(L"file " + file); }
    std::vector<std::wstring> seen;

private:
    bool Record(const std::wstring& what)
    {
        seen.push_back(what);
        return seen.size() < m_stopAfter;
    }
    std::size_t m_stopAfter;
};

TEST(ForEachComponentTest, RootFoldersAndFile)
{
    RecordingVisitor all;
    ForEachComponent(L"/usr/share/file.txt", all);
    EXPECT_EQ(all.seen, (std::vector<std::wstring>{L"root /", L"folder usr/", L"folder share/", L"file file.txt"}));

    RecordingVisitor relative;
    ForEachComponent(L"a//b/", relative);
    EXPECT_EQ(relative.seen, (std::vector<std::wstring>{L"folder a/", L"folder b/"}));

    RecordingVisitor stops(2);
    ForEachComponent(L"/usr/share/file.txt", stops);
    EXPECT_EQ(stops.seen, (std::vector<std::wstring>{L"root /", L"folder usr/"}));
}

} // namespace
