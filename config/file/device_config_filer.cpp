/*
 * Loads and saves a configuration document as a raw image followed by tagged blocks. Load lets the
 * filer of a fresh document read the image, convert it if its version differs, and read the
 * blocks; image and channel list reach the held document after all of that has succeeded. Saving
 * writes the image and then the blocks in one pass. Version words are ten times the version, and
 * the naming, backup and search methods pass the extension letter on to free functions.
 */
#include "config/file/device_config_filer.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "config/config_backups.h"
#include "config/config_file_name.h"
#include "config/config_file_reader.h"
#include "config/config_file_save.h"
#include "config/config_file_search.h"
#include "config/file/config_block_io.h"
#include "device/device_config.h"
#include "device/hardware_types.h"
#include "foundation/file_exceptions.h"
#include "foundation/named_directories.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kUserChannelTag = "USERCHN";
// Written into the block and also the lowest version ReadBlock accepts.
constexpr std::int32_t kUserChannelVersion = 2;
constexpr const char* kUserChannelDescription = "User Channels";

// Lets through the channels the configuration references. They are collected
// on the first question only: walking the image for them costs more than the
// rest of the file, and most files change no channel. With lists given, a
// channel that does not differ from the base is refused without asking, as
// it has nothing to write.
class CReferencedChannelFilter final : public ChanIdFilter {
public:
    // The filter keeps plain pointers to both lists, so they must outlive it. Without them, as
    // when reading, the reference test alone decides.
    CReferencedChannelFilter(std::function<IdentSet()> collect, const ChannelList* list = nullptr,
                             const ChannelList* base = nullptr)
        : m_collect(std::move(collect)), m_list(list), m_base(base)
    {
    }

    bool Accept(std::int16_t id) const override
    {
        if (m_list && m_base && !m_list->IsChannelModified(id, *m_base))
            return false;
        // The optional tells "not collected yet" from "collected and empty", so a configuration
        // that references no channel is still walked once only.
        if (!m_ids)
            m_ids = m_collect();
        return m_ids->count(id) != 0;
    }

private:
    std::function<IdentSet()> m_collect;
    const ChannelList* m_list;
    const ChannelList* m_base;
    mutable std::optional<IdentSet> m_ids;
};

} // namespace

CDeviceConfigFiler::CDeviceConfigFiler(std::string extensionLetter, CDeviceConfig* document)
    : m_extensionLetter(std::move(extensionLetter)), m_document(document)
{
}

CDeviceConfigFiler::~CDeviceConfigFiler()
{
    if (m_convertVect)
        m_convertVect->Clear();
}

// The chain is built on first use and then kept, with the version and image size the document has
// at that moment. Version 55 becomes word 550; without a document or family info both stay 0.
CCfgConvertVect* CDeviceConfigFiler::GetConvertVect()
{
    if (!m_convertVect) {
        CfgConvertChainInfo info;
        info.Letter = m_extensionLetter;
        if (m_document && m_document->GetFamilyInfo()) {
            info.CurrentVersionWord = static_cast<std::int16_t>(m_document->GetFamilyInfo()->ConfigVersion * 10);
            info.CurrentImageSize = m_document->GetImageSize();
        }
        m_convertVect = CreateCfgConvertVect(info);
    }
    return m_convertVect.get();
}

// False means there is no document or family info to load into; a bad file is reported by an
// exception instead.
bool CDeviceConfigFiler::Load(const std::string& fileName, bool* converted, std::string* newFileName)
{
    if (converted)
        *converted = false;
    if (!m_document || !m_document->GetFamilyInfo())
        return false;

    std::unique_ptr<CDeviceConfig> fresh = m_document->CreateNew();
    CDeviceConfigFiler* freshFiler = fresh ? fresh->GetFiler() : nullptr;
    if (!freshFiler)
        throw EFileFormat(fileName);

    // The mode belongs to the process; a file that fails must not change it.
    const bool displayModuleMode = DisplayModuleMode;
    try {
        bool wasConverted = false;
        std::string proposedName;
        // The flag and the proposed name go into locals first, so the caller gets them only once
        // the loaded data has been taken over.
        if (!freshFiler->LoadIntoDocument(fileName, &wasConverted, newFileName ? &proposedName : nullptr))
            return false;
        // Follow-up conversions work on the fresh document, so they have to run before its image
        // and channels are copied; changes made afterwards would be lost.
        freshFiler->FinishReading(wasConverted);
        TakeOverLoaded(*fresh, *freshFiler);
        if (converted)
            *converted = wasConverted;
        if (newFileName && wasConverted)
            *newFileName = proposedName;
    } catch (...) {
        // A block may have set the global mode before a later step threw.
        DisplayModuleMode = displayModuleMode;
        throw;
    }
    return true;
}

bool CDeviceConfigFiler::LoadIntoDocument(const std::string& fileName, bool* converted, std::string* newFileName)
{
    if (converted)
        *converted = false;
    if (!m_document || !m_document->GetFamilyInfo())
        return false;

    std::unique_ptr<std::istream> file = OpenConfigFileForRead(fileName);
    // The image length follows from the version word, not from a length in the file, so the word
    // must be read before the rest of the image and the blocks behind it can be found.
    const ConfigImageStart start = ReadConfigImageStart(*file, fileName);
    CCfgConvertVect* chain = GetConvertVect();
    const std::int32_t imageSize = chain->GetImageSize(start.VersionWord);
    // Size 0 means the chain does not know the version, so there is no telling where the image
    // ends.
    if (imageSize == 0)
        ThrowUnknownConfigVersion(*file, start, fileName);

    if (NeedsConversion(start.VersionWord)) {
        // The old image goes into its own buffer, as its size is that of its own version and need
        // not match the document's.
        const std::vector<std::uint8_t> old = ReadConfigImageRest(*file, start, imageSize, fileName);
        std::vector<std::uint8_t> image;
        std::int16_t newVersion = 0;
        if (!chain->Convert(old.data(), start.VersionWord, image, newVersion) || image.empty())
            throw EFileVersion(fileName);
        // Set before the new image is accepted and the blocks are read, so a direct caller can see
        // true even when a later step throws.
        if (converted)
            *converted = true;
        if (newFileName)
            *newFileName = ConvertedConfigFileName(fileName, GetVersionedName());
        TakeImage(image.data(), static_cast<std::int32_t>(image.size()), newVersion, fileName);
    } else {
        // The document's own version is used, not the file's last digit: a file with word 553 read
        // by version 55 is taken as 550.
        const auto version = static_cast<std::int16_t>(m_document->GetFamilyInfo()->ConfigVersion * 10);
        if (imageSize == m_document->GetImageSize()) {
            // Straight into the image of this document, which is thrown away
            // when the file fails.
            m_document->WriteImage().Edit([&](std::span<std::uint8_t> bytes) {
                ReadConfigImageRest(*file, start, bytes.data(), imageSize, fileName);
            });
            // The bytes are in place already, but they still pass through SetImage, which here
            // receives the document's own image as its source.
            TakeImage(m_document->GetConstImage(), imageSize, version, fileName);
        } else {
            const std::vector<std::uint8_t> image = ReadConfigImageRest(*file, start, imageSize, fileName);
            TakeImage(image.data(), imageSize, version, fileName);
        }
    }

    // The blocks come after the image is taken, because the channel filter asks the image which
    // channels are referenced.
    ReadBlocks(*file);
    return true;
}

void CDeviceConfigFiler::FinishReading(bool converted)
{
    m_upgraded = converted;
    // GetConvertVect returns the same chain Convert ran on, which holds the collected follow-ups;
    // a new chain would have none to run.
    if (m_document)
        GetConvertVect()->RunFollowUpConversions(*m_document);
    FinishLoad(converted);
}

void CDeviceConfigFiler::TakeImage(const std::uint8_t* image, std::int32_t size, std::int16_t version,
                                   const std::string& fileName)
{
    if (size <= 0 || version <= 0 || !m_document->SetImage(image, size, version))
        throw EFileFormat(fileName);
}

void CDeviceConfigFiler::TakeOverLoaded(CDeviceConfig& loaded, const CDeviceConfigFiler& /*loadedFiler*/)
{
    // The loaded document took the image already and stamped its CRC; a
    // document of the same kind needs only the bytes.
    if (loaded.GetImageSize() == m_document->GetImageSize())
        m_document->WriteImage().Write(
            0, std::span<const std::uint8_t>(loaded.GetConstImage(), static_cast<std::size_t>(loaded.GetImageSize())));
    else if (!m_document->SetImage(loaded.GetConstImage(), loaded.GetImageSize(), loaded.GetImageVersion()))
        throw EFileFormat();
    // The document needs its own channel filer before the list is set, or the loaded channels
    // would go into one it does not own.
    EnsureOwnChannelListFiler();
    if (loaded.GetChannelListFiler())
        m_document->GetChannelListFiler()->SetChannelList(loaded.GetChannelList());
}

// BeginBlocks resets the channels first, so a file without a channel block does not keep those of
// an earlier read. A block that ReadBlock declines is not recorded as taken.
bool CDeviceConfigFiler::ReadBlocks(std::istream& stream)
{
    m_takenBlocks.clear();
    BeginBlocks();
    ReadConfigBlocks(stream, [this](std::istream& in, const TFileChunkHeader& header, const TFileDescriptionBlock&) {
        const std::string tag = header.TagText();
        const bool taken = ReadBlock(in, kConfigBlockHeadSize, tag, static_cast<std::int32_t>(TFileChunkHeader::kTagChars),
                                     header.Version, header.Length);
        if (taken)
            m_takenBlocks.insert(tag);
        return taken;
    });
    return EndBlocks();
}

void CDeviceConfigFiler::EnsureOwnChannelListFiler()
{
    // The new filer has the global one as its parent, and passing true hands its ownership to the
    // document.
    if (!m_document->OwnsChannelListFiler())
        m_document->SetChannelListFiler(new CChannelListFiler(::GetChannelListFiler()), true);
}

void CDeviceConfigFiler::BeginBlocks()
{
    if (!m_document)
        return;
    EnsureOwnChannelListFiler();
    m_document->GetChannelListFiler()->ResetToParent();
}

// Without a description list the set stays empty, and a filter built on it refuses every channel.
IdentSet CDeviceConfigFiler::CollectReferencedIds()
{
    IdentSet ids;
    // The list follows the image read, whatever it held before.
    if (CCfgChanDescList* list = m_document->GetChanDescList())
        list->CollectUsedIds(ids);
    return ids;
}

bool CDeviceConfigFiler::ReadBlock(std::istream& stream, std::int32_t bytesRead, const std::string& tag,
                                   std::int32_t tagLength, std::int32_t version, std::int32_t size)
{
    if (tag.compare(0, static_cast<std::size_t>(tagLength), kUserChannelTag) != 0 || version < kUserChannelVersion)
        return false;
    if (!m_document || !m_document->OwnsChannelListFiler())
        return false;
    // This block has no body: its length must equal the header and description already read. The
    // channel list follows directly behind it in the stream.
    CheckFileFormat(size == bytesRead);

    CReferencedChannelFilter filter([this] { return CollectReferencedIds(); });
    CChannelListFiler* filer = m_document->GetChannelListFiler();
    ChannelList list;
    // The file holds only differences, so the list starts as a copy of the parent's and the
    // overrides are laid over it.
    if (filer->GetParent())
        list.Assign(*filer->GetParent()->GetChannelList());
    list.Read(stream, ReadAllOverrides, &filter);
    // Set only after the whole list has been read, so a list that throws halfway never reaches the
    // filer.
    filer->SetChannelList(&list);
    return true;
}

void CDeviceConfigFiler::WriteBlocks(std::ostream& stream)
{
    if (!m_document)
        return;
    // The empty body makes this a mere marker in front of the channel list, which is what
    // ReadBlock checks for.
    WriteConfigBlock(stream, kUserChannelTag, kUserChannelVersion, kUserChannelDescription, std::string());

    const CChannelListFiler* filer = m_document->GetChannelListFiler();
    const ChannelList* base = filer && filer->GetParent() ? filer->GetParent()->GetChannelList() : nullptr;
    const ChannelList* list = filer ? filer->GetChannelList() : nullptr;
    // A document without a list of its own writes from the global one, and a list without a parent
    // is compared with itself.
    if (!list)
        list = ::GetChannelListFiler()->GetChannelList();
    if (!base)
        base = list;
    CReferencedChannelFilter filter([this] { return CollectReferencedIds(); }, list, base);
    // The list writer goes back to fill in its record count, which the
    // file's stream cannot do.
    std::ostringstream chunk;
    list->WriteOverrides(*base, true, chunk, &filter);
    const std::string bytes = chunk.str();
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream)
        throw EFileWrite();
}

void CDeviceConfigFiler::WriteContent(std::ostream& stream)
{
    const std::uint8_t* image = m_document->GetConstImage();
    stream.write(reinterpret_cast<const char*>(image), m_document->GetImageSize());
    if (!stream)
        throw EFileWrite();
    WriteBlocks(stream);
}

void CDeviceConfigFiler::Save(const std::string& fileName, CConfigFileLayer& layer)
{
    if (!m_document)
        throw EFileCantWrite(fileName);
    // The name is set before anything is written, so whatever this changes in the document is part
    // of the saved file.
    m_document->SetConfigName(fileName);
    SaveConfigFileAtomically(fileName, [this](std::ostream& stream) { WriteContent(stream); }, layer);
}

// Gives the same bytes that follow the image in a file, but without the image;
// ReadCustomisationBlock therefore filters channels by the image its document already holds.
std::string CDeviceConfigFiler::BuildCustomisationBlock()
{
    std::ostringstream stream;
    WriteBlocks(stream);
    return stream.str();
}

bool CDeviceConfigFiler::ReadCustomisationBlock(const std::uint8_t* data, std::size_t size)
{
    // Null data counts as an empty block, whatever size says.
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), data ? size : 0));
    // The block sets the process's mode as a file does; it is taken back,
    // failing or not, and kept with this document alone.
    struct KeepDisplayMode {
        const bool before = DisplayModuleMode;
        ~KeepDisplayMode() { DisplayModuleMode = before; }
    } keep;
    const bool read = ReadBlocks(stream);
    // The mode has to be copied here, while keep is still alive; its destructor puts the earlier
    // mode back on return.
    if (WasBlockTaken("COLMODE"))
        m_carriedDisplayMode = DisplayModuleMode;
    return read;
}

// Letter "R" and version 55 give "R55"; without a document or family info the number is 0.
std::string CDeviceConfigFiler::GetVersionedName() const
{
    const std::uint16_t version = m_document && m_document->GetFamilyInfo() ? m_document->GetFamilyInfo()->ConfigVersion : 0;
    return m_extensionLetter + std::to_string(version);
}

std::string CDeviceConfigFiler::GetVersionedNameFor(std::int32_t version) const
{
    return ConfigVersionedName(m_extensionLetter, version);
}

std::string CDeviceConfigFiler::GetVersionPattern() const
{
    return ConfigVersionPattern(m_extensionLetter);
}

bool CDeviceConfigFiler::ParseVersionFromExtension(const std::string& extension, std::int32_t* version) const
{
    return ParseConfigVersionFromExtension(m_extensionLetter, extension, version);
}

// True for any other version, newer ones included: with version 55, words 550 to 559 need no
// conversion, while 540 and 560 do. Without family info it is false.
bool CDeviceConfigFiler::NeedsConversion(std::int16_t versionWord) const
{
    return m_document && m_document->GetFamilyInfo() &&
           versionWord / 10 != static_cast<std::int32_t>(m_document->GetFamilyInfo()->ConfigVersion);
}

std::string CDeviceConfigFiler::GetTitle()
{
    return ConfigFileTitle();
}

std::string CDeviceConfigFiler::GetSaveBackupName(const std::string& sourceFile) const
{
    return GetConfigSaveBackupName(sourceFile, GetVersionedName());
}

std::string CDeviceConfigFiler::GetDeviceBackupName(const std::string& sourceFile) const
{
    return GetConfigDeviceBackupName(sourceFile, GetVersionedName());
}

// Unlike the two methods above, this one names the backup after the version given, not the
// document's current one.
std::string CDeviceConfigFiler::BuildBackupName(const std::string& sourceFile, const std::string& folder,
                                                std::int32_t version) const
{
    return BuildConfigBackupName(sourceFile, folder, GetVersionedNameFor(version));
}

void CDeviceConfigFiler::PruneSaveBackups() const
{
    PruneConfigSaveBackups(m_extensionLetter);
}

void CDeviceConfigFiler::PruneDeviceBackups() const
{
    PruneConfigDeviceBackups(m_extensionLetter);
}

void CDeviceConfigFiler::PruneBackups(const std::string& folder, int limit, CConfigFileLayer& layer) const
{
    PruneConfigBackups(folder, m_extensionLetter, limit, layer);
}

bool CDeviceConfigFiler::FindMatchingConfigFile(const std::uint8_t* imageStart, std::size_t count,
                                                std::string* foundName) const
{
    // The leading :: is needed, as the plain name would find this member, which takes no letter.
    return ::FindMatchingConfigFile(imageStart, count, m_extensionLetter, foundName);
}

bool CDeviceConfigFiler::SearchConfigFile(const std::string& folder, const std::string& fileName, std::uint32_t crc,
                                          const std::vector<std::string>& excludedFolders, int depth, bool descend,
                                          std::string& foundName)
{
    // Without the leading :: this would call itself endlessly, since the member takes the same
    // arguments.
    return ::SearchConfigFile(folder, fileName, crc, excludedFolders, depth, descend, foundName);
}

void CDeviceConfigFiler::WriteDbcFile(const std::string& fileName, const DbcRetryPause& pause)
{
    if (!m_document)
        throw EFileCantWrite(DbcSideFileName(fileName));
    // The helper passes the export its target name, so the lambda must write to dbcName and not to
    // fileName.
    WriteDbcSideFile(fileName, [this](const std::string& dbcName) { return m_document->ExportDbcFile(dbcName); },
                     pause);
}
