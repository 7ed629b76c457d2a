/*
 * Builds the surroundings gauge tests run in: a shown window, a temporary folder, and byte strings
 * read from hex fixtures or assembled field by field. The window exists only between the base
 * class's SetUp and TearDown, so the channel list is in place for its whole life. A fixture or
 * folder that can't be had is recorded as a test failure, and the helper still returns.
 */
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QFile>
#include <QTimer>
#include <QString>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace gaugetest {

void ShownGaugeWindow::SetUp()
{
    GaugeTest::SetUp();
    Window = std::make_unique<TFormGauges>(nullptr, nullptr, nullptr);
    Window->Timer1->stop();
    Window->resize(450, 300);
    Window->show();
}

void ShownGaugeWindow::TearDown()
{
    // The window goes first, while the channel list filer that the base class withdraws is still
    // set.
    Window.reset();
    GaugeTest::TearDown();
}

std::string HexFixture(const char* name)
{
    const QString path = kvrtest::SourcePath(QStringLiteral("tests/telemetry/gauges/fixtures/") + QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name;
        return std::string();
    }
    std::string bytes;
    std::istringstream lines(file.readAll().toStdString());
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '#')
            continue;
        // Whitespace separates the pairs, so "1A 00" gives the bytes 0x1A and 0x00; text that
        // isn't hex makes std::stoi throw.
        std::istringstream pairs(line);
        for (std::string pair; pairs >> pair;)
            bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
    }
    return bytes;
}

std::string LayoutFileBytes(const std::string& items, std::int32_t count, std::int16_t version)
{
    std::string bytes = "Telemetry layout";
    // Zeros pad the text to 64 bytes, which puts 0x1A at offset 64, the version at 65 and the
    // count at 67, both low byte first.
    bytes.resize(64, '\0');
    bytes.push_back('\x1A');
    bytes.push_back(static_cast<char>(version & 0xFF));
    bytes.push_back(static_cast<char>((version >> 8) & 0xFF));
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(count) >> (8 * i)) & 0xFF));
    bytes.resize(256, '\0');
    return bytes + items;
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "gauges-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the folder's real path.
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "no temporary folder";
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Gives the owner full access again in case a test took it away, since the removal has to list
    // the folder.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::File(const std::string& name) const
{
    return m_path + "/" + name;
}

void WriteFileBytes(const std::string& fileName, const std::string& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << fileName;
}

std::string ReadFileBytes(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace gaugetest
