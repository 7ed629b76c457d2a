#pragma once

#include "app/printing/report_canvas.h"

#include <QString>

#include <memory>

class QSaveFile;

// A report saved as a plain text file: exactly the text the generator
// writes, with CR LF line ends and the indentation as leading tabs; no title,
// page numbers, wrapping or styles. The file is opened at the first write and
// takes the place of any earlier file of that name when the report is
// destroyed; a file that cannot be made is skipped without a word.
class ReportTextFile : public ReportCanvas {
public:
    explicit ReportTextFile(const QString& fileName);
    ~ReportTextFile() override;

    int Indent() override;
    int Unindent() override;
    int GetPageWidth() override;
    int GetPageHeight() override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    int GetColumnsPerLine() override;
    int GetColumnsLeft() override;
    int GetPageNumber() override;
    void AddFontStyle(int style) override;
    void RemoveFontStyle(int style) override;
    void ClearFontStyle() override;
    void Write(const std::string& text) override;

private:
    bool Open();

    bool m_opened = false;
    bool m_failed = false;
    std::unique_ptr<QSaveFile> m_file;
    QString m_fileName;
    int m_indentCount = 0;
    // Exceptions in flight at construction; more at destruction means the
    // report was abandoned half-written and the old file stays.
    int m_uncaught;
};
