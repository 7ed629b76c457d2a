#pragma once

#include "app/printing/report_canvas.h"

class TPrinter;

// A report printed on the current printer: BeginDoc and EndDoc bracket the
// print job, every page of the report is printed.
class ReportPrinter : public ReportCanvas {
public:
    explicit ReportPrinter(const std::string& title);

    void PrintFooter() override;
    bool IsAborted() override;
    int GetPageWidth() override;
    int GetPageHeight() override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void DrawImage(const QLabel* image) override;

private:
    TPrinter& m_printer;
};
