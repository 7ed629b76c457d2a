#include "platform/registry_hive.h"

#include "platform/registry_hold.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Long enough for another copy's write to finish, short enough that a wedged
// copy turns into an error instead of a hang.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kBusyRetryMs = 5;
constexpr int kSchemaVersion = 1;

QString Fold(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

QString FoldedPath(const QStringList& key, qsizetype count)
{
    QString path;
    for (qsizetype i = 0; i < count; ++i) {
        if (i)
            path += QLatin1Char('\\');
        path += Fold(key[i]);
    }
    return path;
}

QString FoldedPath(const QStringList& key)
{
    return FoldedPath(key, key.size());
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_stmt != nullptr; }

    void Bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, std::int64_t number) { sqlite3_bind_int64(m_stmt, index, number); }
    void BindBlob(int index, const QByteArray& bytes)
    {
        // A zero-length blob must still be a blob, not NULL.
        sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? "" : bytes.constData(), int(bytes.size()),
                          SQLITE_TRANSIENT);
    }

    // SQLITE_ROW, SQLITE_DONE or an error; a statement that failed to prepare gives SQLITE_ERROR.
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }

    int Type(int column) { return sqlite3_column_type(m_stmt, column); }
    std::int64_t Number(int column) { return sqlite3_column_int64(m_stmt, column); }
    QString Text(int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray Bytes(int column)
    {
        const void* blob = sqlite3_column_blob(m_stmt, column);
        return QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// BEGIN IMMEDIATE takes the write lock up front, so a read-then-write inside
// never fails half way because another copy wrote in between.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db)
    {
        m_begun = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction()
    {
        if (m_begun && !m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Begun() const { return m_begun; }
    bool Commit()
    {
        if (!m_begun)
            return false;
        m_done = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        return m_done;
    }

private:
    sqlite3* m_db;
    bool m_begun = false;
    bool m_done = false;
};

const char* const kUpsertValue =
    "INSERT INTO reg_values(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data";

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " path TEXT PRIMARY KEY,"       // folded names from the root, "\" between
    " parent TEXT NOT NULL,"        // folded path of the parent, "" at the top
    " name TEXT NOT NULL"           // the key's own name as first spelled
    ") WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS keys_parent ON keys(parent);"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " key TEXT NOT NULL,"           // folded path of the holding key
    " fold TEXT NOT NULL,"          // folded value name
    " name TEXT NOT NULL,"          // value name as first spelled
    " type INTEGER NOT NULL,"
    " data,"
    " UNIQUE(key, fold));";

// The statements the hive runs on its tables prepare only on a file that
// has them in the shape it needs.
bool SchemaFits(sqlite3* db)
{
    for (const char* sql : {"SELECT path, parent, name FROM keys",
                            "SELECT key, fold, name, type, data FROM reg_values",
                            kUpsertValue}) {
        if (!Statement(db, sql).Ok())
            return false;
    }
    return true;
}

// Tables, indexes or anything else already in the file.
bool HoldsObjects(sqlite3* db, bool* holds)
{
    Statement query(db, "SELECT count(*) FROM sqlite_schema");
    if (query.Step() != SQLITE_ROW)
        return false;
    *holds = query.Number(0) != 0;
    return true;
}

QString ErrorText(sqlite3* db)
{
    QString text = QString::fromUtf8(sqlite3_errmsg(db));
    if (const int error = sqlite3_system_errno(db))
        text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return text;
}

struct Opened {
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    QString error;
};

void Close(Opened& opened)
{
    opened.error = ErrorText(opened.db);
    sqlite3_close(opened.db);
    opened.db = nullptr;
}

// Reading a page is the first thing that needs the file's journal, so this
// is where a WAL file that cannot be read turns up.
int Probe(sqlite3* db)
{
    Statement probe(db, "PRAGMA schema_version");
    const int rc = probe.Step();
    return rc == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
}

Opened OpenWith(const QByteArray& name, int flags)
{
    Opened opened;
    opened.rc = sqlite3_open_v2(name.constData(), &opened.db, flags, nullptr);
    if (opened.rc == SQLITE_OK) {
        // Closing would otherwise copy a -wal file into the main file and
        // delete it, changing a file that may be about to be kept aside.
        sqlite3_db_config(opened.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(opened.db, kBusyTimeoutMs);
        opened.rc = Probe(opened.db);
    } else {
        opened.rc = sqlite3_extended_errcode(opened.db);
    }
    if (opened.rc != SQLITE_OK)
        Close(opened);
    return opened;
}

// Opens an existing file for reading. A database in WAL mode is read
// through its -shm side file, which a reader cannot make in a folder it may
// not write, and which a file read as it stands must not get: then, as long
// as there is no -wal file whose changes that would miss, the file is opened
// immutable, which reads it whatever its journal mode.
Opened OpenForReading(const QString& file, bool asItStands)
{
    const bool walBeside = QFileInfo::exists(file + QStringLiteral("-wal"));
    Opened opened;
    if (!asItStands || walBeside) {
        opened = OpenWith(QFile::encodeName(file), SQLITE_OPEN_READONLY);
        const int primary = opened.rc & 0xff;
        if (opened.db || walBeside || (primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY))
            return opened;
    }
    const QByteArray uri = QByteArrayLiteral("file:")
                           + QFile::encodeName(QFileInfo(file).absoluteFilePath()).toPercentEncoding("/")
                           + QByteArrayLiteral("?immutable=1");
    return OpenWith(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

HiveFileState StateOf(int rc)
{
    // A file cut short ends before the pages it counts.
    if (rc == SQLITE_IOERR_SHORT_READ)
        return HiveFileState::Damaged;
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return HiveFileState::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return HiveFileState::Busy;
    default:
        return HiveFileState::Unreadable;
    }
}

// The file's own check, then whether it holds a hive or nothing at all.
HiveFileCheck CheckContents(sqlite3* db, HiveFileState sound)
{
    {
        Statement quick(db, "PRAGMA quick_check");
        const int rc = quick.Step();
        if (rc != SQLITE_ROW)
            return {StateOf(sqlite3_extended_errcode(db)), ErrorText(db)};
        if (quick.Text(0) != QLatin1String("ok"))
            return {HiveFileState::Damaged, quick.Text(0)};
    }
    bool holdsObjects = false;
    if (!HoldsObjects(db, &holdsObjects))
        return {StateOf(sqlite3_extended_errcode(db)), ErrorText(db)};
    if (holdsObjects && !SchemaFits(db))
        return {HiveFileState::Foreign, QString()};
    return {sound, QString()};
}

} // namespace

CRegistryHive::CRegistryHive(const QString& file, bool writable, bool userHive)
    : m_file(file), m_writable(writable), m_userHive(userHive)
{
}

CRegistryHive::~CRegistryHive()
{
    if (!m_db)
        return;
    if (m_shared) {
        // The hold's reads are never kept: its file has a -wal beside it.
        m_shared.reset();
        return;
    }
    sqlite3_close(m_db);
    // Closed first: a close that leaves the file as it was opened shows that
    // nothing changed it while these reads were made.
    if (m_openedAs && (!m_reads.keys.isEmpty() || !m_reads.values.isEmpty()))
        CRegistryReadMemo::Instance().Keep(m_file, *m_openedAs, m_reads);
}

bool CRegistryHive::Exec(const char* sql)
{
    // Switching the journal mode takes the file's exclusive lock and does not
    // wait for it through the busy handler, so another copy opening the hive
    // at the same moment makes it fail: try again within the busy time-out.
    for (int waited = 0;; waited += kBusyRetryMs) {
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return true;
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= kBusyTimeoutMs)
            return false;
        sqlite3_sleep(kBusyRetryMs);
    }
}

bool CRegistryHive::Ready()
{
    if (m_db)
        return true;
    if (m_file.isEmpty())
        return false;
    // A missing file is made when written. A folder or a pipe must never
    // reach SQLite, which would fail on the one and wait for ever on the other.
    const QFileInfo info(m_file);
    if (info.exists() && !info.isFile())
        return false;
    if (m_writable) {
        if (Memoised())
            m_openedAs = CRegistryReadMemo::Quiet(m_file);
        return OpenForWriting();
    }
    if (!info.exists())
        return false;
    m_db = OpenForReading(m_file, m_userHive).db;
    // A database without the hive's tables reads as no hive at all.
    bool holdsObjects = false;
    if (m_db && !(HoldsObjects(m_db, &holdsObjects) && holdsObjects && SchemaFits(m_db))) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    return m_db != nullptr;
}

bool CRegistryHive::OpenForWriting()
{
    if (m_userHive) {
        m_shared = CRegistryHold::Shared(m_file);
        if (m_shared) {
            m_db = m_shared.get();
            m_openedAs.reset();
            return true;
        }
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    const bool existed = QFileInfo::exists(m_file);
    const QByteArray nativePath = QFile::encodeName(m_file);
    if (sqlite3_open_v2(nativePath.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Settings are the user's own business. SQLite makes the file as it
    // opens it, and gives the side files it makes later the permissions the
    // main file has then.
    if (!existed && m_userHive)
        ::chmod(nativePath.constData(), 0600);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

    int version = 0;
    bool ok = false;
    {
        Statement query(m_db, "PRAGMA user_version");
        ok = query.Step() == SQLITE_ROW;
        if (ok)
            version = int(query.Number(0));
    }
    // Nothing is written to a file that is neither a hive nor empty.
    bool holdsObjects = false;
    if (ok && version < kSchemaVersion)
        ok = HoldsObjects(m_db, &holdsObjects) && (!holdsObjects || SchemaFits(m_db));
    // The user's hive is written by several copies at once: WAL lets readers
    // go on while one writes. The machine hive is read by users who cannot
    // create WAL side files beside it, so it keeps a rollback journal.
    // Either way a commit is all or nothing; NORMAL sync in WAL mode can
    // only lose the newest commits on a power cut, never corrupt the file.
    ok = ok
         && (m_userHive ? Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=NORMAL")
                        : Exec("PRAGMA journal_mode=DELETE") && Exec("PRAGMA synchronous=FULL"));
    if (ok && version < kSchemaVersion) {
        Transaction transaction(m_db);
        ok = transaction.Begun() && Exec(kSchema) && Exec("PRAGMA user_version=1") && transaction.Commit();
    }
    if (!ok) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Closing the file writes its commits back and syncs them. A shared
    // connection closes when its hold ends, so it syncs each commit as it
    // is made (a mark of what follows is on the disk before that begins)
    // unless the hold leaves that to its end.
    const bool shares = m_userHive && CRegistryHold::Wants()
                        && (!CRegistryHold::SyncsEachChange() || Exec("PRAGMA synchronous=FULL"));
    if (shares) {
        m_shared = std::shared_ptr<sqlite3>(m_db, sqlite3_close);
        m_openedAs.reset();
        CRegistryHold::Share(m_file, m_shared);
    }
    return true;
}

HiveFileCheck CRegistryHive::Inspect(const QString& file, bool userHive)
{
    const QFileInfo info(file);
    if (!info.exists())
        return {HiveFileState::Missing, QString()};
    if (!info.isFile())
        return {HiveFileState::NotAFile, QString()};
    // With the rights an open would have, not those of the real user.
    const QByteArray nativePath = QFile::encodeName(file);
    if (::faccessat(AT_FDCWD, nativePath.constData(), R_OK, AT_EACCESS) != 0)
        return {HiveFileState::Unreadable, QString::fromLocal8Bit(std::strerror(errno))};
    bool readOnly = !userHive || ::faccessat(AT_FDCWD, nativePath.constData(), W_OK, AT_EACCESS) != 0;

    // The user's file is opened as its writer opens it, without creating it;
    // in a folder that cannot take its side files it can still be read.
    Opened opened = readOnly ? OpenForReading(file, userHive) : OpenWith(nativePath, SQLITE_OPEN_READWRITE);
    const int primary = opened.rc & 0xff;
    if (!opened.db && !readOnly && (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY)) {
        readOnly = true;
        opened = OpenForReading(file, true);
    }
    if (!opened.db)
        return {StateOf(opened.rc), opened.error};
    const HiveFileCheck check =
        CheckContents(opened.db, readOnly && userHive ? HiveFileState::ReadOnly : HiveFileState::Usable);
    sqlite3_close(opened.db);
    return check;
}

bool CRegistryHive::KeyExists(const QStringList& key)
{
    const QString path = FoldedPath(key);
    if (!m_db && Memoised()) {
        if (const std::optional<bool> kept = CRegistryReadMemo::Instance().KeyExists(m_file, path))
            return *kept;
    }
    if (!Ready())
        return false;
    bool exists = key.isEmpty();
    if (!exists) {
        Statement query(m_db, "SELECT 1 FROM keys WHERE path = ?1");
        query.Bind(1, path);
        const int rc = query.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return false;
        exists = rc == SQLITE_ROW;
    }
    if (m_openedAs)
        m_reads.keys.insert(path, exists);
    return exists;
}

bool CRegistryHive::CreateKey(const QStringList& key)
{
    if (!m_writable)
        return KeyExists(key) || m_userHive;
    // A key known to be there already needs nothing written.
    if (!m_db && Memoised()) {
        if (CRegistryReadMemo::Instance().KeyExists(m_file, FoldedPath(key)).value_or(false))
            return true;
    }
    if (!Ready())
        return false;
    // Nor does one found there: taking the write lock for it would make a
    // writer elsewhere (another thread's mark, another copy) wait.
    if (!KeyExists(key)) {
        Transaction transaction(m_db);
        if (!transaction.Begun())
            return false;
        for (qsizetype i = 1; i <= key.size(); ++i) {
            Statement insert(m_db, "INSERT OR IGNORE INTO keys(path, parent, name) VALUES(?1, ?2, ?3)");
            insert.Bind(1, FoldedPath(key, i));
            insert.Bind(2, FoldedPath(key, i - 1));
            insert.Bind(3, key[i - 1]);
            if (insert.Step() != SQLITE_DONE)
                return false;
        }
        if (!transaction.Commit())
            return false;
    }
    // Kept only if nothing was added: an addition changes the file.
    if (m_openedAs) {
        for (qsizetype i = 0; i <= key.size(); ++i)
            m_reads.keys.insert(FoldedPath(key, i), true);
    }
    return true;
}

QStringList CRegistryHive::SubKeyNames(const QStringList& key)
{
    QStringList names;
    if (!Ready())
        return names;
    Statement query(m_db, "SELECT name FROM keys WHERE parent = ?1 ORDER BY path");
    query.Bind(1, FoldedPath(key));
    while (query.Step() == SQLITE_ROW)
        names << query.Text(0);
    return names;
}

QStringList CRegistryHive::ValueNames(const QStringList& key)
{
    QStringList names;
    if (!Ready())
        return names;
    Statement query(m_db, "SELECT name FROM reg_values WHERE key = ?1 ORDER BY rowid");
    query.Bind(1, FoldedPath(key));
    while (query.Step() == SQLITE_ROW)
        names << query.Text(0);
    return names;
}

bool CRegistryHive::DeleteKey(const QStringList& key)
{
    if (!m_writable || key.isEmpty() || !Ready())
        return false;
    const QString path = FoldedPath(key);
    // Every path below starts with path + "\" and sorts before path + "]".
    const QString below = path + QLatin1Char('\\');
    const QString beyond = path + QLatin1Char(']');

    Transaction transaction(m_db);
    if (!transaction.Begun())
        return false;
    Statement keys(m_db, "DELETE FROM keys WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
    keys.Bind(1, path);
    keys.Bind(2, below);
    keys.Bind(3, beyond);
    if (keys.Step() != SQLITE_DONE)
        return false;
    if (sqlite3_changes(m_db) == 0)
        return false;
    Statement values(m_db, "DELETE FROM reg_values WHERE key = ?1 OR (key >= ?2 AND key < ?3)");
    values.Bind(1, path);
    values.Bind(2, below);
    values.Bind(3, beyond);
    if (values.Step() != SQLITE_DONE)
        return false;
    return transaction.Commit();
}

bool CRegistryHive::DeleteValue(const QStringList& key, const QString& name)
{
    if (!m_writable || !Ready())
        return false;
    Transaction transaction(m_db);
    if (!transaction.Begun())
        return false;
    Statement erase(m_db, "DELETE FROM reg_values WHERE key = ?1 AND fold = ?2");
    erase.Bind(1, FoldedPath(key));
    erase.Bind(2, Fold(name));
    if (erase.Step() != SQLITE_DONE || sqlite3_changes(m_db) == 0)
        return false;
    return transaction.Commit();
}

std::optional<RegistryValue> CRegistryHive::ReadValue(const QStringList& key, const QString& name)
{
    const QString path = FoldedPath(key);
    const QString folded = Fold(name);
    if (!m_db && Memoised()) {
        if (auto kept = CRegistryReadMemo::Instance().Value(m_file, path, folded))
            return *kept;
    }
    if (!Ready())
        return std::nullopt;
    Statement query(m_db, "SELECT type, data FROM reg_values WHERE key = ?1 AND fold = ?2");
    query.Bind(1, path);
    query.Bind(2, folded);
    const int rc = query.Step();
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE && m_openedAs)
            m_reads.values.insert({path, folded}, std::nullopt);
        return std::nullopt;
    }
    RegistryValue value;
    value.type = std::uint32_t(query.Number(0));
    switch (query.Type(1)) {
    case SQLITE_INTEGER:
        value.isNumber = true;
        value.number = query.Number(1);
        break;
    case SQLITE_TEXT:
        value.isText = true;
        value.text = query.Text(1);
        break;
    case SQLITE_BLOB:
        value.bytes = query.Bytes(1);
        break;
    default:
        break;
    }
    if (m_openedAs)
        m_reads.values.insert({path, folded}, value);
    return value;
}

bool CRegistryHive::WriteValue(const QStringList& key, const QString& name, const RegistryValue& value)
{
    if (!m_writable || !Ready())
        return false;
    Transaction transaction(m_db);
    if (!transaction.Begun())
        return false;
    const QString path = FoldedPath(key);
    if (!key.isEmpty()) {
        // Another copy may have deleted the key since it was opened.
        Statement exists(m_db, "SELECT 1 FROM keys WHERE path = ?1");
        exists.Bind(1, path);
        if (exists.Step() != SQLITE_ROW)
            return false;
    }
    Statement upsert(m_db, kUpsertValue);
    upsert.Bind(1, path);
    upsert.Bind(2, Fold(name));
    upsert.Bind(3, name);
    upsert.Bind(4, std::int64_t(value.type));
    if (value.isNumber)
        upsert.Bind(5, value.number);
    else if (value.isText)
        upsert.Bind(5, value.text);
    else
        upsert.BindBlob(5, value.bytes);
    if (upsert.Step() != SQLITE_DONE)
        return false;
    return transaction.Commit();
}
