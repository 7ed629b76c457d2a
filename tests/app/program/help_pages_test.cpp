// The help pages the build puts beside the program: one per window, each
// describing its window, with titles of their own; the pin lists hold every
// named pin of the hardware tables.
#include "comms/connection_records.h"
#include "device/hardware_types.h"
#include "device/kvr/dev_wft.h"
#include "foundation/named_directories.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QDir HelpFolder()
{
    return QDir(QFileInfo(QString::fromLocal8Bit(KVR_MANAGER_PATH)).absolutePath() + QStringLiteral("/help"));
}

QString Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Title(const QString& page)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("<title>([^<]*)</title>")).match(page);
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList TopicPages()
{
    return HelpFolder().entryList({QStringLiteral("1*.html")}, QDir::Files, QDir::Name);
}

TEST(HelpPages, EachPageDescribesItsWindowUnderATitleOfItsOwn)
{
    const QStringList pages = TopicPages();
    ASSERT_GT(pages.size(), 90);
    QSet<QString> titles;
    const QString contents = Read(HelpFolder().filePath(QStringLiteral("index.html")));
    for (const QString& name : pages) {
        SCOPED_TRACE(name.toStdString());
        const QString page = Read(HelpFolder().filePath(name));
        const QString title = Title(page);
        ASSERT_FALSE(title.isEmpty());
        EXPECT_FALSE(titles.contains(title)) << "the title " << title.toStdString() << " repeats";
        titles.insert(title);
        // The contents list it under its title.
        EXPECT_TRUE(contents.contains(QStringLiteral("<a href=\"%1\">%2</a>").arg(name, title.toHtmlEscaped())));
        // More than a sentence: what the window is for, then its controls or its table.
        const int said = int(page.count(QStringLiteral("<p>")) + page.count(QStringLiteral("<dt>")) +
                             page.count(QStringLiteral("<tr>")));
        EXPECT_GE(said, 3) << page.toStdString();
        // Enough words to say it: a page of a line or two leaves the user where they were.
        QString text = page;
        text.remove(QRegularExpression(QStringLiteral("<title>.*</title>|<style>.*</style>"),
                                       QRegularExpression::DotMatchesEverythingOption | QRegularExpression::InvertedGreedinessOption));
        text.replace(QRegularExpression(QStringLiteral("<[^>]*>|&[a-z]+;")), QStringLiteral(" "));
        EXPECT_GE(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size(), 40);
    }
}

// The Connection Settings page speaks of the kinds of connection New
// Connection offers, by their names.
TEST(HelpPages, TheConnectionsPageNamesTheKindsOffered)
{
    const QString page = Read(HelpFolder().filePath(QStringLiteral("1115.html")));
    ASSERT_FALSE(page.isEmpty());
    for (int type : {CONNECTION_TYPE_IP, CONNECTION_TYPE_CAN})
        EXPECT_TRUE(page.contains(QString::fromStdString(GetConnectionTypeName(type)))) << GetConnectionTypeName(type);
    EXPECT_FALSE(page.contains(QStringLiteral("USB gateway")));
}

// The pages the shell's own windows and menus open are there, and the
// contents link only to pages, every page among them.
TEST(HelpPages, EveryTopicOfTheShellsWindowsHasAPageAndTheContentsLinkOnlyToPages)
{
    const QDir help = HelpFolder();
    for (int topic : {1077, 1079, 1081, 1082, 1086, 1087, 1088, 1089, 1114, 1120, 1140, 1146, 1151, 1152,
                      1153, 1154, 1156}) {
        SCOPED_TRACE(topic);
        EXPECT_TRUE(QFileInfo(help.filePath(QStringLiteral("%1.html").arg(topic))).isFile());
    }
    const QString contents = Read(help.filePath(QStringLiteral("index.html")));
    ASSERT_FALSE(contents.isEmpty());
    QStringList linked;
    const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (auto it = link.globalMatch(contents); it.hasNext();) {
        const QString target = it.next().captured(1);
        linked << target;
        EXPECT_TRUE(QFileInfo(help.filePath(target)).isFile()) << target.toStdString();
    }
    for (const QString& page : help.entryList({QStringLiteral("*.html")}, QDir::Files))
        if (page != QStringLiteral("index.html")) {
            EXPECT_TRUE(linked.contains(page)) << page.toStdString();
        }
}

// Every help topic a window of the program opens has its page: the topics
// are read from the sources, so a new window without a page is found.
TEST(HelpPages, EveryHelpContextOfTheSourcesHasAPage)
{
    const QRegularExpression context(QStringLiteral("HelpContext[^;\\n]*"));
    const QRegularExpression topic(QStringLiteral("\\b1[01]\\d\\d\\b"));
    QSet<int> topics;
    QDirIterator files(kvrtest::SourcePath(QString()), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QStringLiteral("/build/")) || path.contains(QStringLiteral("/tests/")))
            continue;
        const QString text = Read(path);
        for (auto line = context.globalMatch(text); line.hasNext();)
            for (auto number = topic.globalMatch(line.next().captured(0)); number.hasNext();)
                topics.insert(number.next().captured(0).toInt());
    }
    ASSERT_GT(topics.size(), 80);
    for (const int n : topics)
        EXPECT_TRUE(QFileInfo(HelpFolder().filePath(QStringLiteral("%1.html").arg(n))).isFile()) << n;
}

// The pages of windows with a graph tell how to zoom, pan, read and save it.
TEST(HelpPages, GraphWindowsSayHowToZoomReadAndSaveTheirGraphs)
{
    const struct {
        int Topic;
        const char* Window;
    } pages[] = {{1028, "table graphs"}, {1039, "calibration table"}, {1046, "speed levels"},
                 {1108, "engine logs"},   {1094, "gauges"},            {1103, "simulated gauges"},
                 {1095, "oscilloscope"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Window);
        const QString text = Read(HelpFolder().filePath(QStringLiteral("%1.html").arg(page.Topic)));
        for (const char* said : {"mouse wheel", "Ctrl", "Drag", "Double click", "Home", "Readout", "Copy Image",
                                 "Save Image...", "Save Data...", "PNG", "SVG", "CSV", "Ctrl+C"})
            EXPECT_TRUE(text.contains(QLatin1String(said))) << said;
    }
}

// The gauge windows' pages say which clicks over a graph's plot are the
// gauge's and which the graph's.
TEST(HelpPages, GaugePagesSayWhenThePlotsClicksAreTheGauges)
{
    for (const int topic : {1094, 1103}) {
        SCOPED_TRACE(topic);
        // As the reader sees it: the page's line breaks are blanks.
        const QString text = Read(HelpFolder().filePath(QStringLiteral("%1.html").arg(topic))).simplified();
        for (const char* said : {"a double click opens its options", "a right click shows the gauge's menu",
                                 "Change Style", "Once the graph is zoomed they are the graph's",
                                 "with Shift held they are the graph's at any time"})
            EXPECT_TRUE(text.contains(QLatin1String(said))) << said;
    }
}

// The details window's page and the options' page say that the details are
// confirmed after every Get, whether it read the logger or found the file.
TEST(HelpPages, TheDetailsPagesSayEveryGetAsks)
{
    for (const int topic : {1080, 1114}) {
        SCOPED_TRACE(topic);
        const QString text = Read(HelpFolder().filePath(QStringLiteral("%1.html").arg(topic))).simplified();
        EXPECT_TRUE(text.contains(QLatin1String("after every get of the logger's configuration, whether the get read "
                                                "it from the logger or found it in a file on disk")));
    }
}

// Where retrieved log images go, and why not the shared temporary folder:
// the README and the retrieval's help name the folder the program uses.
TEST(HelpPages, TheLogImagesFolderIsNamedWithWhy)
{
    const QString folder = QString::fromStdString(GetDefaultDirectory(LoggingImagesDir));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    ASSERT_TRUE(folder.startsWith(cache)) << folder.toStdString();
    const QString tail = folder.mid(cache.size());
    ASSERT_EQ(tail, QStringLiteral("/Quarn/Logging Images"));
    const QString readme = Read(QStringLiteral(KVR_SOURCE_DIR "/README.md"));
    const QString help = Read(HelpFolder().filePath(QStringLiteral("1155.html"))).simplified();
    for (const QString& text : {readme, help}) {
        EXPECT_TRUE(text.contains(QStringLiteral("$XDG_CACHE_HOME") + tail));
        EXPECT_TRUE(text.contains(QStringLiteral("~/.cache") + tail));
        EXPECT_TRUE(text.contains(QStringLiteral("shared temporary folder")));
        EXPECT_TRUE(text.contains(QStringLiteral("lost")));
    }
}

// Every named pin of the module, with its connector pin, stands in both of
// its lists, and the logger's lists name each kind of device it accepts.
// The logger's own row of the hardware table has no input and no internal
// sensor, so a blank configuration generates no channel and the available
// channels' folders are empty: the page those windows open says so, and
// where channels come from.
TEST(HelpPages, TheAvailableChannelsPageSaysWhyABlankLoggerOffersNone)
{
    const HardwareTypeInfo* logger = GetHardwareInfo(GetKvrHardwareType());
    ASSERT_NE(logger, nullptr);
    ASSERT_EQ(logger->PinCount, 0);
    for (const HardwareInternalChannelInfo& sensor : logger->InternalChannels)
        ASSERT_EQ(std::count_if(sensor.ChannelIds.begin(), sensor.ChannelIds.end(), [](std::int16_t id) { return id > 0; }), 0);
    const QString page = Read(HelpFolder().filePath(QStringLiteral("1087.html")));
    for (const char* said : {"The logger has no inputs of its own", "every folder is empty", "Show Unassigned Channels",
                             "Connections &rsaquo; Devices..."})
        EXPECT_TRUE(page.contains(QLatin1String(said))) << said;
}

TEST(HelpPages, PinListsHoldThePinsOfTheHardwareTables)
{
    const struct {
        std::int16_t type;
        const char* byNumber;
        const char* byFunction;
    } modules[] = {{1, "1151.html", "1152.html"}, {7, "1153.html", "1154.html"}};
    for (const auto& m : modules) {
        const HardwareTypeInfo* info = GetHardwareInfo(m.type);
        ASSERT_NE(info, nullptr);
        for (const char* list : {m.byNumber, m.byFunction}) {
            SCOPED_TRACE(list);
            const QString page = Read(HelpFolder().filePath(QString::fromLatin1(list)));
            ASSERT_FALSE(page.isEmpty());
            int named = 0;
            for (int i = 0; i < info->PinCount; ++i) {
                const HardwarePinInfo& pin = info->Pins[static_cast<std::size_t>(i)];
                if (pin.Name == nullptr || pin.Hidden)
                    continue;
                ++named;
                EXPECT_TRUE(page.contains(QStringLiteral("<td>%1</td>").arg(QString::fromLatin1(pin.Name).toHtmlEscaped())))
                    << pin.Name;
                EXPECT_TRUE(page.contains(QString::fromLatin1(pin.Connector).toHtmlEscaped())) << pin.Connector;
            }
            EXPECT_EQ(page.count(QStringLiteral("<tr><td>")), named);
        }
    }
    for (const char* list : {"1120.html", "1156.html"}) {
        const QString page = Read(HelpFolder().filePath(QString::fromLatin1(list)));
        for (const std::int16_t type : GetAcceptedPeripheralTypes())
            if (GetHardwareInfo(type)->PinCount > 0) {
                EXPECT_TRUE(page.contains(QStringLiteral("<h2>%1</h2>").arg(QString::fromLatin1(GetHardwareTypeName(type)))))
                    << list << " " << GetHardwareTypeName(type);
            }
    }
}

} // namespace
