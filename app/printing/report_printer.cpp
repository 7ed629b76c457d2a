#include "app/printing/report_printer.h"

#include "platform/ansi_text.h"
#include "platform/printer.h"

#include <string>

ReportPrinter::ReportPrinter(const std::string& title)
    : ReportCanvas(&Printer().Canvas(), &Printer().Device(), title), m_printer(Printer())
{
}

void ReportPrinter::PrintFooter()
{
    // The printer counts the pages of its job itself.
    DrawFooter("Page " + std::to_string(m_printer.PageNumber()) + ".");
}

bool ReportPrinter::IsAborted()
{
    return m_printer.Aborted();
}

int ReportPrinter::GetPageWidth()
{
    return m_printer.PageWidth();
}

int ReportPrinter::GetPageHeight()
{
    return m_printer.PageHeight();
}

void ReportPrinter::BeginDoc()
{
    m_printer.Title = AnsiToUnicode(GetTitle());
    m_printer.BeginDoc();
    ReportCanvas::BeginDoc();
}

void ReportPrinter::NewPage()
{
    m_printer.NewPage();
    ReportCanvas::NewPage();
}

void ReportPrinter::EndDoc()
{
    m_printer.EndDoc();
}

void ReportPrinter::DrawImage(const QLabel*)
{
}
