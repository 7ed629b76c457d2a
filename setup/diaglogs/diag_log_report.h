#pragma once

#include "app/printing/summary_print_generator.h"

#include <QDate>

#include <cstdint>
#include <functional>
#include <string>

class CDeviceConfig;

// The diagnostic log events as the diagnostic log viewer holds them after
// reading them from the logger; the viewer implements it.
class IDiagLogEvents {
public:
    virtual int GetEntryCount() const = 0;
    virtual std::string GetTotalHoursText() const = 0;
    // The texts are "N/A" (the flag 0) for an index out of range.
    virtual std::string GetEntryNumberText(int index) const = 0;
    // 0 marks incomplete event information.
    virtual std::uint8_t GetEntryFlag(int index) const = 0;
    virtual std::string GetEntryTimeText(int index) const = 0;
    virtual std::string GetEntryDurationText(int index) const = 0;
    virtual std::string GetEntryConditionText(int index) const = 0;

protected:
    ~IDiagLogEvents() = default;
};

// The printable report of the viewer's events, headed by a summary of the
// configuration when it has an image.
class CDiagLogReportPrintGenerator : public ISummaryPrintGenerator {
public:
    // Neither is owned; the configuration may be null.
    CDiagLogReportPrintGenerator(const IDiagLogEvents& viewer, CDeviceConfig* config);

    int Generate(ReportCanvas& report) override;
    bool HasOptions() override { return false; }
    bool ShowOptions(QFont&) override { return false; }

    // The date printed in the summary.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

private:
    void PrintSummary(ReportCanvas& report, const std::uint8_t* image, std::int32_t size);

    const IDiagLogEvents& m_viewer;
    CDeviceConfig* m_config;
};
