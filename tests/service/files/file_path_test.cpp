#include "service/files/file_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

using namespace qrn;

namespace {

struct TextCase {
    const wchar_t* input;
    const wchar_t* expected;
};

TEST(FilePathTest, AbsolutePathsAreMadeCanonicalRelativeOnesKept)
{
    for (const TextCase& c : {TextCase{L"/a/b/../c.txt", L"/a/c.txt"}, TextCase{L"/a/./b//c", L"/a/b/c"},
                              TextCase{L"/../x", L"/x"}, TextCase{L"../a/./b", L"../a/./b"},
                              TextCase{L"a/b/../c", L"a/b/../c"}, TextCase{L"", L""}}) {
        EXPECT_EQ(CFilePath(c.input).Text(), c.expected) << CFilePath(c.input).Text().size();
    }
    // Too long to work on: kept as given.
    const std::wstring tooLong = L"/a/../" + std::wstring(kMaxPathLength, L'x');
    EXPECT_EQ(CFilePath(tooLong).Text(), tooLong);
}

TEST(FilePathTest, DirectoryOfAPath)
{
    for (const TextCase& c : {TextCase{L"/file.txt", L"/"}, TextCase{L"/dir/file.txt", L"/dir"},
                              TextCase{L"/dir/sub/", L"/dir/sub/"}, TextCase{L"/", L"/"}}) {
        EXPECT_EQ(CFilePath(c.input).GetDirectory().Text(), c.expected);
    }
    // A relative path is taken from the current folder.
    char current[4096];
    ASSERT_NE(getcwd(current, sizeof current), nullptr);
    EXPECT_EQ(CFilePath(L"sub/name.txt").GetDirectory().Text(),
              CFilePath(QDir(QString::fromLocal8Bit(current)).filePath("sub").toStdWString()).Text());
}

TEST(FilePathTest, NamesAndExtensions)
{
    EXPECT_EQ(CFilePath(L"/a/archive.tar.gz").GetExtension(), L".gz");
    EXPECT_EQ(CFilePath(L"/a/README").GetExtension(), L"");
    EXPECT_EQ(CFilePath(L"/a.d/README").GetExtension(), L"");
    EXPECT_EQ(CFilePath(L"/a/archive.tar.gz").GetFileName(true), L"archive.tar.gz");
    EXPECT_EQ(CFilePath(L"/a/archive.tar.gz").GetFileName(false), L"archive.tar");
    EXPECT_EQ(CFilePath(L"/a/dir/").GetFileName(true), L"");

    struct ExtensionCase {
        const wchar_t* path;
        const wchar_t* extension;
        const wchar_t* result;
    };
    for (const ExtensionCase& c : {ExtensionCase{L"/x/trace.log", L"log", L"/x/trace.log"},
                                   ExtensionCase{L"/x/trace.log", L".log", L"/x/trace.log"},
                                   ExtensionCase{L"/x/trace.LOG", L"log", L"/x/trace.LOG.log"},
                                   ExtensionCase{L"/x/trace", L"log", L"/x/trace.log"}}) {
        CFilePath path(c.path);
        path.AddExtension(c.extension);
        EXPECT_EQ(path.Text(), c.result) << c.path;
    }
    CFilePath program(L"/opt/x.exe");
    program.ChangeExtension(L".dmp");
    EXPECT_EQ(program.Text(), L"/opt/x.dmp");
    CFilePath plain(L"relative/quarn-discovery");
    plain.ChangeExtension(L".dmp");
    EXPECT_EQ(plain.Text(), L"relative/quarn-discovery.dmp");
    CFilePath dotted(L"/a.d/name");
    dotted.RemoveExtension();
    EXPECT_EQ(dotted.Text(), L"/a.d/name");
}

TEST(FilePathTest, TextEdits)
{
    CFilePath blanks(L"  /a/b  ");
    blanks.RemoveBlanks();
    EXPECT_EQ(blanks.Text(), L"/a/b");
    CFilePath folder(L"/a/b/");
    folder.RemoveBackslash();
    EXPECT_EQ(folder.Text(), L"/a/b");
    CFilePath root(L"/");
    root.RemoveBackslash();
    EXPECT_EQ(root.Text(), L"/");
    EXPECT_EQ(CFilePath(L"/a b").Quoted(), L"\"/a b\"");

    EXPECT_EQ(CFilePath(L"/a", L"b.txt").Text(), L"/a/b.txt");
    EXPECT_EQ(CFilePath(L"/a/", L"../b.txt").Text(), L"/b.txt");
    EXPECT_EQ(CFilePath(L"/a", L"/etc/b").Text(), L"/etc/b");
    EXPECT_EQ(CFilePath(CFilePath(L"rel"), L"x").Text(), L"rel/x");

    EXPECT_TRUE(CFilePath(L"/").IsRoot());
    EXPECT_FALSE(CFilePath(L"/a").IsRoot());
    EXPECT_TRUE(CFilePath(L"a/b").IsRelative());
    EXPECT_FALSE(CFilePath(L"/a/b").IsRelative());
}

TEST(FilePathTest, RelativePaths)
{
    CFilePath inside(L"/a/b/c.txt");
    EXPECT_TRUE(inside.MakeRelativeTo(CFilePath(L"/a")));
    EXPECT_EQ(inside.Text(), L"./b/c.txt");
    CFilePath beside(L"/a/x/c.txt");
    EXPECT_TRUE(beside.MakeRelativeTo(CFilePath(L"/a/b")));
    EXPECT_EQ(beside.Text(), L"../x/c.txt");
    CFilePath relative(L"x/c.txt");
    EXPECT_FALSE(relative.MakeRelativeTo(CFilePath(L"/a")));
    EXPECT_EQ(relative.Text(), L"x/c.txt");

    QTemporaryDir dir;
    const CFilePath folder(dir.path().toStdWString());
    ASSERT_TRUE(CFilePath(folder, L"sub").CreateDirectories());
    // An existing folder is the starting point itself, a file its folder.
    EXPECT_EQ(folder.RelativePathTo(CFilePath(folder, L"sub/f.txt")).Text(), L"./sub/f.txt");
    EXPECT_EQ(CFilePath(folder, L"g.txt").RelativePathTo(CFilePath(folder, L"sub/f.txt")).Text(), L"./sub/f.txt");
    EXPECT_EQ(CFilePath(folder, L"sub").RelativePathTo(CFilePath(folder, L"h.txt")).Text(), L"../h.txt");
    EXPECT_EQ(CFilePath(L"rel").RelativePathTo(CFilePath(L"/x/y")).Text(), L"/x/y");
}

} // namespace
