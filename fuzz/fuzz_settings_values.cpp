// Values read back from the settings store by their decoders: named folders,
// the file history, the option records, window placements and the file
// manager's folder settings. The input is a list of values, each put into
// the user's or the machine's store under a name one of the decoders reads,
// as a text, an integer or bytes (or deleted):
//   slot byte, kind byte, length byte, that many bytes.
// Every decoder then reads what it finds; none may fail on it, and what they
// hand on stays in its range. Folder texts are placed inside a private folder
// (decoders create the folders they name), where every run happens.
#include "app/files/file_manager_settings.h"
#include "app/shell/option_records.h"
#include "foundation/history_list.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "fuzz/fuzz_support.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "platform/window_placement.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Slot {
    bool machine;
    QString key;
    QString name;
    bool folder; // texts become folder texts inside the private folder
    int row = -1; // the named-folder row the value belongs to
};

// Kinds given to a form that shows no folder.
constexpr int kNoFolderKind = NamedDirectoryCount;
constexpr std::size_t kMaxValues = 16;

class SettingsSandbox {
public:
    SettingsSandbox()
    {
        m_root = kvrfuzz::PrivateFolder("kvr-fuzz-settings");
        for (const char* sub : {"home", "config", "data", "cache", "runtime", "tmp"})
            std::filesystem::create_directories(m_root / sub);
        std::filesystem::permissions(m_root / "runtime", std::filesystem::perms::owner_all);
        setenv("HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
        setenv("TMPDIR", (m_root / "tmp").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_paths.user = QString::fromStdString((m_root / "user.db").string());
        m_paths.machine = QString::fromStdString((m_root / "machine.db").string());
        m_hives = std::make_unique<CScopedRegistryHives>(m_paths);
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
        m_window = std::make_unique<QWidget>();
        LearnSlots();
        Clear();
    }

    const std::vector<Slot>& Slots() const { return m_slots; }
    QWidget& Window() { return *m_window; }

    // Stored folder texts all fall inside one folder that each run removes.
    std::string FolderText(const std::string& bytes) const
    {
        std::string tail = bytes;
        std::replace(tail.begin(), tail.end(), '.', '_');
        return (m_root / "folders").string() + "/" + tail;
    }
    bool Inside(const std::string& path) const { return path.rfind(m_root.string() + "/", 0) == 0; }

    void Clear()
    {
        Writer(false).DeleteKey(QStringLiteral("\\Software"));
        Writer(true).DeleteKey(QStringLiteral("\\Software"));
        std::error_code ignored;
        std::filesystem::remove_all(m_root / "folders", ignored);
    }

    void Put(const Slot& slot, int kind, const std::string& bytes)
    {
        TRegistry* reg = &Writer(slot.machine);
        reg->CloseKey();
        if (!reg->OpenKey(slot.key, true))
            kvrfuzz::Fail("cannot open a key of the private store", __FILE__, __LINE__);
        switch (kind % 4) {
        case 0:
            reg->WriteString(slot.name, AnsiToUnicode(slot.folder ? FolderText(bytes) : bytes));
            break;
        case 1: {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 4); ++i)
                value |= std::uint32_t(std::uint8_t(bytes[i])) << (8 * i);
            reg->WriteInteger(slot.name, static_cast<int>(value));
            break;
        }
        case 2:
            reg->WriteBinaryData(slot.name, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
            break;
        default:
            reg->DeleteValue(slot.name);
            break;
        }
    }

private:
    // One writer per store, opened once: opening a store costs more than
    // the writes of a whole input.
    TRegistry& Writer(bool machine)
    {
        std::unique_ptr<TRegistry>& writer = machine ? m_machineWriter : m_userWriter;
        if (!writer) {
            writer = machine ? std::make_unique<CMachineHiveWriter>(m_paths) : std::make_unique<TRegistry>(m_paths);
            writer->SetRootKey(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
            writer->SetAccess(KEY_ALL_ACCESS);
        }
        writer->CloseKey();
        return *writer;
    }

    // The names the decoders read, learnt from their own writers where the
    // names are theirs alone.
    void LearnSlots()
    {
        const QString app = AnsiToUnicode(GetAppKeyPath());
        const QString vendor = QStringLiteral("\\Software\\Quarn");
        const QString history = app + QStringLiteral("\\") + AnsiToUnicode(ConfigHistorySubKey);
        m_slots.push_back({false, history, QStringLiteral("Count"), false});
        for (int i = 0; i <= ConfigHistoryMaximum; ++i)
            m_slots.push_back({false, history, QStringLiteral("History%1").arg(i), false});
        for (const char* name : {"ChannelFileOptions", "LoggingRetrieveOptions", "NotificationOptions"})
            m_slots.push_back({false, app, QString::fromLatin1(name), false});
        m_slots.push_back({false, app, QStringLiteral("TelemetryMetadataPath"), true});
        const QString metaCache = AnsiToUnicode(GetVersionKeyPath("W5", "1.1") + "\\Directories");
        for (const bool machine : {false, true})
            m_slots.push_back({machine, metaCache, QStringLiteral("MetaCacheFolder"), true});

        // Each row's value, wherever its writer puts it.
        for (int row = 0; row < NamedDirectoryCount; ++row) {
            KVR_FUZZ_REQUIRE(WriteUserNamedDirectory(row, "x"));
            for (const QString& key : {app, vendor}) {
                const QString directories = key + QStringLiteral("\\Directories");
                const QStringList names = ValueNames(directories);
                if (names.size() > m_rowNames[directories].size()) {
                    for (const bool machine : {false, true})
                        m_slots.push_back({machine, directories, names.back(), true, row});
                    m_rowNames[directories] = names;
                }
            }
        }
        const QString placement = app + QStringLiteral("\\Placement");
        {
            TRegistry reg(m_paths);
            reg.SetRootKey(HKEY_CURRENT_USER);
            KVR_FUZZ_REQUIRE(reg.OpenKey(placement, true));
            SaveWindowPlacement(reg, m_window.get());
        }
        for (const QString& name : ValueNames(placement))
            m_slots.push_back({false, placement, name, false});
        KVR_FUZZ_REQUIRE(m_slots.size() == 1 + ConfigHistoryMaximum + 1 + 6 + 2 * NamedDirectoryCount + 10);
    }

    QStringList ValueNames(const QString& key)
    {
        TRegistry reg(m_paths);
        reg.SetRootKey(HKEY_CURRENT_USER);
        return reg.OpenKeyReadOnly(key) ? reg.GetValueNames() : QStringList();
    }

    std::filesystem::path m_root;
    RegistryHivePaths m_paths;
    std::unique_ptr<CScopedRegistryHives> m_hives;
    std::unique_ptr<TRegistry> m_userWriter;
    std::unique_ptr<TRegistry> m_machineWriter;
    int m_argc = 1;
    char m_name[16] = "fuzz_settings";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<QWidget> m_window;
    std::vector<Slot> m_slots;
    std::map<QString, QStringList> m_rowNames;
};

SettingsSandbox& Sandbox()
{
    static SettingsSandbox sandbox;
    return sandbox;
}

// A folder kind for the settings form whose folder lies inside the private
// folder whatever is stored.
int FormKind(SettingsSandbox& sandbox, std::uint8_t byte)
{
    const int kind = byte % (NamedDirectoryCount + 1);
    if (kind == kNoFolderKind || !sandbox.Inside(GetDefaultDirectory(kind)))
        return kNoFolderKind;
    return kind;
}

// Each named-folder row costs several openings of the store: only the rows
// the input wrote are read back.
void Decode(SettingsSandbox& sandbox, const std::set<int>& rows, std::uint8_t formBytes[2])
{
    THistoryList history(ConfigHistorySubKey, HKEY_CURRENT_USER, GetAppKeyPath(), ConfigHistoryMaximum);
    KVR_FUZZ_REQUIRE(history.GetCount() <= ConfigHistoryMaximum);

    ChannelFileOptions channelFiles;
    channelFiles.Load();
    LoggingRetrieveOptions retrieve;
    retrieve.Load();
    KVR_FUZZ_REQUIRE(retrieve.ClearLoggedData >= LoggingRetrieveOptions::ClearAlways
                     && retrieve.ClearLoggedData <= LoggingRetrieveOptions::ClearNever);
    NotificationOptions notifications;
    notifications.Load();
    TelemetryOptions telemetry;
    KVR_FUZZ_REQUIRE(telemetry.Load());
    (void)telemetry.GetMetadataPath();

    for (const int row : rows) {
        std::string path;
        if (ReadUserNamedDirectory(row, path) || ReadMachineNamedDirectory(row, path))
            KVR_FUZZ_REQUIRE(!path.empty());
        const std::string folder = GetNamedDirectory(row, false);
        KVR_FUZZ_REQUIRE(folder.empty() || sandbox.Inside(folder));
    }
    TFormFileManagerSettings form(nullptr, QStringLiteral("Files"), FormKind(sandbox, formBytes[0]),
                                  FormKind(sandbox, formBytes[1]));

    TRegistry reg;
    OpenAppUserKey(reg);
    if (reg.OpenKey(QStringLiteral("Placement"), false)) {
        WINDOWPLACEMENT placement;
        if (ReadWindowPlacement(reg, placement)) {
            KVR_FUZZ_REQUIRE(placement.length == WINDOWPLACEMENT_LENGTH);
            SetWindowPlacement(&sandbox.Window(), placement);
            RestoreWindowPlacement(reg, &sandbox.Window());
        }
    }
}

} // namespace

// The application's font library keeps its caches for the process's life;
// the leak check at exit names them as the tests' main does.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SettingsSandbox& sandbox = Sandbox();
    sandbox.Clear();
    std::uint8_t formBytes[2] = {0, 0};
    std::set<int> rows;
    std::size_t at = 0;
    for (std::size_t values = 0; values < kMaxValues && at + 3 <= size; ++values) {
        const Slot& slot = sandbox.Slots()[data[at] % sandbox.Slots().size()];
        const int kind = data[at + 1];
        const std::size_t length = std::min<std::size_t>(data[at + 2], size - at - 3);
        formBytes[values % 2] = data[at];
        if (slot.row >= 0)
            rows.insert(slot.row);
        sandbox.Put(slot, kind, kvrfuzz::Text(data + at + 3, length));
        at += 3 + length;
    }
    Decode(sandbox, rows, formBytes);
    return 0;
}
