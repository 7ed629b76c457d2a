/*
 * Checks the printed diagnostic log report by comparing its whole text with an expected string, so
 * one changed space, tab or line end fails a test. The fixture puts a file name, a version and a
 * serial number into a device image. Report runs the generator over a FakeViewer into a temporary
 * file and reads that back, while Summary builds the opening block that belongs to the same image.
 */
#include "setup/diaglogs/diag_log_report.h"

#include "app/channels/kvr_channel_services.h"
#include "app/printing/report_text_file.h"
#include "channels/dictionary/filer_messages.h"
#include "comms/device_comms.h"
#include "config/document/device_config_t.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Event {
    std::uint8_t Flag;
    std::string Number, Time, Duration, Condition;
};

// An index outside the list gives "N/A" or flag 0 instead of reading past Events. The total hours
// text is fixed, even for an empty list.
class FakeViewer : public IDiagLogEvents {
public:
    std::vector<Event> Events;

    int GetEntryCount() const override { return static_cast<int>(Events.size()); }
    std::string GetTotalHoursText() const override { return "12.5 (Hrs)"; }
    std::string GetEntryNumberText(int i) const override { return At(i) ? Events[i].Number : "N/A"; }
    std::uint8_t GetEntryFlag(int i) const override { return At(i) ? Events[i].Flag : 0; }
    std::string GetEntryTimeText(int i) const override { return At(i) ? Events[i].Time : "N/A"; }
    std::string GetEntryDurationText(int i) const override { return At(i) ? Events[i].Duration : "N/A"; }
    std::string GetEntryConditionText(int i) const override { return At(i) ? Events[i].Condition : "N/A"; }

private:
    bool At(int i) const { return i >= 0 && i < GetEntryCount(); }
};

class DiagLogReport : public ::testing::Test {
protected:
    DiagLogReport()
    {
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* image = written.data();
            // Thirteen bytes: the twelve characters of the name and the terminating zero.
            std::memcpy(image + 20, "Race Car.KC1", 13);
            // Low byte first, so 0x2D and 0x01 make the 0x012D that Summary formats.
            image[4] = 0x2D;
            image[5] = 0x01;
            // Each word has its low byte first, which makes 1 * 65536 + 2 = 65538, the serial
            // number in Summary.
            image[2280] = 0x01; // high word first: 0x0001, then 0x0002
            image[2281] = 0x00;
            image[2282] = 0x02;
            image[2283] = 0x00;
        });
    }

    std::string Report(const FakeViewer& viewer)
    {
        const QString path = m_dir.filePath(QStringLiteral("report.txt"));
        {
            // The inner scope destroys the writer before the file is opened again for reading.
            ReportTextFile file(path);
            CDiagLogReportPrintGenerator generator(viewer, &Document);
            // Must be the same day as in Summary, or the Date lines differ.
            generator.Today = [] { return QDate(2026, 3, 4); };
            EXPECT_FALSE(generator.HasOptions());
            generator.Generate(file);
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }

    static std::string Summary()
    {
        return "Summary Information\r\nFile name  : Race Car.KC1\r\nVersion    : " + FormatFirmwareVersion(0x012D)
            + "\r\nDate       : " + QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat).toStdString()
            + "\r\nSerial number of the KVR that this configuration was last sent to : 65538\r\n\r\n";
    }

    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_windows;
    QTemporaryDir m_dir;
    CDeviceConfigT<Dev_WFT> Document;
};

TEST_F(DiagLogReport, NoEventsGiveTheSummaryTitleAndAnIndentedLine)
{
    const FakeViewer none;
    // The viewer would still answer 12.5 hours, but the hours line is expected only when there are
    // events.
    EXPECT_EQ(Report(none), Summary() + "Diagnostic Logs report\r\n\r\n\tNo Events to print.\r\n\r\n\r\n");
}

TEST_F(DiagLogReport, EventLinesMarkIncompleteEventsWithX)
{
    FakeViewer viewer;
    viewer.Events = {{1, "1", "10.2 (Hrs)", "4 (s)", "Oil Pressure < 1.0 bar"},
                     {0, "2", "N/A", "N/A", "(No matching condition found)"}};
    // The event number is right-aligned in six columns, and flag 0 puts the X in the first of
    // them. Time and duration are right-aligned in ten, so "N/A" gets seven spaces before it.
    EXPECT_EQ(Report(viewer), Summary()
                                  + "Diagnostic Logs report\r\n\r\nTotal Engine Hours : 12.5 (Hrs)\r\n\r\n"
                                    "Reporting on Events 1...2 of 2 Events\r\n"
                                    "(X indicates incomplete event information)\r\n\r\n"
                                    "   Event,\tStart Time,\tDuration,\tCondition\r\n\r\n"
                                    "     1,\t10.2 (Hrs),\t     4 (s),\tOil Pressure < 1.0 bar\r\n"
                                    "X    2,\t       N/A,\t       N/A,\t(No matching condition found)\r\n\r\n");
}

TEST_F(DiagLogReport, WithoutAConfigurationTheSummaryIsLeftOut)
{
    FakeViewer viewer;
    const QString path = m_dir.filePath(QStringLiteral("bare.txt"));
    {
        ReportTextFile file(path);
        CDiagLogReportPrintGenerator generator(viewer, nullptr);
        generator.Generate(file);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "Diagnostic Logs report\r\n\r\n\tNo Events to print.\r\n\r\n\r\n");
}

} // namespace
