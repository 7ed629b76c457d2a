/*
 * Keeps each record as a raw memory block that goes to and from its file unchanged. The derived
 * classes own the typed blocks and pass their addresses to LoadBlock and SaveBlock, which always
 * move kDetailsBlockBytes bytes, so each block type must have exactly that size and stay plain
 * data. New records start from zeroed blocks and then receive defaults; copies duplicate the bytes
 * and link the two records.
 */
#include "details/details_file.h"

#include "config/config_file_save.h"
#include "details/details_environment.h"
#include "foundation/file_open.h"
#include "foundation/named_directories.h"
#include "foundation/recycle_bin.h"
#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/paths.h"

#include <QByteArray>

#include <cstring>
#include <istream>
#include <memory>
#include <vector>

namespace {

// Each quantity has its own numbering: 5 is an inch, a pound or a US gallon depending on the field
// that holds it. The codes are saved in the files, so changing one alters the meaning of existing
// records.
constexpr std::int16_t kKilometre = 3;
constexpr std::int16_t kMile = 8;
constexpr std::int16_t kMillimetre = 0;
constexpr std::int16_t kInch = 5;
constexpr std::int16_t kKilogram = 2;
constexpr std::int16_t kPound = 5;
constexpr std::int16_t kLitre = 2;
constexpr std::int16_t kUsGallon = 5;

// Clears the whole block, any padding included, so that saved files and byte comparisons do not
// depend on leftover memory.
template <class Block>
std::unique_ptr<Block> ZeroBlock()
{
    auto block = std::make_unique<Block>();
    std::memset(block.get(), 0, sizeof(Block));
    return block;
}

template <class Block>
std::unique_ptr<Block> CopyBlock(const Block& source)
{
    auto block = std::make_unique<Block>();
    std::memcpy(block.get(), &source, sizeof(Block));
    return block;
}

} // namespace

// The source is not const because it receives the link to its copy. A second copy of the same
// source takes that link over from the first.
CDetailsFile::CDetailsFile(CDetailsFile& source) : CopySource(&source), m_fileName(source.m_fileName)
{
    source.WorkingCopy = this;
}

// Goes through the virtual SaveTo, so an event saved this way is stamped as well.
bool CDetailsFile::Save()
{
    return SaveTo(SystemConfigFileLayer());
}

bool CDetailsFile::DeleteFile()
{
    if (m_fileName.empty())
        return false;
    return DeleteToRecycleBin(NativePathText(m_fileName));
}

bool CDetailsFile::LoadBlock(const std::string& fileName, void* block)
{
    m_fileName = fileName;
    std::unique_ptr<std::istream> file;
    try {
        file = OpenFileForRead(fileName); // a regular file only, never a pipe
    } catch (const Exception&) {
        return false;
    }
    // Read in full before the block is touched, so a file that shrinks
    // meanwhile changes nothing; one byte more tells a longer file.
    std::vector<char> bytes(kDetailsBlockBytes + 1);
    // Asking for one byte too many makes a file of the right size end in a failed read, so the
    // byte count decides and not the stream state: 4,096 passes, 4,095 and 4,097 do not.
    file->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file->gcount() != static_cast<std::streamsize>(kDetailsBlockBytes))
        return false;
    std::memcpy(block, bytes.data(), kDetailsBlockBytes);
    return true;
}

bool CDetailsFile::SaveBlock(const void* block, CConfigFileLayer& layer) const
{
    if (m_fileName.empty())
        return false;
    try {
        SaveConfigFileAtomically(
            m_fileName,
            [block](std::ostream& out) {
                out.write(static_cast<const char*>(block), std::streamsize(kDetailsBlockBytes));
            },
            layer);
        return true;
    } catch (const Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

CEvent::CEvent() : Data(ZeroBlock<EVENT_DETAILS>())
{
    const DetailsEnvironment& environment = GetDetailsEnvironment();
    const QString date = environment.ShortDate(environment.Today());
    WriteDetailsText(Data->CreationDate, date.toStdString());
}

bool CEvent::Load(const std::string& fileName)
{
    return LoadBlock(fileName, Data.get());
}

// The stamp follows only a successful write, so a failed save keeps the earlier date. It runs
// outside SaveBlock's handlers: an exception from it reaches the caller with the file already
// written.
bool CEvent::SaveTo(CConfigFileLayer& layer)
{
    if (!SaveBlock(Data.get(), layer))
        return false;
    StampEventChange();
    return true;
}

std::string CEvent::GetDisplayName() const
{
    return "Event";
}

CVenue::CVenue() : Data(ZeroBlock<VENUE_DETAILS>())
{
    WriteDetailsText(Data->VenueName, "Untitled");
    WriteDetailsText(Data->LoggingDirectory, GetNamedDirectory(LoggedDataFilesDir, true));
    Data->VenueLengthUnits = GetDetailsEnvironment().MeasuresInUsUnits() ? kMile : kKilometre;
}

CVenue::CVenue(CVenue& source) : CDetailsFile(source), Data(CopyBlock(*source.Data)) {}

bool CVenue::Load(const std::string& fileName)
{
    return LoadBlock(fileName, Data.get());
}

bool CVenue::SaveTo(CConfigFileLayer& layer)
{
    return SaveBlock(Data.get(), layer);
}

std::string CVenue::GetDisplayName() const
{
    return ReadDetailsText(Data->VenueName);
}

// Replaces the bytes only; the file name and the copy links stay as they are.
void CVenue::SetData(const VENUE_DETAILS& block)
{
    std::memcpy(Data.get(), &block, sizeof(VENUE_DETAILS));
}

// Compares every byte of the block, unused ones included. The file name plays no part, so the same
// data under two names counts as equal.
bool CVenue::IsSameData(const VENUE_DETAILS& block) const
{
    return std::memcmp(Data.get(), &block, sizeof(VENUE_DETAILS)) == 0;
}

// Only the unit codes are set; the quantities stay zero. A US system gives 5 for all four codes,
// any other gives 2, 2, 0 and 0.
CVehicle::CVehicle() : Data(ZeroBlock<VEHICLE_DETAILS>())
{
    const bool us = GetDetailsEnvironment().MeasuresInUsUnits();
    Data->WeightUnits = us ? kPound : kKilogram;
    Data->TankSizeUnits = us ? kUsGallon : kLitre;
    Data->TrackUnits = us ? kInch : kMillimetre;
    Data->WheelbaseUnits = us ? kInch : kMillimetre;
}

CVehicle::CVehicle(CVehicle& source) : CDetailsFile(source), Data(CopyBlock(*source.Data)) {}

bool CVehicle::Load(const std::string& fileName)
{
    return LoadBlock(fileName, Data.get());
}

bool CVehicle::SaveTo(CConfigFileLayer& layer)
{
    return SaveBlock(Data.get(), layer);
}

std::string CVehicle::GetDisplayName() const
{
    return ReadDetailsText(Data->VIN);
}

void CVehicle::SetData(const VEHICLE_DETAILS& block)
{
    std::memcpy(Data.get(), &block, sizeof(VEHICLE_DETAILS));
}

bool CVehicle::IsSameData(const VEHICLE_DETAILS& block) const
{
    return std::memcmp(Data.get(), &block, sizeof(VEHICLE_DETAILS)) == 0;
}

// Stores the eight bytes of the double as they lie in memory, so a reader must copy them back into
// a double. For 1 January 2000 the value is 36526.0.
void StampEventChange()
{
    TRegistry reg;
    OpenVendorUserKey(reg);
    const double today = OleDate(GetDetailsEnvironment().Today());
    QByteArray bytes(sizeof(double), '\0');
    std::memcpy(bytes.data(), &today, sizeof(double));
    reg.WriteBinaryData(QString::fromLatin1(kLastEventChangeValue), bytes);
}
