/*
 * Compares a test's result with a stored golden file, either byte for byte or by size and SHA-256,
 * and keeps a differing result for inspection. With KVR_WRITE_GOLDEN set to 1, both checks store
 * the result through Golden and return without comparing.
 */
#include "tests/support/golden_files.h"

#include "tests/support/test_support.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kvrtest {

namespace {

std::string GoldenPath(const QString& folder, const std::string& name)
{
    return SourcePath(folder + QStringLiteral("/") + QString::fromStdString(name)).toStdString();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Writing()
{
    const char* write = std::getenv("KVR_WRITE_GOLDEN");
    return write != nullptr && std::string(write) == "1";
}

std::string Digest(const std::string& bytes)
{
    const QByteArray hash =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    // Three bytes give "3 ", 64 hex digits and a newline. This text is the whole golden file of a
    // digest check.
    return std::to_string(bytes.size()) + " " + hash.toHex().toStdString() + "\n";
}

// The golden file's bytes, or "" after writing them anew.
std::string Golden(const QString& folder, const std::string& name, const std::string& bytes)
{
    const std::string path = GoldenPath(folder, name);
    if (Writing()) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << name;
        return "";
    }
    const std::string golden = ReadFile(path);
    // ReadFile gives an empty string for a file it cannot open, so an empty golden file counts as
    // missing too. The test goes on to the comparison.
    EXPECT_FALSE(golden.empty()) << "missing golden file " << name;
    return golden;
}

// A result that differs from its golden file is left among the test
// artefacts for a look.
void KeepDiffering(const std::string& name, const std::string& bytes)
{
    std::ofstream out(ArtefactPath(QString::fromStdString(name)).toStdString(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

std::string FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return "";
    std::size_t at = 0;
    // "abcd" and "abxd" stop at 2. Where one text begins the other, as "abc" and "abcd", the loop
    // stops at 3, the shorter size, and substr there gives an empty excerpt rather than throwing.
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return "first difference at byte " + std::to_string(at) + " (sizes " + std::to_string(a.size()) + " and " +
           std::to_string(b.size()) + "): '" + a.substr(at, 24) + "' / '" + b.substr(at, 24) + "'";
}

void ExpectGolden(const QString& folder, const std::string& name, const std::string& bytes)
{
    // Golden returns an empty string when writing, so going on would report a difference for any
    // result that is not empty.
    if (Writing()) {
        Golden(folder, name, bytes);
        return;
    }
    const std::string difference = FirstDifference(bytes, Golden(folder, name, bytes));
    EXPECT_EQ(difference, "") << name;
    if (!difference.empty())
        KeepDiffering(name, bytes);
}

void ExpectGoldenDigest(const QString& folder, const std::string& name, const std::string& bytes)
{
    const std::string digest = Digest(bytes);
    if (Writing()) {
        Golden(folder, name, digest);
        return;
    }
    const std::string golden = Golden(folder, name, digest);
    EXPECT_EQ(digest, golden) << name;
    // The full bytes are kept, not the digest, since a hash cannot show what changed.
    if (digest != golden)
        KeepDiffering(name + ".bytes", bytes);
}

} // namespace kvrtest
