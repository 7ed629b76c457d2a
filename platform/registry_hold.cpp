#include "platform/registry_hold.h"

#include <sqlite3.h>

namespace {

thread_local CRegistryHold* t_hold = nullptr;

} // namespace

CRegistryHold::CRegistryHold()
{
    if (!t_hold)
        t_hold = this;
}

CRegistryHold::~CRegistryHold()
{
    if (t_hold == this)
        t_hold = nullptr;
}

std::shared_ptr<sqlite3> CRegistryHold::Shared(const QString& file)
{
    if (!t_hold || t_hold->m_file != file)
        return nullptr;
    return t_hold->m_db;
}

bool CRegistryHold::Wants()
{
    return t_hold && !t_hold->m_db;
}

void CRegistryHold::Share(const QString& file, std::shared_ptr<sqlite3> db)
{
    if (!Wants())
        return;
    t_hold->m_file = file;
    t_hold->m_db = std::move(db);
}

bool CRegistryHold::SyncsEachChange()
{
    return !t_hold || t_hold->m_syncEach;
}

void CRegistryHold::SyncAtEnd()
{
    if (!t_hold)
        return;
    t_hold->m_syncEach = false;
    // In WAL mode NORMAL leaves commits in the -wal unsynced; the checkpoint
    // of the last close syncs the -wal and then the file.
    if (t_hold->m_db)
        sqlite3_exec(t_hold->m_db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}
