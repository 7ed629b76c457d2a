#include "service/crash/machine_settings.h"

#include "service/common/text_conversion.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace qrn {

namespace {

constexpr std::uint32_t kRegDword = 4;

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// The file stores names folded to lower case in ASCII only.
std::string Fold(const std::wstring& text)
{
    std::string folded = ToUtf8(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    return folded;
}

} // namespace

std::string MachineSettingsFile()
{
    const char* file = std::getenv("KVR_MACHINE_HIVE");
    return file && *file ? file : "/etc/xdg/Quarn/registry.db";
}

std::optional<std::uint32_t> ReadMachineDword(const std::string& file, const std::wstring& keyPath,
                                              const std::wstring& valueName)
{
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, DatabaseCloser> db(opened);
    if (rc != SQLITE_OK)
        return std::nullopt;
    sqlite3_busy_timeout(db.get(), 1000);
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT type, data FROM reg_values WHERE key = ?1 AND fold = ?2", -1, &prepared,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return std::nullopt;
    }
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> query(prepared);
    const std::string key = Fold(keyPath);
    const std::string name = Fold(valueName);
    sqlite3_bind_text(query.get(), 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(query.get(), 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(query.get()) != SQLITE_ROW)
        return std::nullopt;
    if (sqlite3_column_int64(query.get(), 0) != kRegDword || sqlite3_column_type(query.get(), 1) != SQLITE_INTEGER)
        return std::nullopt;
    return std::uint32_t(sqlite3_column_int64(query.get(), 1));
}

} // namespace qrn
