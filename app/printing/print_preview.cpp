/*
 * Previews, prints and saves a report by running one generator against three targets: a canvas
 * over a bitmap, a printer and a text file. The bitmap holds just the current page. A change of
 * page or options drops it and asks for a repaint, and PaintSummary then generates the report
 * again before scaling the page into the window. The page count comes out of that run, so the
 * counter and the page list are refilled at the end of each paint. Zooming and resizing reuse the
 * bitmap.
 */
#include "app/printing/print_preview.h"

#include "app/dialogs/dialog_seam.h"
#include "app/controls/paint_box.h"
#include "app/printing/report_canvas.h"
#include "app/printing/report_printer.h"
#include "app/printing/report_text_file.h"
#include "app/printing/summary_print_generator.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/printer.h"
#include "platform/registry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
// Width of a page divided by its height. OpeningSize and PaintSummary share it, so the window
// opens in the proportions the fitted page is drawn in.
constexpr float PageAspect = 0.773f;

// The main window's caption, when the main window exists.
QString MainFormCaption()
{
    // Looked up by object name, which needs nothing of the main form's class here.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("FormMain"))
            return widget->windowTitle();
    }
    return QString();
}

constexpr int ToolPanelHeight = 34;
constexpr int ButtonPanelHeight = 41;

// The designed 350 by 369 shows a fitted page too small to read: the window
// opens as tall as the page (less room for the window's frame) on the owner's
// screen allows, and as wide as the fitted page then is.
QSize OpeningSize(const QWidget* owner, int scrollBoxFrame)
{
    // An owner that is null or has no screen falls back to the primary screen, and without a
    // screen the designed size stands in for the area.
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 350, 369);
    const int frameAllowance = 48;
    // The fitted page's margin (16), the scroll box's frame and its margins (8 a side).
    const int aroundHeight = 16 + 2 * scrollBoxFrame;
    const int aroundWidth = aroundHeight + 2 * 8;
    const int pageHeight = std::min(ReportPageHeight, area.height() - frameAllowance - ToolPanelHeight
                                                          - ButtonPanelHeight - aroundHeight);
    // With 1000 pixels available and a frame of 1, the page gets 1000 - 48 - 34 - 41 - 18 = 859 in
    // height, unless ReportPageHeight is less, and 664 in width. The window is then 698 by 952.
    const int pageWidth = static_cast<int>(PageAspect * static_cast<float>(pageHeight));
    const QSize size(pageWidth + aroundWidth, pageHeight + aroundHeight + ToolPanelHeight + ButtonPanelHeight);
    // The order matters: the designed size is the lower bound, but a screen smaller than that
    // still wins.
    return size.expandedTo(QSize(350, 369)).boundedTo(area.size());
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& hint, int left)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setGeometry(left, 4, 25, 25);
    return button;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 9, ButtonWidth, ButtonHeight);
    // Push buttons in a dialog are auto-default unless told otherwise. Turned off, Enter stays
    // with the default button, Cancel, when another push button has the focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds the controls by hand, without Qt layouts, then installs the key filter, sizes the window
// and fills it. The later steps use the controls, so they have to stay after their creation.
TFormPrintPreview::TFormPrintPreview(QWidget* owner, const std::string& reportName, bool printOnly,
                                     ISummaryPrintGenerator* generator)
    : TSetupDialog(owner, 0,
                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                       | Qt::WindowCloseButtonHint),
      m_generator(generator), m_printFont(QStringLiteral("Courier New"), 10), m_reportName(reportName),
      m_placementKey(reportName + " Print Form Position"), m_printOnly(printOnly)
{
    setObjectName(QStringLiteral("FormPrintPreview"));
    setWindowTitle(QStringLiteral("Print Configuration Summary"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(340, 333);
    // Gives width() and height() the values the panels below are first placed by; OpeningSize
    // replaces this size once the scroll box exists.
    resize(350, 369);
    setSizeGripEnabled(true);

    ToolPanel = new QWidget(this);
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    ToolPanel->setGeometry(0, 0, width(), ToolPanelHeight);
    ButtonZoom = MakeSpeedButton(ToolPanel, "ButtonZoom", QStringLiteral("View page full size"), 8);
    ButtonZoom->setText(QStringLiteral("1:1"));
    ButtonZoom->setCheckable(true);
    ButtonZoomOut = MakeSpeedButton(ToolPanel, "ButtonZoomOut", QStringLiteral("Fit page into window"), 33);
    ButtonZoomOut->setText(QStringLiteral("Fit"));
    ButtonZoomOut->setCheckable(true);
    // Has to agree with m_fullSize, which starts as false.
    ButtonZoomOut->setChecked(true);
    auto* zoomGroup = new QButtonGroup(ToolPanel);
    // One of the two buttons is checked at any time, so ButtonZoomClick can tell the mode from
    // ButtonZoom alone.
    zoomGroup->setExclusive(true);
    zoomGroup->addButton(ButtonZoom);
    zoomGroup->addButton(ButtonZoomOut);
    ButtonPrevPage = MakeSpeedButton(ToolPanel, "ButtonPrevPage", QStringLiteral("View previous page"), 66);
    ButtonPrevPage->setArrowType(Qt::LeftArrow);
    ButtonNextPage = MakeSpeedButton(ToolPanel, "ButtonNextPage", QStringLiteral("View next page"), 91);
    ButtonNextPage->setArrowType(Qt::RightArrow);
    Label1 = new QLabel(QStringLiteral("Page :"), ToolPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(124, 9, 34, 16);
    ComboBoxPage = new QComboBox(ToolPanel);
    ComboBoxPage->setObjectName(QStringLiteral("ComboBoxPage"));
    ComboBoxPage->setToolTip(QStringLiteral("Jump to a page"));
    ComboBoxPage->setEditable(false);
    ComboBoxPage->setGeometry(160, 6, 57, 21);
    Label1->setBuddy(ComboBoxPage);
    PageCounter = new QLabel(ToolPanel);
    PageCounter->setObjectName(QStringLiteral("PageCounter"));
    PageCounter->setGeometry(222, 9, 80, 16);

    PreviewScrollBox = new QScrollArea(this);
    PreviewScrollBox->setObjectName(QStringLiteral("PreviewScrollBox"));
    // ResizePreview sets the paint box's size itself; a resizable widget would be stretched by the
    // scroll area instead.
    PreviewScrollBox->setWidgetResizable(false);
    PreviewPaintBox = new TPaintBox;
    PreviewPaintBox->setObjectName(QStringLiteral("PreviewPaintBox"));
    PreviewPaintBox->OnPaint = [this](QPainter& canvas) { PaintSummary(canvas); };
    // The scroll area takes ownership here, which is why the paint box was made without a parent.
    PreviewScrollBox->setWidget(PreviewPaintBox);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonPanel->setGeometry(0, height() - ButtonPanelHeight, width(), ButtonPanelHeight);
    ButtonAdvanced = MakeButton(ButtonPanel, "ButtonAdvanced", QStringLiteral("&Options..."), 8);
    ButtonSaveToFile = MakeButton(ButtonPanel, "ButtonSaveToFile", QStringLiteral("&Save..."), 8 + ButtonWidth + 6);
    // The 0 is provisional: ResizePreview aligns this button and Cancel to the right edge.
    PrintButton = MakeButton(ButtonPanel, "PrintButton", QStringLiteral("&Print..."), 0);
    CancelButton = MakeButton(ButtonPanel, "CancelButton", QStringLiteral("Cancel"), 0);
    CancelButton->setDefault(true);

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));

    connect(ButtonZoom, &QToolButton::clicked, this, &TFormPrintPreview::ButtonZoomClick);
    connect(ButtonZoomOut, &QToolButton::clicked, this, &TFormPrintPreview::ButtonZoomClick);
    connect(ButtonPrevPage, &QToolButton::clicked, this, &TFormPrintPreview::PrevPage);
    connect(ButtonNextPage, &QToolButton::clicked, this, &TFormPrintPreview::NextPage);
    // Only the user's choice, not the refill after each drawing.
    connect(ComboBoxPage, &QComboBox::activated, this, &TFormPrintPreview::ComboBoxPageChange);
    connect(ButtonAdvanced, &QPushButton::clicked, this, &TFormPrintPreview::ButtonAdvancedClick);
    connect(ButtonSaveToFile, &QPushButton::clicked, this, &TFormPrintPreview::ButtonSaveToFileClick);
    connect(PrintButton, &QPushButton::clicked, this, &TFormPrintPreview::PrintSummary);
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    // The window sees Page Up and Page Down before its controls do.
    installEventFilter(this);
    // The search goes through all levels but finds only controls that exist now, so a control
    // created after this loop would not have its keys seen.
    for (QWidget* child : findChildren<QWidget*>()) {
        // Not the controls of the file dialog, a window of its own.
        if (child->window() == this)
            child->installEventFilter(this);
    }

    resize(OpeningSize(owner, PreviewScrollBox->frameWidth()));

    // Widgets are double buffered already; nothing to switch on for the scroll box.
    PopulateForm();
    // A hidden window gets no resize event yet, so the controls are laid out explicitly.
    ResizePreview();

    // Posted rather than called, so that it runs from the event loop after construction has
    // finished. The event queue owns and deletes the event.
    if (!m_printOnly)
        QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(WM_PREVIEW_RESTORE_PLACEMENT)));
}

TFormPrintPreview::~TFormPrintPreview()
{
    // The report draws on the bitmap; it goes first.
    m_previewReport.reset();
    m_pageBitmap.reset();
}

std::string TFormPrintPreview::ReportTitle() const
{
    // The caption is read at each call, so a new one shows in the next drawing or print. Without a
    // main window the title begins with a space.
    return UnicodeToAnsi(MainFormCaption()) + " " + m_reportName + " Report";
}

int TFormPrintPreview::GetPageCount() const
{
    // The generator runs through the whole report even when one page is drawn, so the page number
    // it ends on is the number of pages.
    return m_previewReport ? m_previewReport->GetPageNumber() : 0;
}

bool TFormPrintPreview::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_PREVIEW_RESTORE_PLACEMENT)) {
        // Handled here and not passed on, since QDialog knows nothing of this event type.
        RestorePlacement();
        return true;
    }
    return QDialog::event(event);
}

void TFormPrintPreview::RestorePlacement()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        // The false asks for an existing key only. Before a placement has been saved there is
        // none, and the window keeps its opening size.
        if (reg.OpenKey(AnsiToUnicode(m_placementKey), false))
            RestoreWindowPlacement(reg, this);
    } catch (const Exception&) {
        // Without its placement the window stays where FormShow put it.
    }
}

bool TFormPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        // A key the focused control leaves goes on to its parents; act on it once.
        QWidget* focus = QApplication::focusWidget();
        // True for the focused control, or for the window when nothing inside it has the focus.
        // Without this test one Page Down, passed from a control to its parents, could turn
        // several pages.
        const bool first = watched == focus || (watched == this && (!focus || !isAncestorOf(focus)));
        if (first)
            ScrollPreview(static_cast<QKeyEvent*>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}

void TFormPrintPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Nothing else moves the controls, so this has to follow each change of size.
    ResizePreview();
}

void TFormPrintPreview::PopulateForm()
{
    // Qt no longer clears the background before painting, so PaintSummary must cover every pixel
    // of the box itself.
    PreviewPaintBox->setAttribute(Qt::WA_OpaquePaintEvent);
    m_fullSize = false;
    // A fitted page never needs scrolling; ButtonZoomClick brings the bars back for full size.
    PreviewScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PreviewScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const bool options = m_generator && m_generator->HasOptions();
    ButtonAdvanced->setVisible(options);
    // With the options button hidden, Save takes its place at the left edge.
    if (!options)
        ButtonSaveToFile->move(8, ButtonSaveToFile->y());
    SummaryChange();
}

// Places the panels, the scroll box and the right-hand buttons from the window's current size, and
// gives the paint box the size that suits the zoom mode.
void TFormPrintPreview::ResizePreview()
{
    const int toolHeight = ToolPanel->height();
    const int panelHeight = ButtonPanel->height();
    ToolPanel->setGeometry(0, 0, width(), toolHeight);
    PreviewScrollBox->setGeometry(8, toolHeight, width() - 16, height() - panelHeight - toolHeight);
    // This is the viewport's size as if no scroll bars were shown, so the result does not depend
    // on whether they are visible at the moment.
    const QSize client = PreviewScrollBox->maximumViewportSize();
    // Full size leaves 50 pixels beyond the page for the surround and its shadow, and never less
    // than the viewport. A fitted page gets exactly the viewport.
    if (m_fullSize)
        PreviewPaintBox->resize(std::max(ReportPageWidth + 50, client.width()),
                                std::max(ReportPageHeight + 50, client.height()));
    else
        PreviewPaintBox->resize(client);
    ButtonPanel->setGeometry(0, height() - panelHeight, width(), panelHeight);
    // At a width of 350 Cancel goes to 350 - 8 - 75 = 267 and Print to 267 - 6 - 75 = 186.
    CancelButton->move(width() - 8 - ButtonWidth, CancelButton->y());
    PrintButton->move(CancelButton->x() - 6 - ButtonWidth, PrintButton->y());
}

// Follows the state of the page buttons, so a key does no more than a click could.
void TFormPrintPreview::ScrollPreview(int key)
{
    if (key == Qt::Key_PageUp && ButtonPrevPage->isEnabled())
        PrevPage();
    else if (key == Qt::Key_PageDown && ButtonNextPage->isEnabled())
        NextPage();
}

void TFormPrintPreview::CloseForm()
{
    // The key is named after the report, so reports of different names keep separate placements.
    if (!m_printOnly)
        KeepPlacementInSettings(AnsiToUnicode(m_placementKey));
}

// Starts again at page 1 after the options have changed, and sets the first state of a new window.
// The new page count is unknown until the next paint, so Next is enabled regardless and NextPage
// itself stops at the last page.
void TFormPrintPreview::SummaryChange()
{
    m_pageBitmap.reset();
    m_currentPage = 1;
    ButtonPrevPage->setEnabled(false);
    ButtonNextPage->setEnabled(true);
    PrintButton->setEnabled(true);
    PreviewPaintBox->update();
}

// Call it after m_currentPage has been set. With 3 pages, page 1 enables Next, page 2 both buttons
// and page 3 Previous.
void TFormPrintPreview::PageChanged()
{
    // Dropping the bitmap does not drop the last report, so its page count stays available until
    // the repaint.
    const int pages = GetPageCount();
    if (m_currentPage == 1) {
        ButtonNextPage->setEnabled(true);
        ButtonPrevPage->setEnabled(false);
    } else if (m_currentPage > 1 && m_currentPage < pages) {
        ButtonNextPage->setEnabled(true);
        ButtonPrevPage->setEnabled(true);
    } else if (m_currentPage >= pages) {
        ButtonNextPage->setEnabled(false);
        ButtonPrevPage->setEnabled(true);
    }
    m_pageBitmap.reset();
    PreviewPaintBox->update();
}

void TFormPrintPreview::ButtonZoomClick()
{
    const bool fullSize = ButtonZoom->isChecked();
    // A click on the button that is already down changes nothing.
    if (fullSize == m_fullSize)
        return;
    m_fullSize = fullSize;
    const Qt::ScrollBarPolicy bars = fullSize ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    PreviewScrollBox->setHorizontalScrollBarPolicy(bars);
    PreviewScrollBox->setVerticalScrollBarPolicy(bars);
    // Has to follow the new mode and policies, as the paint box's size depends on m_fullSize. The
    // page is only scaled differently, so its bitmap is kept.
    ResizePreview();
}

void TFormPrintPreview::PrevPage()
{
    if (m_currentPage > 1) {
        --m_currentPage;
        PageChanged();
    }
}

void TFormPrintPreview::NextPage()
{
    // Before the first drawing the count is 0, so nothing happens.
    if (m_currentPage < GetPageCount()) {
        ++m_currentPage;
        PageChanged();
    }
}

void TFormPrintPreview::ComboBoxPageChange(int index)
{
    // Entries count from 0 and pages from 1. Choosing the page already shown does not generate the
    // report again.
    if (index >= 0 && index < GetPageCount() && index + 1 != m_currentPage) {
        m_currentPage = index + 1;
        PageChanged();
    }
}

// Runs as the paint box's OnPaint. It generates the page if there is no bitmap, works out where
// the page goes, paints page, shadow and surround, then updates the page controls.
void TFormPrintPreview::PaintSummary(QPainter& canvas)
{
    const int W = PreviewPaintBox->width();
    const int H = PreviewPaintBox->height();

    if (!m_pageBitmap) {
        // The old report refers to the previous drawing, so it goes before a new one is set up.
        m_previewReport.reset();
        m_pageBitmap = std::make_unique<QImage>(ReportPageWidth, ReportPageHeight, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and the report draws only its text and pictures.
        m_pageBitmap->fill(Qt::white);
        QPainter surface(m_pageBitmap.get());
        m_previewReport = std::make_unique<ReportCanvas>(&surface, ReportTitle());
        // Set before generating, because the font's metrics decide the line and page breaks.
        m_previewReport->GetFont() = m_printFont;
        // Limits what is drawn, not what is laid out: the generator still passes through every
        // page, which is what yields the count.
        m_previewReport->SetPageRange(m_currentPage, m_currentPage);
        if (m_generator)
            m_generator->Generate(*m_previewReport);
        // Drawing on the bitmap has to be finished before it serves as the source below.
        surface.end();
    }

    int w = 0;
    int h = 0;
    if (m_fullSize) {
        w = m_pageBitmap->width();
        h = m_pageBitmap->height();
    } else if (W > 0 && H > 0) {
        // A box wider than the page's proportions is limited by its height, any other by its
        // width. A box of 400 by 400 has a ratio of 1, giving 309 by 400, and 293 by 384 after the
        // margin.
        const float r = static_cast<float>(W) / static_cast<float>(H);
        if (r > PageAspect) {
            w = static_cast<int>(PageAspect * static_cast<float>(H));
            h = H;
        } else {
            w = W;
            h = static_cast<int>(static_cast<float>(W) / PageAspect);
        }
        w -= 16;
        h -= 16;
    }
    // Centres the page: 293 by 384 in 400 by 400 puts its left edge at 54 and its top at 8.
    const int left = W / 2 - w / 2;
    const int top = H / 2 - h / 2;
    const int right = left + w;
    const int bottom = top + h;
    // Takes edges, with right and bottom exclusive, while QRect wants a width and a height.
    auto area = [](int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); };

    if (w > 0 && h > 0) {
        // A fitted page is drawn smaller than its bitmap: smoothing keeps its text legible.
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.drawImage(area(left, top, right, bottom), *m_pageBitmap);
        const QColor face = palette().color(QPalette::Button);
        // These four fills draw a one-pixel border just inside the page's edges, over the image.
        canvas.fillRect(area(left, top, right, top + 1), face);
        canvas.fillRect(area(left, bottom - 1, right, bottom), face);
        canvas.fillRect(area(left, top, left + 1, bottom), face);
        canvas.fillRect(area(right - 1, top, right, bottom), face);
    }
    // The shadow is 4 pixels wide and starts 4 pixels in from the top right and bottom left
    // corners.
    canvas.fillRect(area(right, top + 4, right + 4, bottom), Qt::black);
    canvas.fillRect(area(left + 4, bottom, right + 4, bottom + 4), Qt::black);

    const QColor workSpace = palette().color(QPalette::Dark);
    // Six pieces fill what page and shadow leave open: left, right, above, below, and the two 4 by
    // 4 corners where the shadow is set back. As the background is not cleared, a piece left out
    // would show stale pixels.
    canvas.fillRect(area(0, 0, left, H), workSpace);
    canvas.fillRect(area(right + 4, 0, W, H), workSpace);
    canvas.fillRect(area(left, 0, right + 4, top), workSpace);
    canvas.fillRect(area(left, bottom + 4, right + 4, H), workSpace);
    canvas.fillRect(area(right, top, right + 4, top + 4), workSpace);
    canvas.fillRect(area(left, bottom, left + 4, bottom + 4), workSpace);

    const int pages = GetPageCount();
    // Only now is the count sure to belong to the report just drawn.
    PageCounter->setText(AnsiToUnicode(FormatString("of %2d page%s", pages, pages == 1 ? "" : "s")));
    // Clearing and refilling changes the current entry several times; listeners must not take that
    // for a choice of page.
    const QSignalBlocker block(ComboBoxPage);
    ComboBoxPage->clear();
    for (int page = 1; page <= pages; ++page)
        ComboBoxPage->addItem(AnsiToUnicode(FormatString("%3d", page)));
    ComboBoxPage->setCurrentIndex(m_currentPage - 1);
}

void TFormPrintPreview::ButtonAdvancedClick()
{
    // The preview and PrintSummary share this font. Only a true answer redraws the report, from
    // page 1.
    if (m_generator && m_generator->HasOptions() && m_generator->ShowOptions(m_printFont))
        SummaryChange();
}

void TFormPrintPreview::PrintSummary()
{
    // A print dialog stays tied to the printer it was made with, so another device needs a new
    // dialog. On first use the pointer is null and the delete does nothing.
    if (!PrintDialog || PrintDialog->printer() != &Printer().Device()) {
        delete PrintDialog;
        PrintDialog = new QPrintDialog(&Printer().Device(), this);
        PrintDialog->setObjectName(QStringLiteral("PrintDialog"));
    }
    // Setting the pages offers a page range; clearing the options after takes it away again.
    PrintDialog->setMinMax(1, std::max(1, GetPageCount()));
    // At least 1, so the range stays valid when nothing has been drawn and the count is 0.
    PrintDialog->setFromTo(1, std::max(1, GetPageCount()));
    PrintDialog->setOptions(QAbstractPrintDialog::PrintDialogOptions());
    if (ExecDialog(*PrintDialog) != QDialog::Accepted)
        return;
    try {
        // Uses the preview's font, so the choice made in the options applies on paper too.
        PrintReport(&m_printFont);
    } catch (const Exception& e) {
        // After a failure the window stays open and the user can try again; only a completed print
        // reaches the close below.
        ShowMessageBox(e.Message(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    close();
}

void TFormPrintPreview::PrintWithoutPreview()
{
    PrintReport(nullptr);
}

// A null font leaves the printer report's own default in place. Any other is copied in before
// generating, since the layout depends on it.
void TFormPrintPreview::PrintReport(const QFont* font)
{
    ReportPrinter report(ReportTitle());
    if (font)
        report.GetFont() = *font;
    // The generator's BeginDoc and EndDoc start and end the print job; every
    // page prints, whatever page numbers the dialog offered.
    if (m_generator)
        m_generator->Generate(report);
}

void TFormPrintPreview::ButtonSaveToFileClick()
{
    // The dialog object is kept between saves, so its settings are put back each time before it is
    // shown.
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All Files (*.*)")});
    SaveDialog1->selectNameFilter(QStringLiteral("Text files (*.txt)"));
    // Added to a name typed without an extension: "report" becomes "report.txt".
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
    // Overwriting is confirmed and the folder must exist, as a save dialog does by default.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);
    SaveDialog1->setOption(QFileDialog::ReadOnly, false);
    if (ExecDialog(*SaveDialog1) != QDialog::Accepted)
        return;
    const QStringList files = SaveDialog1->selectedFiles();
    if (files.isEmpty() || files.front().isEmpty())
        return;
    // The generator writes the whole report to the chosen file. The preview's bitmap and current
    // page are untouched, so no repaint is needed.
    ReportTextFile report(files.front());
    if (m_generator)
        m_generator->Generate(report);
}
