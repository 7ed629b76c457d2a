#include "app/printing/report_text_file.h"

#include "platform/ansi_text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

ReportTextFile::ReportTextFile(const QString& fileName)
    : ReportCanvas(nullptr, UnicodeToAnsi(fileName)), m_fileName(fileName),
      m_uncaught(std::uncaught_exceptions())
{
}

ReportTextFile::~ReportTextFile()
{
    if (!m_opened || !m_file)
        return;
    if (std::uncaught_exceptions() > m_uncaught)
        m_file->cancelWriting();
    else
        m_file->commit();
}

bool ReportTextFile::Open()
{
    if (m_opened && m_file)
        return true;
    if (m_failed)
        return false;
    const QFileInfo info(m_fileName);
    if (m_fileName.isEmpty() || info.isDir()) {
        m_failed = true;
        return false;
    }
    const QString folder = info.path();
    QDir dir(folder);
    if (!dir.exists())
        QDir().mkdir(folder);
    if (!dir.exists()) {
        m_failed = true;
        return false;
    }
    auto file = std::make_unique<QSaveFile>(m_fileName);
    if (!file->open(QIODevice::WriteOnly)) {
        m_failed = true;
        return false;
    }
    m_file = std::move(file);
    m_opened = true;
    return true;
}

int ReportTextFile::Indent()
{
    return ++m_indentCount;
}

int ReportTextFile::Unindent()
{
    if (m_indentCount > 0)
        --m_indentCount;
    return m_indentCount;
}

int ReportTextFile::GetPageWidth()
{
    return 80;
}

int ReportTextFile::GetPageHeight()
{
    return 24;
}

void ReportTextFile::BeginDoc()
{
}

void ReportTextFile::NewPage()
{
    Write("\n\n");
}

void ReportTextFile::EndDoc()
{
    Write("\n");
}

int ReportTextFile::GetColumnsPerLine()
{
    return 80;
}

int ReportTextFile::GetColumnsLeft()
{
    return GetColumnsPerLine();
}

int ReportTextFile::GetPageNumber()
{
    return 1;
}

void ReportTextFile::AddFontStyle(int)
{
}

void ReportTextFile::RemoveFontStyle(int)
{
}

void ReportTextFile::ClearFontStyle()
{
}

void ReportTextFile::Write(const std::string& text)
{
    if (!Open())
        return;
    QByteArray bytes(m_indentCount, '\t');
    bytes.reserve(bytes.size() + static_cast<qsizetype>(text.size()) + 16);
    // Line ends as the platform's text files have them.
    for (const char c : text) {
        if (c == '\n')
            bytes.append('\r');
        bytes.append(c);
    }
    m_file->write(bytes);
}
