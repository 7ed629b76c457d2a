#pragma once

#include "app/channels/kvr_config_tree.h"
#include "app/printing/summary_print_generator.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>

class ReportCanvas;

// The channel summary report of a configuration tree: summary information,
// comments, the channels in use, the channels by function and the
// incomplete and unused channels, each section switched by its flag.
class CChannelReportPrintGenerator final : public ISummaryPrintGenerator {
public:
    static constexpr int SectionCount = 6;
    using SectionFlags = std::array<bool, SectionCount>;

    // The tree is not owned and must outlive the generator.
    explicit CChannelReportPrintGenerator(CKvrConfigTree& tree);
    ~CChannelReportPrintGenerator() = default;

    int Generate(ReportCanvas& report) override;
    bool HasOptions() override { return true; }
    bool ShowOptions(QFont& printFont) override;

    // The caption of a section's check box and its heading.
    static const char* SectionName(int index);

    SectionFlags& Sections() { return m_sections; }
    // The date of printing and its format; tests fix both.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };
    QString DateFormat;

private:
    void SystemBlock(ReportCanvas& report, const RQVSystemOfKvr& system) const;

    CKvrConfigTree& m_tree;
    SectionFlags m_sections;
};
