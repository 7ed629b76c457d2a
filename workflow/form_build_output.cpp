/*
 * Lists the messages of a build, each with an icon and wrapped text, and turns the error count
 * into the answer of the close button. The constructor builds the widgets and then calls
 * FormCreate, which fills the list and sets the texts and the answer. The tool buttons refill the
 * list through ShowFeeds. Row heights depend on the column width, so FitRowsToText runs after each
 * refill and each time the list's viewport is resized.
 */
#include "workflow/form_build_output.h"

#include "foundation/feedback_collector.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kProduct = QStringLiteral("KVR");

// The images of the list and the tool bar: 0 a warning, 1 an error.
QIcon FeedIcon(int image)
{
    // Any number other than 1 gives the warning icon.
    return QApplication::style()->standardIcon(image == 1 ? QStyle::SP_MessageBoxCritical
                                                          : QStyle::SP_MessageBoxWarning);
}

} // namespace

TFrmBuildOutput::TFrmBuildOutput(QWidget* owner, const CFeedbackCollector& collector)
    : QDialog(owner), m_collector(collector)
{
    setObjectName(QStringLiteral("FrmBuildOutput"));
    setWindowTitle(QStringLiteral("Build Output"));
    resize(560, 340);

    auto* layout = new QVBoxLayout(this);
    lblmsg = new QLabel(this);
    lblmsg->setObjectName(QStringLiteral("lblmsg"));
    lblmsg->setWordWrap(true);
    layout->addWidget(lblmsg);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar2"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TBttnErrors = new QToolButton(toolBar);
    TBttnErrors->setObjectName(QStringLiteral("TBttnErrors"));
    TBttnErrors->setText(QStringLiteral("&Errors"));
    TBttnErrors->setIcon(FeedIcon(1));
    TBttnErrors->setCheckable(true);
    TBttnErrors->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TbttnWarnings = new QToolButton(toolBar);
    TbttnWarnings->setObjectName(QStringLiteral("TbttnWarnings"));
    TbttnWarnings->setText(QStringLiteral("&Warnings"));
    TbttnWarnings->setIcon(FeedIcon(0));
    TbttnWarnings->setCheckable(true);
    TbttnWarnings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addWidget(TBttnErrors);
    toolBar->addWidget(TbttnWarnings);
    layout->addWidget(toolBar);

    lvoutput = new QTreeWidget(this);
    lvoutput->setObjectName(QStringLiteral("lvoutput"));
    lvoutput->setColumnCount(2);
    lvoutput->setHeaderHidden(true);
    lvoutput->setRootIsDecorated(false);
    lvoutput->setSelectionMode(QAbstractItemView::SingleSelection);
    lvoutput->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvoutput->header()->setStretchLastSection(true);
    // A message longer than the window wraps onto more lines rather than
    // being cut.
    lvoutput->setWordWrap(true);
    // Eliding would shorten a long message with dots in place of wrapping it.
    lvoutput->setTextElideMode(Qt::ElideNone);
    // The message column stretches with the view, which the header does not
    // signal: the rows are fitted again whenever the view's width changes.
    lvoutput->viewport()->installEventFilter(this);
    layout->addWidget(lvoutput, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelButtons"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    ButtonClose = new QPushButton(QStringLiteral("&Close"), panel);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setDefault(true);
    buttons->addWidget(ButtonClose);
    layout->addWidget(panel);

    connect(TBttnErrors, &QToolButton::clicked, this, [this] { TBttnErrorsClick(); });
    connect(TbttnWarnings, &QToolButton::clicked, this, [this] { TbttnWarningsClick(); });
    // The answer is read at the click, not here, because FormCreate sets it afterwards. Leaving by
    // Escape or the title bar does not pass through this and gives QDialog's own Rejected, 0,
    // which is neither mrOk nor mrAbort.
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(m_closeResult); });

    // Has to come last: it writes to the label, the list and all three buttons.
    FormCreate();
}

void TFrmBuildOutput::ShowFeeds(int filter)
{
    // Painting is held back while the list is emptied, refilled and fitted, so the user does not
    // see the steps in between.
    lvoutput->setUpdatesEnabled(false);
    lvoutput->clear();
    for (const auto& feed : m_collector.GetFeeds()) {
        const int type = feed->GetType();
        // The filter values are the feed types themselves, apart from kShowAll. With filter 3 a
        // feed of type 1 is skipped and one of type 3 is listed; with 4 no feed is skipped.
        if (filter != kShowAll && filter != type)
            continue;
        // The tree owns the row from here on and deletes it at the next clear.
        auto* row = new QTreeWidgetItem(lvoutput);
        row->setIcon(0, FeedIcon(type == 1 ? 1 : 0));
        row->setText(1, AnsiToUnicode(feed->GetText()));
        row->setToolTip(1, row->text(1));
    }
    FitRowsToText();
    lvoutput->setUpdatesEnabled(true);
    update();
}

void TFrmBuildOutput::FitRowsToText()
{
    // The item's own margins, as the style draws them on either side.
    const int margin = 2 * (lvoutput->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvoutput) + 1);
    // The message column takes what the icon column leaves of the view.
    const QHeaderView* header = lvoutput->header();
    // With a view 540 wide and an icon column of 30, the message column is 510; a style margin of
    // 2 makes the margin 2 * (2 + 1) = 6 and leaves 504 for the text. The lower bounds here and on
    // the next line keep the width positive in a very narrow window.
    const int column = std::max(lvoutput->viewport()->width() - header->sectionSize(0), header->minimumSectionSize());
    const int width = std::max(1, column - margin);
    const QFontMetrics metrics = lvoutput->fontMetrics();
    const int iconHeight = lvoutput->iconSize().isValid() ? lvoutput->iconSize().height() : 16;
    for (int i = 0; i < lvoutput->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvoutput->topLevelItem(i);
        // The rectangle is about a million pixels high, so only its width limits the text and the
        // result is the full wrapped height.
        const QRect text = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, row->text(1));
        // The higher of text and icon decides: a text of 30 with an icon of 16 gives max(34, 18) =
        // 34.
        const QSize hint(width, std::max(text.height() + 4, iconHeight + 2));
        // A new hint makes the view lay its rows out again, so a row whose hint is unchanged is
        // left alone.
        if (row->sizeHint(1) != hint)
            row->setSizeHint(1, hint);
    }
}

void TFrmBuildOutput::FormCreate()
{
    ShowFeeds(kShowAll);
    // One error is enough to turn the answer to abort, however many warnings there are. With no
    // errors and 2 warnings the text says "warnings", the button reads Continue and the answer is
    // mrOk.
    const bool errors = m_collector.ErrorCount() != 0;
    lblmsg->setText(QStringLiteral("There were %1 preparing the ").arg(errors ? "errors" : "warnings") + kProduct
                    + QStringLiteral(" configuration to control logging slave devices."));
    ButtonClose->setText(errors ? QStringLiteral("Cancel") : QStringLiteral("Continue"));
    m_closeResult = errors ? mrAbort : mrOk;
    // The counts come from the collector, not from the rows, so filtering the list does not change
    // them.
    TBttnErrors->setText(QString::number(m_collector.ErrorCount()) + QStringLiteral(" Errors"));
    TbttnWarnings->setText(QString::number(m_collector.WarningCount()) + QStringLiteral(" Warnings"));
}

void TFrmBuildOutput::TBttnErrorsClick()
{
    // A checkable button has already toggled when clicked arrives, so this reads the new state:
    // pressed in shows errors alone, released shows everything again.
    ShowFeeds(TBttnErrors->isChecked() ? kShowErrors : kShowAll);
}

void TFrmBuildOutput::TbttnWarningsClick()
{
    ShowFeeds(TbttnWarnings->isChecked() ? kShowWarnings : kShowAll);
}

void TFrmBuildOutput::showEvent(QShowEvent* event)
{
    CenterFormOnOwner(this);
    QDialog::showEvent(event);
}

bool TFrmBuildOutput::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport already has its new width when the resize event arrives, so the rows can be
    // measured here. The event is only observed; the base class decides whether it goes on.
    if (watched == lvoutput->viewport() && event->type() == QEvent::Resize)
        FitRowsToText();
    return QDialog::eventFilter(watched, event);
}
