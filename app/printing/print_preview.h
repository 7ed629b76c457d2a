#pragma once

#include "app/dialogs/setup_dialog.h"

#include <QFont>
#include <QImage>

#include <memory>
#include <string>

class ISummaryPrintGenerator;
class QComboBox;
class QFileDialog;
class QLabel;
class QPrintDialog;
class QPushButton;
class QScrollArea;
class QToolButton;
class ReportCanvas;
class TPaintBox;

// Posted to the preview once it exists, to put it where it was last closed.
inline constexpr int WM_PREVIEW_RESTORE_PLACEMENT = 2029;

// Shows a report page by page as it prints, with zoom, the report's options,
// printing through the printer dialog and saving as a text file. Every page
// shown, print and save runs the generator over the whole report.
class TFormPrintPreview : public TSetupDialog {
    Q_OBJECT
public:
    // The generator is not owned and may be null. A print-only window is
    // never shown and never reads or writes its placement.
    TFormPrintPreview(QWidget* owner, const std::string& reportName, bool printOnly,
                      ISummaryPrintGenerator* generator);
    ~TFormPrintPreview() override;

    // Prints on the current printer in the report's default font, without a
    // printer dialog. Raises Exception when the job cannot start.
    void PrintWithoutPreview();

    QWidget* ToolPanel;
    QToolButton* ButtonZoom;
    QToolButton* ButtonZoomOut;
    QToolButton* ButtonPrevPage;
    QToolButton* ButtonNextPage;
    QLabel* Label1;
    QComboBox* ComboBoxPage;
    QLabel* PageCounter;
    QScrollArea* PreviewScrollBox;
    TPaintBox* PreviewPaintBox;
    QWidget* ButtonPanel;
    QPushButton* ButtonAdvanced;
    QPushButton* ButtonSaveToFile;
    QPushButton* PrintButton;
    QPushButton* CancelButton;
    // Made over the current printer each time it is needed.
    QPrintDialog* PrintDialog = nullptr;
    QFileDialog* SaveDialog1;

    void PopulateForm();
    void ResizePreview();
    void ScrollPreview(int key);
    void CloseForm();
    void SummaryChange();
    void ButtonZoomClick();
    void PrevPage();
    void NextPage();
    void ComboBoxPageChange(int index);
    void PaintSummary(QPainter& canvas);
    void ButtonAdvancedClick();
    void PrintSummary();
    void ButtonSaveToFileClick();

    int GetCurrentPage() const { return m_currentPage; }
    // Pages of the last drawing; 0 before the first.
    int GetPageCount() const;
    bool IsFullSize() const { return m_fullSize; }
    // The current page as last drawn; null when it must be drawn again.
    const QImage* GetPageBitmap() const { return m_pageBitmap.get(); }
    // The report of the last drawing; null before the first.
    const ReportCanvas* GetPreviewReport() const { return m_previewReport.get(); }
    QFont& GetPrintFont() { return m_printFont; }
    const std::string& GetPlacementKey() const { return m_placementKey; }
    // The main window's caption, the report name and " Report".
    std::string ReportTitle() const;

    // Every close answers Accepted.
    void done(int) override { TSetupDialog::done(Accepted); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormClose(bool) override { CloseForm(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void PageChanged();
    void PrintReport(const QFont* font);
    void RestorePlacement();

    ISummaryPrintGenerator* m_generator;
    std::unique_ptr<QImage> m_pageBitmap;
    std::unique_ptr<ReportCanvas> m_previewReport;
    int m_currentPage = 1;
    bool m_fullSize = false;
    QFont m_printFont;
    std::string m_reportName;
    std::string m_placementKey;
    bool m_printOnly;
};
