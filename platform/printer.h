#pragma once

#include <QPainter>
#include <QPrinter>
#include <QString>
#include <QStringList>

// The program's printer object: the printers installed in the system's print
// service, which of them is current, and the print job drawn on its canvas
// from BeginDoc to EndDoc. Distances are device pixels of the current printer.
class TPrinter {
public:
    TPrinter();
    virtual ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Names of the installed printers.
    virtual QStringList Printers() const;
    // Index of the current printer in Printers(); -1 when there is none.
    int PrinterIndex() const;
    // An index outside the list is ignored.
    void SetPrinterIndex(int index);

    // Shown as the job's document name.
    QString Title;

    // Starts a job on page 1; a job left open is ended first. Raises Exception
    // when the job cannot be started.
    void BeginDoc();
    // Nothing when no job is open.
    void NewPage();
    virtual void EndDoc();
    // Stops the job; what was printed is dropped where the device allows it.
    void Abort();
    bool Aborted() const { return m_aborted; }
    bool Printing() const { return m_canvas.isActive(); }
    // Page of the open job, from 1.
    int PageNumber() const { return m_pageNumber; }
    // The printable area of a page.
    int PageWidth() const;
    int PageHeight() const;

    // Drawn on while a job is open.
    QPainter& Canvas() { return m_canvas; }
    QPrinter& Device() { return m_device; }

private:
    QPrinter m_device;
    QPainter m_canvas;
    int m_index = -1;
    int m_pageNumber = 0;
    bool m_aborted = false;
};

// The printer in use: the one installed, else the process's own printer
// (made on first use, on the system's default printer).
TPrinter& Printer();
// Installs a printer (not owned; null brings back the process's own) and
// returns the one it replaces.
TPrinter* SetPrinter(TPrinter* printer);
