#pragma once

#include <QString>

#include <memory>

struct sqlite3;

// While alive, the accessors of the user's settings that this thread opens
// for writing share one connection to the file: a run of writes close
// together (the marks around a Send) opens the file, makes its side files
// and writes them back into it once, instead of once per accessor. Each
// change through the shared connection is on the disk when its write
// returns, as when its accessor closed the file (a mark that a Send has
// begun must be there before the Send begins), until SyncAtEnd.
// Holds nest; the outermost one shares. Other threads open their own.
class CRegistryHold {
public:
    CRegistryHold();
    ~CRegistryHold();
    CRegistryHold(const CRegistryHold&) = delete;
    CRegistryHold& operator=(const CRegistryHold&) = delete;

    // For the hive: the connection this thread's hold shares for the file.
    static std::shared_ptr<sqlite3> Shared(const QString& file);
    // For the hive: whether this thread's hold would share a connection,
    // having none yet; then Share hands it one.
    static bool Wants();
    static void Share(const QString& file, std::shared_ptr<sqlite3> db);
    // For the hive: whether a change through the shared connection is synced
    // as it is made.
    static bool SyncsEachChange();

    // What this thread's hold writes from now on is on the disk when the hold
    // ends rather than when each write returns: a run of writes with nothing
    // between them that needs them there (the CRC sent and the finished mark)
    // costs the one sync of the end. Order stays: a later change is never on
    // the disk without an earlier one.
    void SyncAtEnd();

    // The file's close at the hold's end, which writes its commits back into
    // it and syncs them, is left to a thread of its own: when the hold ends
    // every change is committed and seen by every reader, and it is on the
    // disk soon after. For a hold whose end a caller waits on (a Send's).
    void CloseAfterEnd();
    // Returns once every close left by a hold's end is done; the process
    // waits for them as it exits.
    static void WaitForCloses();

private:
    QString m_file;
    std::shared_ptr<sqlite3> m_db;
    bool m_syncEach = true;
    bool m_closeAfter = false;
};
