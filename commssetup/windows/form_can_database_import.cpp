#include "commssetup/windows/form_can_database_import.h"

#include "app/channels/dialog_buttons.h"
#include "app/dialogs/window_fit.h"
#include "commssetup/windows/can_database_choice_model.h"
#include "commssetup/windows/field_exit.h"
#include "foundation/form_placement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kUnfoldedSignals = 200;
// What a reason or warning column keeps at least when the two share the room.
constexpr int kLeastTextColumn = 160;

bool Wraps(int column)
{
    return column == CanDatabaseChoiceModel::ColumnReason || column == CanDatabaseChoiceModel::ColumnWarning;
}

// The room the style leaves for an item's text on each side.
int TextMargin(const QWidget* view)
{
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// The height of the text laid out in lines of the width, as the style lays it out.
int WrappedHeight(const QString& text, const QFont& font, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

// Reasons and warnings as high as they are in their column's width; the
// style draws them wrapped (the view wraps). The widths are told as the
// columns take them: asking the header would lay it out again, row by row.
class CWrappingDelegate : public QStyledItemDelegate {
public:
    explicit CWrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), m_margin(TextMargin(view)) {}

    void SetWidth(int column, int width)
    {
        if (column == CanDatabaseChoiceModel::ColumnReason)
            m_reason = width;
        else if (column == CanDatabaseChoiceModel::ColumnWarning)
            m_warning = width;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!Wraps(index.column()))
            return size;
        const int column = index.column() == CanDatabaseChoiceModel::ColumnReason ? m_reason : m_warning;
        // A text that fits its column takes one line.
        if (column <= 0 || size.width() <= column)
            return size;
        const QString text = index.data().toString();
        const int width = column - 2 * m_margin;
        if (text.isEmpty() || width <= 0)
            return size;
        const int single = WrappedHeight(text, option.font, QWIDGETSIZE_MAX);
        size.setHeight(std::max(size.height(), size.height() - single + WrappedHeight(text, option.font, width)));
        return size;
    }

private:
    int m_margin;
    // None yet: the texts' own widths.
    int m_reason = 0;
    int m_warning = 0;
};

// The width of the column's texts, of the rows laid out, and of its title.
int ColumnNeeds(const QTreeView* view, int column)
{
    const QAbstractItemView* items = view;
    return std::max(items->sizeHintForColumn(column), view->header()->sectionSizeHint(column));
}

} // namespace

TFormCanDatabaseImport::TFormCanDatabaseImport(QWidget* owner, const DbcDatabase& database, const CanChannelPool& pool,
                                               CanDatabaseJudgement judgement, const QString& fileName)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TFormCanDatabaseImport"));
    setWindowTitle(QStringLiteral("Import CAN Database"));
    LabelFile = new QLabel(fileName, this);
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    m_model = new CanDatabaseChoiceModel(database, pool, std::move(judgement), this);
    TreeSignals = new QTreeView(this);
    TreeSignals->setObjectName(QStringLiteral("TreeSignals"));
    // The reasons and warnings wrap, each row as high as its texts in their
    // columns' widths (the view works out the heights of the rows in sight).
    TreeSignals->setUniformRowHeights(false);
    TreeSignals->setWordWrap(true);
    auto* delegate = new CWrappingDelegate(TreeSignals);
    TreeSignals->setItemDelegate(delegate);
    TreeSignals->setModel(m_model);
    // A database of a few screens is shown unfolded, every signal and reason in sight.
    if (m_model->SignalCount() <= kUnfoldedSignals)
        TreeSignals->expandAll();
    // Every other column is as wide as its texts.
    QHeaderView* header = TreeSignals->header();
    header->setStretchLastSection(false);
    for (int column = 0; column < CanDatabaseChoiceModel::ColumnCount; ++column)
        header->setSectionResizeMode(column, Wraps(column) ? QHeaderView::Interactive : QHeaderView::ResizeToContents);
    // A row's height follows its columns' widths: laid out again once they are set.
    connect(header, &QHeaderView::sectionResized, TreeSignals, [this, delegate](int column, int, int width) {
        if (!Wraps(column))
            return;
        delegate->SetWidth(column, width);
        if (!m_fitting)
            TreeSignals->doItemsLayout();
    });
    TreeSignals->viewport()->installEventFilter(this);
    // Rows shown or hidden may have longer texts, or no longer.
    for (const auto shownRows : {&QTreeView::expanded, &QTreeView::collapsed})
        connect(TreeSignals, shownRows, this, [this] {
            m_needs = {-1, -1};
            FitColumns();
        });
    TreeSignals->setMinimumSize(560, 360);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    MarkCancelButton(ButtonCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelFile);
    layout->addWidget(TreeSignals);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CanDatabaseChoice TFormCanDatabaseImport::Chosen() const { return m_model->Chosen(); }

void TFormCanDatabaseImport::Tick(int message, int signal, bool ticked)
{
    if (message >= 0)
        m_model->Tick(static_cast<std::size_t>(message), signal, ticked);
}

std::pair<int, int> TFormCanDatabaseImport::TextNeeds()
{
    if (m_needs.first < 0)
        m_needs = {ColumnNeeds(TreeSignals, CanDatabaseChoiceModel::ColumnReason),
                   ColumnNeeds(TreeSignals, CanDatabaseChoiceModel::ColumnWarning)};
    return m_needs;
}

void TFormCanDatabaseImport::FitColumns()
{
    QHeaderView* header = TreeSignals->header();
    // The other columns are as wide as their texts already.
    int used = 0;
    for (int column = 0; column < CanDatabaseChoiceModel::ColumnCount; ++column)
        if (!Wraps(column))
            used += header->sectionSize(column);
    const int room = std::max(0, TreeSignals->viewport()->width() - used);
    const auto [reason, warning] = TextNeeds();
    int reasonWidth = reason;
    const bool wrapped = m_wrapped;
    m_wrapped = reason + warning > room;
    if (m_wrapped) {
        // Shared as they need it, each keeping some room.
        const int least = std::min(kLeastTextColumn, room / 2);
        reasonWidth = std::clamp(static_cast<int>(static_cast<long long>(room) * reason / (reason + warning)), least,
                                 std::max(least, room - least));
    }
    const int warningWidth = std::max(warning > 0 ? 1 : 0, room - reasonWidth);
    if (header->sectionSize(CanDatabaseChoiceModel::ColumnReason) == reasonWidth
        && header->sectionSize(CanDatabaseChoiceModel::ColumnWarning) == warningWidth)
        return;
    m_fitting = true;
    header->resizeSection(CanDatabaseChoiceModel::ColumnReason, reasonWidth);
    header->resizeSection(CanDatabaseChoiceModel::ColumnWarning, warningWidth);
    m_fitting = false;
    // The rows' heights change only where a text wraps, now or before.
    if (wrapped || m_wrapped)
        TreeSignals->doItemsLayout();
}

bool TFormCanDatabaseImport::eventFilter(QObject* watched, QEvent* event)
{
    // The window is sized as it is shown and the columns fitted once it is:
    // the sizes it passes on the way are not (each fit lays out the rows).
    if (watched == TreeSignals->viewport() && event->type() == QEvent::Resize && m_sized)
        FitColumns();
    return QDialog::eventFilter(watched, event);
}

void TFormCanDatabaseImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // As wide as the columns' texts, within the work area with the frame a window gets.
    const QRect area = screen()->availableGeometry();
    const QMargins frame = AssumedFrameMargins();
    int columns = 0;
    for (int column = 0; column < CanDatabaseChoiceModel::ColumnCount; ++column)
        if (!Wraps(column))
            columns += TreeSignals->header()->sectionSize(column);
    columns += TextNeeds().first + TextNeeds().second;
    const int around =
        width() - TreeSignals->viewport()->width() + TreeSignals->verticalScrollBar()->sizeHint().width();
    const int most = area.width() - frame.left() - frame.right();
    resize(std::clamp(columns + around, std::min(width(), most), most),
           std::min(height(), area.height() - frame.top() - frame.bottom()));
    m_sized = true;
    FitColumns();
    CenterFormOnOwner(this);
}
