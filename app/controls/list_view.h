#pragma once

#include <QIcon>
#include <QList>
#include <QTreeWidget>

class QTreeView;

// Keeps every column of the view at least as wide as its header needs for
// its text and sort mark, however the width is set (by code, a stored width
// or the user's drag) and when the texts or the font change.
void KeepColumnsWideAsHeaders(QTreeView& view);

// Lets the view's last column take the room left, and widens a column whose
// texts are cut while that room allows, as the rows change and the view
// grows. A column is never narrowed: widths set by code or by the user stand.
void FitColumnsToContents(QTreeView& view);

// Report-style list of items: each row is an item whose caption is column 0
// and whose sub-item texts fill the columns after it, with a data pointer per
// item and small images taken by index from an image list its window keeps.
// Its columns never cut their header texts, and it asks its layout for room
// to show every header whole.
class TListView : public QTreeWidget {
    Q_OBJECT
public:
    // Roles of an item's cells: the data pointer (column 0) and the image index.
    static constexpr int DataRole = Qt::UserRole;
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    // Indent of a row's caption, in small-image widths.
    static constexpr int IndentRole = Qt::UserRole + 2;

    explicit TListView(QWidget* parent = nullptr);

    // The small images (not owned); null for none.
    void SetSmallImages(const QList<QIcon>* images) { m_smallImages = images; }
    const QList<QIcon>* SmallImages() const { return m_smallImages; }

    // Number of sub-items of a row: its cells after the caption.
    static int SubItemCount(const QTreeWidgetItem& item);

    QSize minimumSizeHint() const override;

private:
    const QList<QIcon>* m_smallImages = nullptr;
};
