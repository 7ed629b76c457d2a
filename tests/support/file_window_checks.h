#pragma once

// A file window of Qt's own widgets as the program shows it: over its
// owner, on the screen, with the texts of its file list's columns whole.
#include "tests/support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace kvrtest {

inline std::string Text(const QRect& rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + " x "
           + std::to_string(rect.height());
}

// A file of the size in the folder, last written at the time.
inline bool PutFile(const QString& folder, const QString& name, qint64 size, const QDateTime& written)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return false;
    return file.setFileTime(written, QFileDevice::FileModificationTime);
}

// The file window's list of files, in detail: none for a desktop's window.
inline QTreeView* FileList(QFileDialog& dialog)
{
    for (QTreeView* view : dialog.findChildren<QTreeView*>())
        if (view->model() != nullptr && view->header()->count() >= 4)
            return view;
    return nullptr;
}

// Shows the window, waits (within a bound) for the file's row, then tells
// what is wrong: empty when it lies within the work area centred on its
// owner, and every column but the name's holds its title and texts and is
// in sight beside the names.
inline std::string FileWindowMisfits(QFileDialog& dialog, const QWidget& owner, const QString& file)
{
    dialog.show();
    QTreeView* list = FileList(dialog);
    if (list == nullptr)
        return "no file list";
    const QAbstractItemModel& model = *list->model();
    const auto row = [&] {
        for (int n = 0; n < model.rowCount(list->rootIndex()); ++n)
            if (model.index(n, 0, list->rootIndex()).data().toString() == file)
                return n;
        return -1;
    };
    if (!WaitFor([&] { return row() >= 0 && !model.index(row(), 1, list->rootIndex()).data().toString().isEmpty(); }))
        return "the file " + file.toStdString() + " is not listed";
    std::string faults;
    const QHeaderView& header = *list->header();
    // The columns are widened once their rows are in: waited for.
    WaitFor([&] {
        faults.clear();
        const QRect area = dialog.screen()->availableGeometry();
        const QRect frame = dialog.frameGeometry();
        if (!area.contains(frame))
            faults += "the window is not within the screen; ";
        const QPoint off = frame.center() - owner.frameGeometry().center();
        if (std::abs(off.x()) > 16 || std::abs(off.y()) > 16)
            faults += "the window is " + std::to_string(off.x()) + "," + std::to_string(off.y())
                      + " off its owner's centre (" + Text(frame) + " over " + Text(owner.frameGeometry()) + "); ";
        for (int column = 1; column < header.count(); ++column) {
            const std::string title = model.headerData(column, Qt::Horizontal).toString().toStdString();
            const int width = header.sectionSize(column);
            const QAbstractItemView& items = *list;
            if (items.sizeHintForColumn(column) > width || header.sectionSizeHint(column) > width)
                faults += "the column " + title + " cuts its texts (" + std::to_string(items.sizeHintForColumn(column))
                          + " > " + std::to_string(width) + "); ";
            if (header.sectionViewportPosition(column) + width > list->viewport()->width())
                faults += "the column " + title + " is out of sight; ";
        }
        return faults.empty();
    }, std::chrono::seconds(5));
    return faults;
}

} // namespace kvrtest
