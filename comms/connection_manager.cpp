/*
 * Keeps the list of device connections and stores it in the registry, each record as one line of
 * comma-separated NAME=value items. Load reads the machine's records first and the user's after
 * them, so an index counts through both in that order. Save writes the user's own records only,
 * but stores the current index as a place in the joined list, which is what the next Load expects.
 * Callers reach the list through GetDeviceConnectionMgr, which gives an installed manager or else
 * the process-wide one.
 */
#include "comms/connection_manager.h"

#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

const QString kListKey = QStringLiteral("KVR Connections");
const QString kCount = QStringLiteral("Count");
const QString kCurrent = QStringLiteral("CurrentConnection");

QString ConnectionValueName(int n)
{
    return QStringLiteral("Connection_") + QString::number(n);
}

bool NeedsQuotes(const std::string& item)
{
    return item.empty()
        || std::any_of(item.begin(), item.end(), [](char c) {
               // The cast keeps bytes from 0x80 up, such as accented letters, from counting as
               // negative and so as control characters.
               return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
           });
}

// Items joined by commas; an item with a blank, comma, quote or control
// character is quoted, inner quotes doubled.
std::string JoinCommaText(const std::vector<std::string>& items)
{
    // An empty item is written as two quotes so that it is not lost on reading. The items NAME=Car
    // 1 and TYPE=IP become "NAME=Car 1",TYPE=IP.
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            text += ',';
        if (!NeedsQuotes(items[i])) {
            text += items[i];
            continue;
        }
        text += '"';
        for (char c : items[i]) {
            text += c;
            if (c == '"')
                text += '"';
        }
        text += '"';
    }
    return text;
}

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Blanks outside quotes separate items as commas do. The text ends at its
// first NUL, as the stored form has it.
std::vector<std::string> SplitCommaText(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t p = 0;
    // Without a NUL, find returns npos, the largest value, and the minimum is the full size.
    const std::size_t n = std::min(text.size(), text.find('\0'));
    while (p < n && IsBlank(text[p]))
        ++p;
    while (p < n) {
        std::string item;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    // A doubled quote stands for one quote inside the item; a single one ends it.
                    // If the closing quote is missing, the item runs to the end of the text.
                    if (p + 1 < n && text[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            while (p < n && static_cast<unsigned char>(text[p]) > ' ' && text[p] != ',')
                item += text[p++];
        }
        items.push_back(item);
        while (p < n && IsBlank(text[p]))
            ++p;
        if (p < n && text[p] == ',') {
            // A comma as the very last character is followed by an empty item, which has to be
            // added here because the outer loop ends before reading it.
            if (p + 1 == n)
                items.emplace_back();
            do
                ++p;
            while (p < n && IsBlank(text[p]));
        }
    }
    return items;
}

// The value of the first item "name=..." (name without regard to case).
bool ItemValue(const std::vector<std::string>& items, const char* name, std::string& value)
{
    const QString wanted = QString::fromLatin1(name);
    for (const std::string& item : items) {
        // Only the first equals sign separates, so a value may contain more of them: NAME=a=b
        // gives a=b.
        const auto equals = item.find('=');
        if (equals == std::string::npos)
            continue;
        if (QString::fromLatin1(item.substr(0, equals)).compare(wanted, Qt::CaseInsensitive) == 0) {
            value = item.substr(equals + 1);
            return true;
        }
    }
    return false;
}

// 0 when not a number; out-of-range values are bounded.
std::uint16_t ParseSerial(const std::string& text)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Anything after the digits rejects the whole text: "12x" gives 0, while "70000" is bounded to
    // 65535 and "-5" to 0.
    if (end == text.c_str() || *end != 0)
        return 0;
    if (errno == ERANGE)
        return value > 0 ? 65535 : 0;
    return static_cast<std::uint16_t>(std::clamp<long long>(value, 0, 65535));
}

// Returns a reference to the pointer so that the setter can assign through it. The manager is not
// owned here.
CDeviceConnectionMgr*& Installed()
{
    static CDeviceConnectionMgr* manager = nullptr;
    return manager;
}

} // namespace

std::string ConnectionToText(const CDeviceConnectionInfo& connection)
{
    std::vector<std::string> items{"NAME=" + connection.GetName()};
    // The type words must match those ConnectionFromText compares with. A type outside these cases
    // writes no TYPE item, and such a text is not read back as a record.
    switch (connection.GetType()) {
    case CONNECTION_TYPE_CAN: items.push_back("TYPE=DEFCAN"); break;
    case CONNECTION_TYPE_USB: items.push_back("TYPE=AUXCAN"); break;
    case CONNECTION_TYPE_IP:
        items.push_back("TYPE=IP");
        if (const auto* ip = dynamic_cast<const CIPDeviceConnectionInfo*>(&connection))
            items.push_back("SERIAL_NUMBER=" + std::to_string(ip->GetSerialNumber()));
        break;
    default: break;
    }
    return JoinCommaText(items);
}

// Returns null for a missing or empty name and for a missing or unknown type. Item names match in
// either case, but the type words must be in capitals.
std::unique_ptr<CDeviceConnectionInfo> ConnectionFromText(const std::string& text)
{
    const std::vector<std::string> items = SplitCommaText(text);
    std::string name;
    if (!ItemValue(items, "NAME", name) || name.empty())
        return nullptr;
    std::string type;
    ItemValue(items, "TYPE", type);
    if (type == "DEFCAN")
        return std::make_unique<CCANDeviceConnectionInfo>(true, &name);
    if (type == "AUXCAN")
        return std::make_unique<CCANDeviceConnectionInfo>(false, &name);
    if (type == "IP") {
        auto ip = std::make_unique<CIPDeviceConnectionInfo>(&name);
        std::string serial;
        if (ItemValue(items, "SERIAL_NUMBER", serial))
            ip->SetSerialNumber(ParseSerial(serial));
        return ip;
    }
    return nullptr;
}

void CDeviceConnectionMgr::ReadPlace(bool machine)
{
    try {
        TRegistry registry;
        if (machine)
            OpenAppMachineKey(registry);
        else
            OpenProductUserKey(registry);
        // Opened without creating it, so a place that has no list stays untouched.
        if (!registry.KeyExists(kListKey) || !registry.OpenKey(kListKey, false))
            return;
        const int count = registry.ReadInteger(kCount);
        if (count <= 0) {
            // A user who keeps no records of their own may still have chosen
            // one of the machine's; an index outside the list changes nothing.
            const int current = machine ? -1 : registry.ReadInteger(kCurrent);
            if (current >= 0 && current < GetCount())
                m_currentIndex = current;
            return;
        }
        for (int n = 0; n < count; ++n) {
            auto connection = ConnectionFromText(UnicodeToAnsi(registry.ReadString(ConnectionValueName(n))));
            if (!connection)
                continue;
            // The count before the record is added is its place in the machine's list: the first
            // gets 0. Save recognises machine records by this index.
            if (machine)
                connection->SetMachineIndex(GetCount());
            m_connections.push_back(std::move(connection));
        }
        // The stored index counts through the joined list: with two machine records, a user value
        // of 3 means the user's second record. An index outside the list falls back to the first
        // record.
        const int current = registry.ReadInteger(kCurrent);
        if (current >= 0 && current < GetCount())
            m_currentIndex = current;
        else if (GetCount() > 0)
            m_currentIndex = 0;
    } catch (...) {
        // An unreadable place contributes what was read before the failure.
    }
}

bool CDeviceConnectionMgr::Load()
{
    Clear();
    m_currentIndex = -1;
    ReadPlace(true);
    // Must be taken between the two reads, while the list holds the machine's records alone; Save
    // adds it to the places of the user's records.
    m_machineCount = GetCount();
    ReadPlace(false);
    return GetCount() > 0;
}

bool CDeviceConnectionMgr::Save()
{
    TRegistry registry;
    OpenProductUserKey(registry);
    // Deleting the key first removes the Connection_ values that a longer earlier list would leave
    // behind.
    registry.DeleteKey(kListKey);
    if (!registry.OpenKey(kListKey, true))
        return false;

    // The machine's records load first and as they are stored there, so the
    // current one is stored by its place in that joined list.
    std::vector<const CDeviceConnectionInfo*> own;
    int current = -1;
    const CDeviceConnectionInfo* chosen = GetCurrentConnection();
    for (const auto& connection : m_connections) {
        if (connection->GetMachineIndex() >= 0) {
            if (connection.get() == chosen)
                current = connection->GetMachineIndex();
            continue;
        }
        // With two machine records, the user's second record is stored as 2 + 1 = 3. The size is
        // taken before the record is added, so it equals its place. If nothing is chosen, -1 is
        // stored.
        if (connection.get() == chosen)
            current = m_machineCount + static_cast<int>(own.size());
        own.push_back(connection.get());
    }
    registry.WriteInteger(kCount, static_cast<int>(own.size()));
    registry.WriteInteger(kCurrent, current);
    for (std::size_t n = 0; n < own.size(); ++n)
        registry.WriteString(ConnectionValueName(static_cast<int>(n)), AnsiToUnicode(ConnectionToText(*own[n])));
    return true;
}

void CDeviceConnectionMgr::Assign(CDeviceConnectionMgr& other)
{
    // Ownership moves with the records: pointers taken earlier from this list become invalid,
    // while those taken from the other list stay good.
    m_connections = std::move(other.m_connections);
    other.m_connections.clear();
    m_currentIndex = std::min(m_currentIndex, GetCount());
}

void CDeviceConnectionMgr::Add(std::unique_ptr<CDeviceConnectionInfo> connection)
{
    if (connection)
        m_connections.push_back(std::move(connection));
}

CDeviceConnectionInfo* CDeviceConnectionMgr::GetConnection(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_connections[static_cast<std::size_t>(index)].get();
}

void CDeviceConnectionMgr::SetCurrentIndex(int index)
{
    // An index outside the list is ignored and the earlier choice stays, so -1 cannot be used to
    // clear it.
    if (index >= 0 && index < GetCount())
        m_currentIndex = index;
}

void CDeviceConnectionMgr::SetCurrentConnection(const CDeviceConnectionInfo* connection)
{
    for (std::size_t i = 0; i < m_connections.size(); ++i) {
        // Compares addresses, not contents: a copy of a record is not found and leaves the choice
        // as it was.
        if (m_connections[i].get() == connection) {
            m_currentIndex = static_cast<int>(i);
            return;
        }
    }
}

CDeviceConnectionInfo* CDeviceConnectionMgr::FindByName(const std::string& name) const
{
    // Both names are converted to Unicode so that case is ignored for letters beyond ASCII too. If
    // names repeat, the first in list order is returned.
    const QString wanted = AnsiToUnicode(name);
    for (const auto& connection : m_connections) {
        if (AnsiToUnicode(connection->GetName()).compare(wanted, Qt::CaseInsensitive) == 0)
            return connection.get();
    }
    return nullptr;
}

CDeviceConnectionMgr& ProcessDeviceConnectionMgr()
{
    // Created empty on first use; Load must be called to fill it.
    static CDeviceConnectionMgr processList;
    return processList;
}

CDeviceConnectionMgr& GetDeviceConnectionMgr()
{
    return Installed() ? *Installed() : ProcessDeviceConnectionMgr();
}

// Null brings back the process-wide list. The returned pointer lets a caller restore the earlier
// manager, and an installed one must outlive its use here.
CDeviceConnectionMgr* SetDeviceConnectionMgr(CDeviceConnectionMgr* manager)
{
    CDeviceConnectionMgr* previous = Installed();
    Installed() = manager;
    return previous;
}
