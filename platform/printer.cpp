#include "platform/printer.h"

#include "platform/exception.h"

#include <QCoreApplication>
#include <QPrinterInfo>

namespace {

TPrinter* g_installed = nullptr;
TPrinter* g_own = nullptr;

void DestroyOwnPrinter()
{
    // Runs while the application object still exists; print devices need it.
    delete g_own;
    g_own = nullptr;
}

} // namespace

TPrinter::TPrinter() : m_device(QPrinter::HighResolution)
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (!names.isEmpty()) {
        const int index = names.indexOf(QPrinterInfo::defaultPrinterName());
        m_index = index >= 0 ? index : 0;
    }
}

TPrinter::~TPrinter()
{
    if (m_canvas.isActive())
        m_canvas.end();
}

QStringList TPrinter::Printers() const
{
    return QPrinterInfo::availablePrinterNames();
}

int TPrinter::PrinterIndex() const
{
    const int count = static_cast<int>(Printers().size());
    if (count == 0)
        return -1;
    return m_index >= 0 && m_index < count ? m_index : 0;
}

void TPrinter::SetPrinterIndex(int index)
{
    const QStringList names = Printers();
    if (index < 0 || index >= names.size())
        return;
    m_index = index;
    // Only a printer the print service knows becomes the device; any other
    // name would silently turn the device into a file writer.
    if (QPrinterInfo::availablePrinterNames().contains(names[index]) && !m_canvas.isActive())
        m_device.setPrinterName(names[index]);
}

void TPrinter::BeginDoc()
{
    if (m_canvas.isActive())
        m_canvas.end();
    m_aborted = false;
    m_pageNumber = 0;
    m_device.setDocName(Title);
    if (!m_canvas.begin(&m_device))
        throw Exception(QStringLiteral("The print job could not be started on printer \"%1\".")
                            .arg(m_device.outputFormat() == QPrinter::PdfFormat
                                     ? m_device.outputFileName()
                                     : m_device.printerName()));
    m_pageNumber = 1;
}

void TPrinter::NewPage()
{
    if (!m_canvas.isActive())
        return;
    if (m_device.newPage())
        ++m_pageNumber;
}

void TPrinter::EndDoc()
{
    if (m_canvas.isActive())
        m_canvas.end();
    m_pageNumber = 0;
}

void TPrinter::Abort()
{
    m_aborted = true;
    if (m_canvas.isActive()) {
        m_device.abort();
        m_canvas.end();
    }
    m_pageNumber = 0;
}

int TPrinter::PageWidth() const
{
    return m_device.width();
}

int TPrinter::PageHeight() const
{
    return m_device.height();
}

TPrinter& Printer()
{
    if (g_installed)
        return *g_installed;
    if (!g_own) {
        g_own = new TPrinter;
        qAddPostRoutine(DestroyOwnPrinter);
    }
    return *g_own;
}

TPrinter* SetPrinter(TPrinter* printer)
{
    TPrinter* previous = g_installed;
    g_installed = printer;
    return previous;
}
