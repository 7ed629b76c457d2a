/*
 * Writes the diagnostic log report to a ReportCanvas: first a summary decoded from the raw
 * configuration image, when there is one, then a table of the viewer's events. Generate controls
 * the order and encloses all output between BeginDoc and EndDoc. PrintSummary reads its fields at
 * fixed byte offsets and compares each with the image size first, so a short image gives empty or
 * zero fields.
 */
#include "setup/diaglogs/diag_log_report.h"

#include "app/printing/report_canvas.h"
#include "comms/device_comms.h"
#include "device/device_config.h"
#include "platform/ansi_text.h"

#include <QLocale>

#include <cstring>

namespace {

constexpr int kBold = 0;
constexpr int kUnderline = 2;
// Byte offsets into the configuration image.
constexpr std::int32_t kVersionAt = 4;
constexpr std::int32_t kFileNameAt = 20;
constexpr std::int32_t kSerialAt = 2280;

// Joins two bytes, low byte first: 0x34 followed by 0x12 gives 0x1234. It has no size to check
// against, so the caller must make sure that at + 1 lies inside the image.
std::uint16_t WordAt(const std::uint8_t* image, std::int32_t at)
{
    return static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
}

// Takes both styles off again so that the text after it prints plain. The caller supplies the line
// break.
void Heading(ReportCanvas& report, const char* text)
{
    report.AddFontStyle(kBold);
    report.AddFontStyle(kUnderline);
    report.Write(text);
    report.RemoveFontStyle(kBold);
    report.RemoveFontStyle(kUnderline);
}

} // namespace

CDiagLogReportPrintGenerator::CDiagLogReportPrintGenerator(const IDiagLogEvents& viewer, CDeviceConfig* config)
    : m_viewer(viewer), m_config(config)
{
}

void CDiagLogReportPrintGenerator::PrintSummary(ReportCanvas& report, const std::uint8_t* image, std::int32_t size)
{
    Heading(report, "Summary Information\n");
    // The name stops at its NUL or at the image's end, whichever comes first.
    std::string name;
    for (std::int32_t at = kFileNameAt; at < size && image[at] != 0; ++at)
        name += static_cast<char>(image[at]);
    report.WriteFormat("File name  : %s\n", name.c_str());
    const std::string version =
        size >= kVersionAt + 2 ? FormatFirmwareVersion(static_cast<std::int16_t>(WordAt(image, kVersionAt))) : "";
    report.WriteFormat("Version    : %s\n", version.c_str());
    const std::string date = UnicodeToAnsi(QLocale().toString(Today(), QLocale::ShortFormat));
    report.WriteFormat("Date       : %s\n", date.c_str());
    std::uint32_t serial = 0;
    // The high word comes first, though each word has its low byte first: the bytes 01 00 02 00
    // give 0x00010002, which is 65538. The serial number stays 0 if the image ends too early.
    if (size >= kSerialAt + 4)
        serial = (static_cast<std::uint32_t>(WordAt(image, kSerialAt)) << 16) | WordAt(image, kSerialAt + 2);
    const std::string serialText = std::to_string(serial);
    report.WriteFormat("Serial number of the %s that this configuration was last sent to : %s\n", "KVR",
                       serialText.c_str());
    report.Write("\n");
}

int CDiagLogReportPrintGenerator::Generate(ReportCanvas& report)
{
    report.BeginDoc();
    if (m_config != nullptr && m_config->GetConstImage() != nullptr)
        PrintSummary(report, m_config->GetConstImage(), m_config->GetImageSize());
    Heading(report, "Diagnostic Logs report\n");
    const int count = m_viewer.GetEntryCount();
    if (count > 0) {
        report.WriteFormat("\nTotal Engine Hours : %s\n\n", m_viewer.GetTotalHoursText().c_str());
        report.WriteFormat("Reporting on Events 1...%i of %i Events\n", count, count);
        report.Write("(X indicates incomplete event information)\n\n");
        report.Write("   Event,\tStart Time,\tDuration,\tCondition\n\n");
        // An entry whose flag is 0 gets the "X" explained above the table.
        for (int i = 0; i < count; ++i)
            report.WriteFormat("%s  %3s,\t%10s,\t%10s,\t%s\n", m_viewer.GetEntryFlag(i) == 0 ? "X" : " ",
                               m_viewer.GetEntryNumberText(i).c_str(), m_viewer.GetEntryTimeText(i).c_str(),
                               m_viewer.GetEntryDurationText(i).c_str(), m_viewer.GetEntryConditionText(i).c_str());
    } else {
        // The blank line first, so that a text file indents the line itself.
        report.Write("\n");
        report.Indent();
        report.Write("No Events to print.\n\n");
        report.Unindent();
    }
    report.EndDoc();
    return 0;
}
