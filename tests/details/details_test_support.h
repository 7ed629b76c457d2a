#pragma once

// Pinned locale and clock, private settings and private details folders for
// the details tests.
#include "details/details_environment.h"
#include "foundation/named_directories.h"
#include "tests/platform/registry_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <string>

namespace kvrtest {

// A clock and locale the test moves: today, its short-date text and the
// measurement system.
struct PinnedDetailsEnvironment {
    QDate Today{2026, 3, 14};
    bool UsUnits = false;

    DetailsEnvironment Make()
    {
        DetailsEnvironment environment;
        environment.Today = [this] { return Today; };
        environment.ShortDate = [](const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); };
        environment.MeasuresInUsUnits = [this] { return UsUnits; };
        return environment;
    }
};

// Fresh hives, a pinned environment, and the named folders of the details
// kinds, the logged data and the shipped details files in one temporary
// folder.
class DetailsFixture : public FreshHives {
protected:
    DetailsFixture() : m_scope(Pinned.Make())
    {
        for (int row : {EventFilesDir, VenueFilesDir, VehicleFilesDir, LoggedDataFilesDir, DetailsEditorFilesDir}) {
            const QString folder = m_root.filePath(QString::number(row));
            QDir().mkpath(folder);
            SetNamedDirectory(row, folder.toStdString());
        }
    }

    std::string Folder(int row) const { return m_root.filePath(QString::number(row)).toStdString(); }
    std::string PathIn(int row, const QString& name) const
    {
        return QDir(m_root.filePath(QString::number(row))).filePath(name).toStdString();
    }
    QString Root() const { return m_root.path(); }

    PinnedDetailsEnvironment Pinned;

private:
    QTemporaryDir m_root;
    ScopedDetailsEnvironment m_scope;
};

} // namespace kvrtest
