/*
 * Writes the channel summary of a configuration tree to a report canvas and runs the dialog for
 * its options. Generate emits the enabled sections in index order between BeginDoc and EndDoc. The
 * first two sections read fields at fixed offsets in the configuration image, and the others walk
 * the channels or the systems of the tree. One index ties together a section's flag, its entry in
 * the name table and its branch in Generate, so the three must stay in step.
 */
#include "app/channels/channel_report.h"

#include "app/channels/channel_summary_print_options.h"
#include "app/dialogs/dialog_seam.h"
#include "comms/device_comms.h"
#include "app/printing/report_canvas.h"
#include "channels/dictionary/channel_list_entry.h"
#include "config/document/config_image.h"
#include "config/tree/device_config_tree.h"
#include "device/device_config.h"

#include <QApplication>
#include <QLocale>

#include <algorithm>
#include <span>
#include <string>

namespace {

// This field is not relied on to lie inside the image: Generate checks its start and clips its
// length against the image size.
constexpr std::size_t kCommentsOffset = 276;
constexpr std::size_t kCommentsBytes = 2000;
// The report reads up to the serial number's low half.
constexpr std::size_t kReportedBytes = config_image::kSerialLowOffset + 2;

// The position in this table is the section index that Generate tests and SectionName takes, so
// reordering the names alone would put headings over the wrong content.
const char* const kSectionNames[CChannelReportPrintGenerator::SectionCount] = {
    "Summary Information", "Configuration Comments", "Used Channels",
    "Channels By Function", "Incomplete Channels",   "Unused Channels"};

// An empty span stands for a missing configuration, a missing image and an image that is too short
// alike, so Generate needs one test before it reads the header fields.
std::span<const std::uint8_t> ImageOf(CKvrConfigTree& tree)
{
    CDeviceConfig* config = tree.GetDeviceConfig();
    const std::uint8_t* image = config != nullptr ? config->GetConstImage() : nullptr;
    // The comparison is signed, so a negative size is rejected here before the cast to size_t
    // could turn it into a huge length.
    if (image == nullptr || config->GetImageSize() < static_cast<std::int32_t>(kReportedBytes))
        return {};
    return {image, static_cast<std::size_t>(config->GetImageSize())};
}

// Zero-terminated text of a field, never past the field's end.
std::string FieldText(std::span<const std::uint8_t> image, std::size_t offset, std::size_t bytes)
{
    return FixedFieldText(reinterpret_cast<const char*>(image.data() + offset), bytes);
}

// With wide set, the name is padded to the full line so that the styles cover its whole width: on
// 80 columns "Used Channels" takes 13 and is followed by 67 spaces.
void Heading(ReportCanvas& report, const char* name, bool wide)
{
    report.AddFontStyle(0);
    report.AddFontStyle(2);
    if (wide)
        report.WriteFormat("%-*s\n", report.GetColumnsPerLine(), name);
    else
        report.WriteFormat("%s\n", name);
    report.RemoveFontStyle(0);
    report.RemoveFontStyle(2);
}

} // namespace

CChannelReportPrintGenerator::CChannelReportPrintGenerator(CKvrConfigTree& tree)
    : DateFormat(QLocale::system().dateFormat(QLocale::ShortFormat))
    , m_tree(tree)
{
    m_sections.fill(true);
}

const char* CChannelReportPrintGenerator::SectionName(int index)
{
    // An index outside the table yields an empty string, never a null pointer.
    return index >= 0 && index < SectionCount ? kSectionNames[index] : "";
}

int CChannelReportPrintGenerator::Generate(ReportCanvas& report)
{
    const std::span<const std::uint8_t> image = ImageOf(m_tree);
    const bool hasImage = !image.empty();
    report.BeginDoc();

    if (m_sections[0]) {
        Heading(report, kSectionNames[0], false);
        if (hasImage) {
            // The cast to unsigned 16 bits stops sign extension: a stored word that reads as -1
            // counts as 65535.
            const auto version = static_cast<std::uint16_t>(ReadImageInt16(image.data(), config_image::kVersionOffset));
            const auto high = static_cast<std::uint16_t>(ReadImageInt16(image.data(), config_image::kSerialHighOffset));
            const auto low = static_cast<std::uint16_t>(ReadImageInt16(image.data(), config_image::kSerialLowOffset));
            const std::string date = Today().toString(DateFormat).toStdString();
            report.WriteFormat("File name  : %s\n",
                               FieldText(image, config_image::kNameOffset, config_image::kNameBytes).c_str());
            report.WriteFormat("Version    : %s\n", FormatFirmwareVersion(version).c_str());
            report.WriteFormat("Date       : %s\n", date.c_str());
            // The serial number is joined from two 16-bit halves in unsigned arithmetic: high 1
            // and low 5 give 65541, and two halves of 65535 still fit in 32 bits.
            report.WriteFormat("Serial number of the %s that this configuration was last sent to : %u\n", "KVR",
                               static_cast<unsigned>(high) * 65536u + low);
        }
        report.Write("\n");
    }

    if (m_sections[1]) {
        Heading(report, kSectionNames[1], false);
        report.Write("\n");
        // Without a usable image the section stays blank; "None" is kept for an image whose
        // comments are empty.
        if (hasImage) {
            std::string comments;
            if (image.size() > kCommentsOffset)
                comments = FieldText(image, kCommentsOffset, std::min(kCommentsBytes, image.size() - kCommentsOffset));
            // Line ends of CR LF become plain LF, and a text made up only of carriage returns
            // counts as empty.
            comments.erase(std::remove(comments.begin(), comments.end(), '\r'), comments.end());
            if (comments.empty())
                report.Write("*** None ***\n");
            else
                report.WriteFormat("%s\n", comments.c_str());
        }
        report.Write("\n");
    }

    const auto channelSection = [this, &report](int index, auto listed) {
        Heading(report, kSectionNames[index], true);
        bool any = false;
        for (const auto& node : m_tree.GetChannels()) {
            if (listed(*node)) {
                report.WriteFormat("%s\n", m_tree.GetChannelName(node.get()).c_str());
                any = true;
            }
        }
        if (!any)
            report.Write("*** None ***\n");
        report.Write("\n");
    };
    if (m_sections[2])
        channelSection(2, [](const RQVChannelOfKvr&) { return true; });
    if (m_sections[3]) {
        Heading(report, kSectionNames[3], true);
        // The smaller tab size serves the nested system blocks only; it is set to 8 again before
        // the later sections.
        report.SetTabSize(2);
        for (const auto& root : m_tree.GetRootSystems())
            SystemBlock(report, *root);
        report.SetTabSize(8);
    }
    // Incomplete means without a source, unused means without consumers, so a channel that lacks
    // both appears in both sections.
    if (m_sections[4])
        channelSection(4, [](const RQVChannelOfKvr& node) { return node.GetSource() == nullptr; });
    if (m_sections[5])
        channelSection(5, [](const RQVChannelOfKvr& node) { return node.GetConsumers().empty(); });

    report.EndDoc();
    return 0;
}

// Prints a system's name, its inputs and outputs, then calls itself for each child one indent
// deeper. Every Indent is paired with an Unindent, so the caller's position is the same on return.
void CChannelReportPrintGenerator::SystemBlock(ReportCanvas& report, const RQVSystemOfKvr& system) const
{
    report.AddFontStyle(0);
    report.WriteFormat("%s\n", system.GetName().c_str());
    report.RemoveFontStyle(0);
    const int left = report.GetColumnsLeft();
    // The second column takes what the first leaves, so an odd width loses nothing: 79 columns
    // split into 39 and 40.
    const int half = left / 2;

    const auto entries = [&](const auto& list, const char* heading, const char* context) {
        if (list.empty())
            return;
        report.Indent();
        report.AddFontStyle(2);
        report.WriteFormat("%-*s%-*s\n", half, heading, left - half, context);
        report.RemoveFontStyle(2);
        for (const auto& [role, channel] : list) {
            const int entryLeft = report.GetColumnsLeft();
            const int entryHalf = entryLeft / 2;
            report.WriteFormat("%-*s%-*s\n", entryHalf, m_tree.GetChannelName(channel).c_str(), entryLeft - entryHalf,
                               role.c_str());
        }
        report.Unindent();
        report.Write("\n");
    };
    entries(system.GetInputs(), "Uses Channels", "For");
    entries(system.GetOutputs(), "Generates Channels", "From");

    if (!system.GetChildren().empty()) {
        report.Indent();
        for (const auto& child : system.GetChildren())
            SystemBlock(report, *child);
        report.Unindent();
        report.Write("\n");
    }
}

bool CChannelReportPrintGenerator::ShowOptions(QFont& printFont)
{
    TFormChannelSummaryPrintOptions options(QApplication::activeWindow(), &printFont, m_sections);
    return ExecDialog(options) == QDialog::Accepted;
}
