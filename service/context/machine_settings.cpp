#include "service/context/machine_settings.h"

#include "service/common/text_conversion.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace qrn {

namespace {

constexpr std::int64_t kRegSz = 1;
constexpr std::int64_t kRegDword = 4;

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

namespace {

// The value's type and data, stepped to its row; null when there is none.
struct ValueQuery {
    std::unique_ptr<sqlite3, DatabaseCloser> db;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> query;
};

bool FindValue(const std::string& file, const std::wstring& keyPath, const std::wstring& valueName, ValueQuery& found)
{
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
    found.db.reset(opened);
    if (rc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(found.db.get(), 1000);
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(found.db.get(), "SELECT type, data FROM reg_values WHERE key = ?1 AND fold = ?2", -1,
                           &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return false;
    }
    found.query.reset(prepared);
    const std::string key = Fold(keyPath);
    const std::string name = Fold(valueName);
    sqlite3_bind_text(prepared, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(prepared, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
    return sqlite3_step(prepared) == SQLITE_ROW;
}

} // namespace

std::optional<std::uint32_t> ReadMachineDword(const std::string& file, const std::wstring& keyPath,
                                              const std::wstring& valueName)
{
    ValueQuery found;
    if (!FindValue(file, keyPath, valueName, found))
        return std::nullopt;
    sqlite3_stmt* row = found.query.get();
    if (sqlite3_column_int64(row, 0) != kRegDword || sqlite3_column_type(row, 1) != SQLITE_INTEGER)
        return std::nullopt;
    return std::uint32_t(sqlite3_column_int64(row, 1));
}

std::optional<std::string> ReadMachineText(const std::string& file, const std::wstring& keyPath,
                                           const std::wstring& valueName)
{
    ValueQuery found;
    if (!FindValue(file, keyPath, valueName, found))
        return std::nullopt;
    sqlite3_stmt* row = found.query.get();
    if (sqlite3_column_int64(row, 0) != kRegSz || sqlite3_column_type(row, 1) != SQLITE_TEXT)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    return std::string(text, std::size_t(sqlite3_column_bytes(row, 1)));
}

} // namespace qrn
