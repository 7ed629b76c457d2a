#include "app/dialogs/file_dialog_fit.h"

#include "app/dialogs/window_fit.h"

#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// The name column keeps the width the window gives it: names are cut at
// their ends, as every file window cuts them.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

const char* const kFitName = "FileColumnsFit";

QTreeView* DetailView(QFileDialog& dialog)
{
    for (QTreeView* view : dialog.findChildren<QTreeView*>())
        if (view->model() != nullptr && view->header()->count() > kDateColumn)
            return view;
    return nullptr;
}

// The widest of the texts a column shows, as the file list writes them
// (sizes and times in the user's locale), for the room the column needs
// before its rows come.
int SampleWidth(const QTreeView& view, int column)
{
    const QLocale locale = QLocale::system();
    QStringList texts;
    if (column == kSizeColumn) {
        for (const qint64 bytes : {qint64(1023), qint64(1023) * 1024 + 1000, qint64(1023) * 1024 * 1024 + 1000000,
                                   qint64(1023) * 1024 * 1024 * 1024 + 1000000000})
            texts << locale.formattedDataSize(bytes);
    } else if (column == kDateColumn) {
        for (int month = 1; month <= 12; ++month)
            texts << locale.toString(QDateTime(QDate(2000, month, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    }
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, view.fontMetrics().horizontalAdvance(text));
    if (widest == 0)
        return 0;
    // The room the style leaves on each side of an item's text, and a little more.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return widest + 2 * margin + 4;
}

// Widens each column but the name's to its title and the texts of its rows
// (as many as the view measures); never narrows one a user widened.
void WidenColumns(QTreeView& view, bool samples)
{
    QHeaderView* header = view.header();
    for (int column = 0; column < header->count(); ++column) {
        if (column == kNameColumn || header->isSectionHidden(column))
            continue;
        const QAbstractItemView& items = view;
        int needs = std::max(items.sizeHintForColumn(column), header->sectionSizeHint(column));
        if (samples)
            needs = std::max(needs, SampleWidth(view, column));
        if (needs > header->sectionSize(column))
            header->resizeSection(column, needs);
    }
}

// How much wider the list must be to show every column; none while the
// window shows its files as icons instead.
int MissingWidth(const QTreeView& view)
{
    if (!view.isVisibleTo(view.window()))
        return 0;
    const QHeaderView* header = view.header();
    int columns = 0;
    for (int column = 0; column < header->count(); ++column)
        if (!header->isSectionHidden(column))
            columns += header->sectionSize(column);
    const QScrollBar* bar = view.verticalScrollBar();
    return columns + (bar->isVisible() ? 0 : bar->sizeHint().width()) - view.viewport()->width();
}

// Keeps the columns whole as rows come: the window's rows come and go as
// folders are read and chosen. While it shows the folder it opened in, the
// window widens for them too, about its centre.
class CFileColumnsFit : public QObject {
public:
    CFileColumnsFit(QFileDialog& dialog, QTreeView& view) : QObject(&dialog), m_dialog(dialog), m_view(view)
    {
        setObjectName(QLatin1String(kFitName));
        m_later.setSingleShot(true);
        m_later.setInterval(0);
        connect(&m_later, &QTimer::timeout, this, &CFileColumnsFit::Fit);
        const QAbstractItemModel* model = view.model();
        const auto later = [this] { m_later.start(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::dataChanged, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(&dialog, &QFileDialog::directoryEntered, this, [this] { m_opening = false; });
    }

    void Opened() { m_opening = true; }

private:
    void Fit()
    {
        WidenColumns(m_view, false);
        const int extra = MissingWidth(m_view);
        if (!m_opening || extra <= 0 || !m_dialog.isVisible())
            return;
        QRect wider = m_dialog.geometry();
        wider.adjust(-extra / 2, 0, extra - extra / 2, 0);
        m_dialog.setGeometry(wider);
        FitWindowToScreen(&m_dialog);
    }

    QFileDialog& m_dialog;
    QTreeView& m_view;
    QTimer m_later;
    bool m_opening = true;
};

} // namespace

void FitFileDialogColumns(QFileDialog& dialog)
{
    QTreeView* view = DetailView(dialog);
    if (view == nullptr)
        return;
    WidenColumns(*view, true);
    // Wide enough for every column beside the list of places, where the
    // window is not as wide already.
    if (const int extra = MissingWidth(*view); extra > 0)
        dialog.resize(dialog.width() + extra, dialog.height());
    // Told by its name: it has no meta-object of its own.
    QObject* made = dialog.findChild<QObject*>(QLatin1String(kFitName), Qt::FindDirectChildrenOnly);
    auto* fit = made != nullptr ? static_cast<CFileColumnsFit*>(made) : new CFileColumnsFit(dialog, *view);
    fit->Opened();
}
