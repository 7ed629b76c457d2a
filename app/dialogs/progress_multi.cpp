#include "app/dialogs/progress_multi.h"

#include "foundation/form_placement.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kClientWidth = 338;
constexpr int kClientHeight = 155;
constexpr int kRowHeight = 17;
constexpr int kProgressColumn = 1;
constexpr int kRowRole = Qt::UserRole + 1;

void FrameRect(QPainter& canvas, const QRect& rect, const QColor& colour)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    canvas.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    canvas.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    canvas.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    canvas.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

// Hands the drawing of the progress column to the window's handler.
class CProgressColumnDelegate : public QStyledItemDelegate {
public:
    CProgressColumnDelegate(TFormProgressMulti* window, QTreeWidget* list)
        : QStyledItemDelegate(list)
        , m_window(window)
        , m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        bool defaultDraw = true;
        if (QTreeWidgetItem* item = m_list->itemFromIndex(index.siblingAtColumn(0))) {
            painter->save();
            m_window->ListView1CustomDrawSubItem(item, index.column(), *painter, defaultDraw);
            painter->restore();
        }
        if (defaultDraw)
            QStyledItemDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kRowHeight);
        return size;
    }

private:
    TFormProgressMulti* m_window;
    QTreeWidget* m_list;
};

} // namespace

void DrawProgressCell(QPainter& canvas, const QRect& cell, int position, int maximum, const QColor& windowColour)
{
    QRect rect = cell;
    FrameRect(canvas, rect, windowColour);
    rect.adjust(1, 1, -1, -1);
    FrameRect(canvas, rect, Qt::black);
    rect.adjust(1, 1, -1, -1);
    if (rect.width() <= 0 || rect.height() <= 0 || maximum == 0)
        return;
    int filled = static_cast<int>(rect.width() * (static_cast<double>(position) / maximum));
    // A position past the maximum still stays inside its own cell.
    filled = std::min(filled, rect.width());
    if (filled > 0)
        canvas.fillRect(QRect(rect.left(), rect.top(), filled, rect.height()), QColor(Qt::blue));
    if (filled < rect.width()) {
        const int from = std::max(filled, 0);
        canvas.fillRect(QRect(rect.left() + from, rect.top(), rect.width() - from, rect.height()), windowColour);
    }
}

// ---------------------------------------------------------------------------

TFormProgressMulti::CProgress::CProgress(TFormProgressMulti* window, QTreeWidgetItem* item, const std::string& name)
    : m_window(window)
    , m_item(item)
{
    m_item->setText(0, AnsiToUnicode(name));
    m_item->setData(0, kRowRole, QVariant::fromValue(static_cast<void*>(this)));
}

void TFormProgressMulti::CProgress::BeginUpdate()
{
    m_suspended = true;
}

void TFormProgressMulti::CProgress::EndUpdate()
{
    m_suspended = false;
    m_window->RedrawItem(m_item);
    QCoreApplication::processEvents();
}

void TFormProgressMulti::CProgress::SetTitle(const std::string&) {}

std::string TFormProgressMulti::CProgress::GetTitle()
{
    return {};
}

void TFormProgressMulti::CProgress::SetOperation(const std::string& text)
{
    m_window->SetOperation(text);
    Refresh();
}

void TFormProgressMulti::CProgress::SetDetail(const std::string& text)
{
    m_window->LabelOperationLbl->setText(AnsiToUnicode(text));
    Refresh();
}

void TFormProgressMulti::CProgress::EnableCancel(bool) {}

void TFormProgressMulti::CProgress::SetCancelCaption(const std::string&) {}

bool TFormProgressMulti::CProgress::IsCancelled()
{
    return false;
}

void TFormProgressMulti::CProgress::SetCancelled(bool) {}

void TFormProgressMulti::CProgress::Reset()
{
    m_stageStart = 0;
    m_stageEnd = 100;
    m_stageSteps = 1;
    SetPosition(0);
}

void TFormProgressMulti::CProgress::Finish()
{
    m_stageStart = 0;
    m_stageEnd = 100;
    m_stageSteps = 1;
    SetPosition(m_maximum);
}

void TFormProgressMulti::CProgress::SetPercent(int value)
{
    m_stageStart = 0;
    m_stageEnd = 100;
    m_stageSteps = 1;
    SetPosition(value);
}

int TFormProgressMulti::CProgress::GetPosition()
{
    return m_position;
}

void TFormProgressMulti::CProgress::BeginStage(int end, int steps)
{
    m_stageStart = m_position;
    m_stageEnd = end;
    m_stageSteps = steps;
}

void TFormProgressMulti::CProgress::StageStep(int step)
{
    SetPosition(m_stageStart + MulDiv(step, m_stageEnd - m_stageStart, m_stageSteps));
}

void TFormProgressMulti::CProgress::SetPosition(int value)
{
    if (value == m_position)
        return;
    m_position = value;
    Refresh();
}

void TFormProgressMulti::CProgress::Refresh()
{
    if (!m_suspended)
        EndUpdate();
}

// ---------------------------------------------------------------------------

TFormProgressMulti::TFormProgressMulti(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormProgressMulti"));
    setWindowTitle(QStringLiteral("Configuring Logging Devices..."));
    QFont designFont = font();
    designFont.setPixelSize(11);
    setFont(designFont);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("Task"), QStringLiteral("Progress")});
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::NoSelection);
    ListView1->setFocusPolicy(Qt::NoFocus);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView1->header()->setSectionResizeMode(kProgressColumn, QHeaderView::Fixed);
    ListView1->header()->resizeSection(kProgressColumn, 100);
    ListView1->setItemDelegate(new CProgressColumnDelegate(this, ListView1));

    LabelOperationLbl = new QLabel(QStringLiteral("Operation :"), this);
    LabelOperationLbl->setObjectName(QStringLiteral("LabelOperationLbl"));
    LabelOperation = new QLabel(QStringLiteral("Initialising"), this);
    LabelOperation->setObjectName(QStringLiteral("LabelOperation"));

    setFixedSize(kClientWidth, kClientHeight);
    ApplyAnchors();
    SetDoubleBufferedAll(this);
}

TFormProgressMulti::~TFormProgressMulti()
{
    m_rows.clear();
}

IProgress* TFormProgressMulti::AddStage(const std::string& stageName)
{
    auto* item = new QTreeWidgetItem(ListView1);
    m_rows.push_back(std::make_unique<CProgress>(this, item, stageName));
    const int shown = std::clamp(static_cast<int>(m_rows.size()), 1, 20);
    setFixedSize(width(), shown * kRowHeight + 66);
    ApplyAnchors();
    return m_rows.back().get();
}

void TFormProgressMulti::SetOperation(const std::string& text)
{
    LabelOperation->setText(AnsiToUnicode(text));
    repaint();
}

void TFormProgressMulti::ListView1CustomDrawSubItem(QTreeWidgetItem* item, int subItem, QPainter& canvas,
                                                    bool& defaultDraw)
{
    if (subItem != kProgressColumn || !item)
        return;
    auto* row = static_cast<CProgress*>(item->data(0, kRowRole).value<void*>());
    if (!row)
        return;
    if (subItem >= ListView1->columnCount())
        return;
    QRect cell = ListView1->visualItemRect(item);
    int left = cell.left();
    for (int column = 0; column < subItem; ++column)
        left += ListView1->columnWidth(column);
    cell.setLeft(left);
    cell.setWidth(ListView1->columnWidth(subItem));
    DrawProgressCell(canvas, cell, row->GetPosition(), row->GetMaximum(),
                     ListView1->palette().color(QPalette::Base));
    defaultDraw = false;
}

void TFormProgressMulti::FormShow()
{
    CenterFormOnOwner(this);
}

void TFormProgressMulti::FormCloseQuery(bool& canClose)
{
    // Only the owner ends the window, when its operation is over.
    canClose = false;
}

void TFormProgressMulti::RedrawItem(QTreeWidgetItem* item)
{
    ListView1->viewport()->update(ListView1->visualItemRect(item));
}

void TFormProgressMulti::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormProgressMulti::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TFormProgressMulti::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplyAnchors();
}

void TFormProgressMulti::ApplyAnchors()
{
    // Anchored as designed: the list follows every edge, the labels the bottom left.
    ListView1->setGeometry(8, 8, width() - (kClientWidth - 321), height() - (kClientHeight - 101));
    LabelOperationLbl->setGeometry(8, height() - (kClientHeight - 117), width() - 16, 13);
    LabelOperation->setGeometry(8, height() - (kClientHeight - 134), width() - 16, 13);
}
