#pragma once

class QFont;
class ReportCanvas;

// A report generator as the print preview drives it. The opener owns it and
// destroys it by its own type.
class ISummaryPrintGenerator {
public:
    // Writes the whole report, from BeginDoc to EndDoc; the result is not used.
    virtual int Generate(ReportCanvas& report) = 0;
    // Whether the report has an options dialog.
    virtual bool HasOptions() = 0;
    // Shows the options dialog with the print font; true when the report must
    // be drawn again.
    virtual bool ShowOptions(QFont& printFont) = 0;

protected:
    ~ISummaryPrintGenerator() = default;
};
