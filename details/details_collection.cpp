#include "details/details_collection.h"

#include "details/details_environment.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

bool SameFileName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && LowerCaseString(a) == LowerCaseString(b);
}

template <class T>
std::unique_ptr<CDetailsFileVect<T>>& Holder()
{
    static std::unique_ptr<CDetailsFileVect<T>> holder;
    return holder;
}

} // namespace

template <>
const char* const CDetailsFileVect<CEvent>::Extension = "EV1";
template <>
const char* const CDetailsFileVect<CEvent>::KindName = "Event";
template <>
const int CDetailsFileVect<CEvent>::FolderId = EventFilesDir;
template <>
const char* const CDetailsFileVect<CVenue>::Extension = "VN1";
template <>
const char* const CDetailsFileVect<CVenue>::KindName = "Venue";
template <>
const int CDetailsFileVect<CVenue>::FolderId = VenueFilesDir;
template <>
const char* const CDetailsFileVect<CVehicle>::Extension = "VH1";
template <>
const char* const CDetailsFileVect<CVehicle>::KindName = "Vehicle";
template <>
const int CDetailsFileVect<CVehicle>::FolderId = VehicleFilesDir;

template <class T>
CDetailsFileVect<T>::CDetailsFileVect() : Folder(IncludeTrailingBackslash(GetNamedDirectory(FolderId, true)))
{
    LoadAll();
}

template <class T>
CDetailsFileVect<T>::CDetailsFileVect(CDetailsFileVect& source)
    requires std::is_constructible_v<T, T&>
    : Folder(source.Folder), Persistent(false)
{
    for (const auto& record : source.Records) {
        Records.push_back(std::make_unique<T>(*record));
        if (record.get() == source.Current)
            Current = Records.back().get();
    }
}

template <class T>
CDetailsFileVect<T>::~CDetailsFileVect() = default;

template <class T>
void CDetailsFileVect<T>::LoadAll()
{
    Clear();
    QStringList names;
    FindFilesInDirectory(NativePathText(Folder), QStringLiteral("*.") + QString::fromLatin1(Extension), &names);
    for (const QString& name : names) {
        auto record = std::make_unique<T>();
        if (record->Load(AppendPathName(Folder, PathFromNativeText(name))))
            Records.push_back(std::move(record));
    }
    LoadCurrent();
}

template <class T>
void CDetailsFileVect<T>::Clear()
{
    Records.clear();
}

template <class T>
void CDetailsFileVect<T>::Add(T* record)
{
    Records.emplace_back(record);
}

template <class T>
void CDetailsFileVect<T>::Remove(T* record)
{
    const auto at = std::find_if(Records.begin(), Records.end(), [record](const auto& r) { return r.get() == record; });
    if (at == Records.end())
        return;
    if (Current == record)
        Current = nullptr;
    Records.erase(at);
}

template <class T>
bool CDetailsFileVect<T>::Contains(const T* record) const
{
    return std::any_of(Records.begin(), Records.end(), [record](const auto& r) { return r.get() == record; });
}

template <class T>
bool CDetailsFileVect<T>::ContainsSameData(const T* record) const
    requires std::is_constructible_v<T, T&>
{
    return std::any_of(Records.begin(), Records.end(),
                       [record](const auto& r) { return r->IsSameData(*record->Data); });
}

template <class T>
bool CDetailsFileVect<T>::ImportFile(const std::string& path)
    requires std::is_constructible_v<T, T&>
{
    auto record = std::make_unique<T>();
    if (!record->Load(path) || ContainsSameData(record.get()))
        return false;
    record->SetFileName(std::string());
    Records.push_back(std::move(record));
    return true;
}

template <class T>
bool CDetailsFileVect<T>::ImportFolder(const std::string& subfolder)
    requires std::is_constructible_v<T, T&>
{
    std::string folder = GetNamedDirectory(DetailsEditorFilesDir, true);
    if (!subfolder.empty())
        folder = AppendPathName(folder, subfolder);
    QStringList names;
    FindFilesInDirectory(NativePathText(folder), QStringLiteral("*.") + QString::fromLatin1(Extension), &names);
    bool imported = false;
    for (const QString& name : names)
        imported = ImportFile(AppendPathName(folder, PathFromNativeText(name))) || imported;
    return imported;
}

template <class T>
void CDetailsFileVect<T>::MakeUniqueFileName(T* record)
{
    QString cleaned = AnsiToUnicode(record->GetDisplayName());
    RemoveInvalidFileNameChars(cleaned);
    std::string base = UnicodeToAnsi(cleaned);
    if (base.empty())
        base = KindName;
    const std::string suffix = std::string(".") + Extension;
    std::string candidate = AppendPathName(Folder, base + suffix);
    const auto taken = [this](const std::string& name) {
        return std::any_of(Records.begin(), Records.end(),
                           [&name](const auto& r) { return SameFileName(r->GetFileName(), name); });
    };
    for (unsigned n = 1; taken(candidate); ++n)
        candidate = AppendPathName(Folder, base + std::to_string(n) + suffix);
    record->SetFileName(candidate);
}

template <class T>
void CDetailsFileVect<T>::SaveAll()
{
    for (const auto& record : Records) {
        if (record->HasNoFileName())
            MakeUniqueFileName(record.get());
        record->Save();
    }
}

template <class T>
void CDetailsFileVect<T>::CommitCopy(CDetailsFileVect& copy)
    requires std::is_constructible_v<T, T&>
{
    for (const auto& edited : copy.Records) {
        const auto stored = std::find_if(Records.begin(), Records.end(),
                                         [&edited](const auto& r) { return r.get() == edited->CopySource; });
        if (stored != Records.end()) {
            (*stored)->SetData(*edited->Data);
        } else {
            Records.push_back(std::make_unique<T>(*edited));
            edited->CopySource = Records.back().get();
        }
    }
    for (std::size_t i = 0; i < Records.size();) {
        T* record = Records[i].get();
        // Compared as plain addresses: the copy's record may be gone.
        const CDetailsFile* working = record->WorkingCopy;
        const bool kept = std::any_of(copy.Records.begin(), copy.Records.end(),
                                      [working](const auto& r) { return r.get() == working; });
        if (working == nullptr || kept) {
            ++i;
            continue;
        }
        if (copy.Current != nullptr && static_cast<const CDetailsFile*>(copy.Current) == working)
            copy.SetCurrent(nullptr);
        if (Persistent)
            record->DeleteFile();
        if (Current == record)
            Current = nullptr;
        Records.erase(Records.begin() + std::ptrdiff_t(i));
    }
    if (Persistent)
        SaveAll();
    if (copy.Current != nullptr)
        SetCurrent(static_cast<T*>(copy.Current->CopySource));
    else
        LoadCurrent();
}

template <class T>
void CDetailsFileVect<T>::SetCurrent(T* record)
{
    if (record != nullptr && Persistent)
        WriteVendorString(std::string("Current ") + KindName, record->GetFileName());
    Current = record;
}

template <class T>
T* CDetailsFileVect<T>::LoadCurrent()
{
    Current = Find(ReadVendorString(std::string("Current ") + KindName));
    return Current;
}

template <class T>
T* CDetailsFileVect<T>::Find(const std::string& fileName) const
{
    if (fileName.empty())
        return nullptr;
    for (const auto& record : Records) {
        if (SameFileName(record->GetFileName(), fileName))
            return record.get();
    }
    return nullptr;
}

template <class T>
T* CDetailsFileVect<T>::FindByDashSerial(std::uint32_t serial) const
    requires std::is_same_v<T, CVehicle>
{
    if (serial == 0)
        return nullptr;
    for (const auto& vehicle : Records) {
        if (vehicle->Data->DashSerialNumber == serial)
            return vehicle.get();
    }
    return nullptr;
}

template <class T>
T* CDetailsFileVect<T>::FindByEcuSerial(std::uint32_t serial) const
    requires std::is_same_v<T, CVehicle>
{
    if (serial == 0)
        return nullptr;
    for (const auto& vehicle : Records) {
        if (vehicle->Data->ECUSerialNumber == serial)
            return vehicle.get();
    }
    return nullptr;
}

template <class T>
CDetailsFileVect<T>& CDetailsFileVect<T>::Instance()
{
    if (!Holder<T>())
        Holder<T>() = std::make_unique<CDetailsFileVect<T>>();
    return *Holder<T>();
}

template <class T>
void CDetailsFileVect<T>::DropInstance()
{
    Holder<T>().reset();
}

// The event and venue lists name their members one by one: clang before 15
// would instantiate, for a whole class, the members whose constraints they fail.
#define KVR_DETAILS_LIST_MEMBERS(T) \
    template CDetailsFileVect<T>::CDetailsFileVect(); \
    template CDetailsFileVect<T>::~CDetailsFileVect(); \
    template void CDetailsFileVect<T>::LoadAll(); \
    template void CDetailsFileVect<T>::Clear(); \
    template void CDetailsFileVect<T>::Add(T*); \
    template void CDetailsFileVect<T>::Remove(T*); \
    template bool CDetailsFileVect<T>::Contains(const T*) const; \
    template void CDetailsFileVect<T>::MakeUniqueFileName(T*); \
    template void CDetailsFileVect<T>::SaveAll(); \
    template void CDetailsFileVect<T>::SetCurrent(T*); \
    template T* CDetailsFileVect<T>::LoadCurrent(); \
    template T* CDetailsFileVect<T>::Find(const std::string&) const; \
    template CDetailsFileVect<T>& CDetailsFileVect<T>::Instance(); \
    template void CDetailsFileVect<T>::DropInstance();

KVR_DETAILS_LIST_MEMBERS(CEvent)
KVR_DETAILS_LIST_MEMBERS(CVenue)
template CDetailsFileVect<CVenue>::CDetailsFileVect(CDetailsFileVect<CVenue>&);
template bool CDetailsFileVect<CVenue>::ContainsSameData(const CVenue*) const;
template bool CDetailsFileVect<CVenue>::ImportFile(const std::string&);
template bool CDetailsFileVect<CVenue>::ImportFolder(const std::string&);
template void CDetailsFileVect<CVenue>::CommitCopy(CDetailsFileVect<CVenue>&);
#undef KVR_DETAILS_LIST_MEMBERS
template class CDetailsFileVect<CVehicle>;

CEvent* GetCurrentEvent()
{
    return CEventVect::Instance().GetCurrent();
}

CVenue* GetCurrentVenue()
{
    return CVenueVect::Instance().GetCurrent();
}

CVehicle* GetCurrentVehicle()
{
    return CVehicleVect::Instance().GetCurrent();
}

CVenue* FindVenueByGpsPoint(std::int32_t longitude, std::int32_t latitude)
{
    for (const auto& venue : CVenueVect::Instance().Records) {
        for (const VENUE_GPS_POINT& point : venue->Data->GpsPoints) {
            if (point.Longitude != 0 && point.Latitude != 0 && point.Longitude == longitude
                && point.Latitude == latitude)
                return venue.get();
        }
    }
    return nullptr;
}

bool IsEventOutOfDate()
{
    try {
        if (GetCurrentEvent() == nullptr)
            return false;
        TRegistry reg;
        OpenVendorUserKey(reg);
        const QString name = QString::fromLatin1(kLastEventChangeValue);
        if (!reg.ValueExists(name))
            return false;
        const QByteArray bytes = reg.ReadBinaryData(name);
        double saved = 0;
        std::memcpy(&saved, bytes.constData(), std::min<std::size_t>(sizeof saved, std::size_t(bytes.size())));
        return saved != OleDate(GetDetailsEnvironment().Today());
    } catch (...) {
        return false;
    }
}

std::string ReadVendorString(const std::string& name)
{
    TRegistry reg;
    OpenVendorUserKey(reg);
    const QString value = AnsiToUnicode(name);
    return reg.ValueExists(value) ? UnicodeToAnsi(reg.ReadString(value)) : std::string();
}

void WriteVendorString(const std::string& name, const std::string& text)
{
    TRegistry reg;
    OpenVendorUserKey(reg);
    reg.WriteString(AnsiToUnicode(name), AnsiToUnicode(text));
}

void AddRecentDriver(const std::string& name, VEHICLE_DETAILS& block)
{
    if (name.empty())
        return;
    const std::string lowered = LowerCaseString(name);
    int last = kRecentDriverCount - 1;
    for (int n = 0; n < kRecentDriverCount; ++n) {
        const std::string entry = ReadDetailsText(block.RecentDrivers[n]);
        if (!entry.empty() && LowerCaseString(entry) == lowered) {
            last = n;
            break;
        }
    }
    for (int k = last; k >= 1; --k)
        std::memcpy(block.RecentDrivers[k], block.RecentDrivers[k - 1], sizeof block.RecentDrivers[k]);
    WriteDetailsText(block.RecentDrivers[0], name);
}
