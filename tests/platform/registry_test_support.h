#pragma once

// Fresh settings hives and raw files for the settings-store tests.
#include "platform/registry.h"
#include "platform/registry_hold.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>

namespace kvrtest {

// Fresh hives in a temporary folder, used by every accessor built while the
// fixture lives.
class FreshHives : public ::testing::Test {
protected:
    FreshHives()
        : m_paths{m_dir.filePath("user/registry.db"), m_dir.filePath("machine/registry.db")},
          m_scope(m_paths)
    {
    }

    // A close left to its own thread is done before the folder goes.
    ~FreshHives() override { CRegistryHold::WaitForCloses(); }

    const RegistryHivePaths& Paths() const { return m_paths; }

private:
    QTemporaryDir m_dir;
    RegistryHivePaths m_paths;
    CScopedRegistryHives m_scope;
};

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs statements on a database file of its own, outside the settings store.
inline void RunSql(const QString& path, const char* sql)
{
    QDir().mkpath(QFileInfo(path).path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// PRAGMA integrity_check's answer, or SQLite's error.
inline QString IntegrityOf(const QString& file)
{
    sqlite3* db = nullptr;
    QString answer;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
            while (sqlite3_step(check) == SQLITE_ROW)
                answer += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        }
        sqlite3_finalize(check);
    }
    if (answer.isEmpty())
        answer = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return answer;
}

// The bytes of a file; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Until nothing has changed the file for long enough that what is read of
// it may be kept; false when that has not come within a few seconds.
bool WaitUntilQuiet(const QString& file);

// While alive, the calling thread obeys file permissions even when the tests
// run as root, so read-only and unreadable files are what they say.
class WithoutFileOverride {
public:
    WithoutFileOverride();
    ~WithoutFileOverride();
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    std::uint32_t m_effective[2] = {0, 0};
    bool m_changed = false;
};

} // namespace kvrtest
