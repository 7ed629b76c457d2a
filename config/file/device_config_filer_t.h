/*
 * Reads and writes the device-specific blocks of a configuration file around the base filer's own.
 * While reading, BeginBlocks empties the zero sensors and ReadBlock then matches each tag, checks
 * version and length, and hands the body to the parser of that part of the bound document. While
 * loading, that document is a temporary one; FinishLoad completes it if it was converted, and
 * TakeOverLoaded moves its parts into the real document, using the filer's record of which blocks
 * were taken. WriteBlocks puts out the current versions of the blocks. Dev selects the traits and
 * whether the legacy device description is supported.
 */
#pragma once

#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/document/zero_sensors.h"
#include "config/file/config_block_io.h"
#include "config/file/config_file_traits.h"
#include "config/file/device_block_bodies.h"
#include "config/file/device_config_filer.h"
#include "config/records/math_expression_ext.h"
#include "config/telemetry/telemetry2_t.h"
#include "device/hardware_types.h"
#include "device/kvr/legacy_connected_devices.h"
#include "foundation/blob_table.h"
#include "foundation/file_chunk.h"

#include <sstream>
#include <type_traits>

// Tags, versions and descriptions of the device blocks.
namespace configblocks {
inline constexpr const char* kDeviceTree = "GEXNET";
// Both the version written and the lowest one ReadBlock accepts: 118 is read, 117 is refused with
// the stream untouched.
inline constexpr std::int32_t kDeviceTreeVersion = 118;
inline constexpr const char* kDeviceTreeText = "gexnet info";
inline constexpr const char* kZeroSensors = "CZS";
// The reader asks for exactly this version, so raising it without widening the check in ReadBlock
// would stop existing blocks from being read.
inline constexpr std::int32_t kZeroSensorsVersion = 100;
inline constexpr const char* kZeroSensorsText = "custom zero sensors";
// Read into the same zero sensors as the CZS block, but not written by WriteBlocks, which stores
// them as CZS.
inline constexpr const char* kUserCal = "USERCAL";
inline constexpr const char* kMaths = "AME";
// Version 100 has its own reader, while any later version goes through the current one, so a
// change of the text format needs a new case in ReadBlock.
inline constexpr std::int32_t kMathsVersion = 102;
// Longer than the 7 characters WasBlockTaken looks at, so a new tag must differ from this one
// within "W5CHANO".
inline constexpr const char* kChannelOrder = "W5CHANORD";
inline constexpr std::int32_t kChannelOrderVersion = 101;
inline constexpr const char* kSecurity = "W5SEC";
inline constexpr const char* kSecurityV2 = "W5V2";
inline constexpr const char* kDisplayMode = "COLMODE";
inline constexpr std::int32_t kDisplayModeVersion = 100;
inline constexpr std::int32_t kFirstVersion = 100;
} // namespace configblocks

// The configuration file of one device kind: the base blocks, then the
// device tree, the zero-sensor groups, the maths expressions, the telemetry
// channel order and security records and the display-module mode.
template <class Dev>
class CDeviceConfigFilerT : public CDeviceConfigFiler {
public:
    // Takes the typed document, which is what makes the cast in Document() valid.
    explicit CDeviceConfigFilerT(CDeviceConfigT<Dev>* document = nullptr)
        : CDeviceConfigFiler(ConfigFileTraits<Dev>::Letter(), document)
    {
    }

    static std::string GetModelTag() { return ConfigFileTraits<Dev>::ModelTag(); }

    // The clone is bound to the same document but starts fresh: taken blocks, the upgrade flag and
    // a carried display mode are not copied.
    std::unique_ptr<CDeviceConfigFiler> Clone() const override
    {
        return std::make_unique<CDeviceConfigFilerT>(Document());
    }

    void GetOlderVersionsFilter(std::string& description, std::string& pattern) const override
    {
        description = ConfigFileTraits<Dev>::OlderDescription();
        pattern = ConfigFileTraits<Dev>::OlderPattern();
    }

    // There are no other files to offer, so both strings come back empty whatever the caller had
    // in them.
    void GetOtherFilesFilter(std::string& description, std::string& pattern) const override
    {
        description.clear();
        pattern.clear();
    }

    bool ReadLegacyDeviceStream(std::istream& stream) override;
    void BeginBlocks() override;
    bool ReadBlock(std::istream& stream, std::int32_t bytesRead, const std::string& tag, std::int32_t tagLength,
                   std::int32_t version, std::int32_t size) override;
    void WriteBlocks(std::ostream& stream) override;

protected:
    // A converted file gets its image rebuilt from the tree and its maths
    // compiled in the current layout.
    void FinishLoad(bool converted) override
    {
        CDeviceConfig* document = GetDocument();
        // A file already in the current version keeps the image exactly as it was read.
        if (!converted || !document || !document->GetHelper())
            return;
        document->GetHelper()->Build(0);
        document->GetHelper()->CompileMaths();
    }

    void TakeOverLoaded(CDeviceConfig& loaded, const CDeviceConfigFiler& loadedFiler) override;

private:
    // The cast is unchecked: SetDocument accepts any CDeviceConfig, so the caller must bind only a
    // document of this Dev.
    CDeviceConfigT<Dev>* Document() const { return static_cast<CDeviceConfigT<Dev>*>(GetDocument()); }
    // Guards the block parsers, which dereference the root device or the zero sensors without
    // asking again.
    bool HasParts() const
    {
        CDeviceConfigT<Dev>* document = Document();
        return document && document->GetRootDevice() && document->GetZeroSensors();
    }
};

namespace configblocks {

// What the reader of the older device description reads into.
template <class Dev>
class CLegacyDeviceTarget final : public ILegacyDeviceTarget {
public:
    // Keeps a reference only, so the target must not outlive the document; ReadLegacyDeviceStream
    // makes it as a local for one read.
    explicit CLegacyDeviceTarget(CDeviceConfigT<Dev>& document) : m_document(document) {}

    IQuarnDevice* GetRootDevice() override { return m_document.GetRootDevice(); }
    // Only the KVR logger's files hold the older description.
    void UpdateInputPinsFromImage() override {}

private:
    CDeviceConfigT<Dev>& m_document;
};

// The helper's update, defined where the helper is.
template <>
void CLegacyDeviceTarget<Dev_WFT>::UpdateInputPinsFromImage();

// Compares the first length characters of the tag with the whole name, cut to the characters a
// header can hold. The lengths must therefore agree too: a tag "W5" of length 2 matches neither
// "W5SEC" nor "W5V2".
inline bool TagIs(const std::string& tag, std::int32_t length, const char* name)
{
    return tag.compare(0, static_cast<std::size_t>(length), std::string(name).substr(0, TFileChunkHeader::kTagChars)) == 0;
}

// The table chunk behind a channel order block. A chunk of another version
// is skipped whole, so the next block is found behind it.
void ReadChannelInfoTable(std::istream& stream, CTelemetry2& telemetry);
// What a file gave the telemetry of the document it was read into: the
// channel information when the file had its block, the security record
// when it had one.
void TakeOverTelemetry(const CTelemetry2& from, CTelemetry2& to, bool channelInfoRead);

} // namespace configblocks

// Tells by its result whether this device kind has a legacy description at all, not whether
// anything was read: Dev_WFT gives true even without a document.
template <class Dev>
bool CDeviceConfigFilerT<Dev>::ReadLegacyDeviceStream(std::istream& stream)
{
    if constexpr (std::is_same_v<Dev, Dev_WFT>) {
        if (Document()) {
            configblocks::CLegacyDeviceTarget<Dev> target(*Document());
            ReadLegacyConnectedDevices(target, stream);
        }
        return true;
    } else {
        (void)stream;
        return false;
    }
}

template <class Dev>
void CDeviceConfigFilerT<Dev>::BeginBlocks()
{
    CDeviceConfigFiler::BeginBlocks();
    // CZS and USERCAL blocks both fill this object, so it is emptied once before the first block
    // rather than by either parser.
    if (Document() && Document()->GetZeroSensors())
        Document()->GetZeroSensors()->Clear();
}

// Each branch follows one order: tag, version, length, body. A refused version returns false
// before anything is read, so the caller still finds the stream at the body. Once the body has
// been read the result is true, even if no body came back and the document part stays unchanged.
template <class Dev>
bool CDeviceConfigFilerT<Dev>::ReadBlock(std::istream& stream, std::int32_t bytesRead, const std::string& tag,
                                         std::int32_t tagLength, std::int32_t version, std::int32_t size)
{
    using namespace configblocks;
    // The base goes first; when it has consumed the block the stream has moved on, and no branch
    // below may read from it.
    if (CDeviceConfigFiler::ReadBlock(stream, bytesRead, tag, tagLength, version, size))
        return true;
    if (!HasParts())
        return false;
    CDeviceConfigT<Dev>& document = *Document();
    // size covers the whole block and bytesRead the part already consumed: 500 and 60 leave a body
    // of 440. The subtraction is done in 64 bits so that a damaged size can't overflow before the
    // length check of the branch is reached.
    const std::int64_t bodySize = std::int64_t(size) - bytesRead;

    if (TagIs(tag, tagLength, GetModelTag().c_str())) {
        // For other device kinds the block is left to the caller, since their
        // ReadLegacyDeviceStream reads nothing.
        if (version < kFirstVersion || !std::is_same_v<Dev, Dev_WFT>)
            return false;
        CheckFileFormat(size >= bytesRead);
        // Read from the body alone, so the next block is found where the
        // length says whatever the older reader takes.
        const auto body = ReadConfigBlockBody(stream, bodySize);
        if (body) {
            std::istringstream bytes(*body);
            ReadLegacyDeviceStream(bytes);
        }
        return true;
    }
    if (TagIs(tag, tagLength, kDeviceTree)) {
        if (version < kDeviceTreeVersion)
            return false;
        CheckFileFormat(size >= bytesRead);
        if (const auto body = ReadConfigBlockBody(stream, bodySize))
            ReadDeviceTreeBody(*body, document);
        return true;
    }
    if (TagIs(tag, tagLength, kZeroSensors)) {
        if (version != kZeroSensorsVersion)
            return false;
        CheckFileFormat(size >= bytesRead);
        if (const auto body = ReadConfigBlockBody(stream, bodySize))
            ReadZeroSensorBody(*body, *document.GetZeroSensors());
        return true;
    }
    if (TagIs(tag, tagLength, kUserCal)) {
        if (version < kFirstVersion)
            return false;
        // The body has a fixed size, so a longer block is rejected as well as a shorter one.
        CheckFileFormat(size == bytesRead + kUserCalBodySize);
        if (const auto body = ReadConfigBlockBody(stream, bodySize))
            ReadUserCalBody(*body, *document.GetZeroSensors());
        return true;
    }
    if (TagIs(tag, tagLength, kMaths)) {
        if (version < kFirstVersion)
            return false;
        CheckFileFormat(size >= bytesRead);
        if (const auto body = ReadConfigBlockBody(stream, bodySize)) {
            std::istringstream text(ConfigTextUpToNul(*body));
            MathExpressionExtList<Dev> expressions;
            // Version 100 is parsed into the old record type and each entry converted to the
            // extended one; 101 and 102 are parsed directly.
            if (version == kFirstVersion) {
                MathExpressionList<Dev> old;
                ReadOldMathExpressionList<Dev>(text, old);
                expressions.assign(old.begin(), old.end());
            } else {
                ReadMathExpressionList<Dev>(text, expressions);
            }
            // Replaces the whole list, and only after the text has been parsed.
            document.SetMathExpressions(expressions);
        }
        return true;
    }
    if (TagIs(tag, tagLength, kChannelOrder)) {
        if (version < kFirstVersion)
            return false;
        CheckFileFormat(size >= bytesRead);
        const auto body = ReadConfigBlockBody(stream, bodySize);
        if (!body)
            return true;
        // Version 100 holds the order in the body itself. Later versions have a table chunk behind
        // the body, so there the body is read only to bring the stream to that chunk.
        if (version == kFirstVersion) {
            std::istringstream bytes(*body);
            document.GetTelemetry()->ReadChannelOrder(bytes, static_cast<std::int32_t>(body->size()));
        } else {
            ReadChannelInfoTable(stream, *document.GetTelemetry());
        }
        return true;
    }
    // Both tags end in the same reader, which is given the block's version to go by.
    if (TagIs(tag, tagLength, kSecurity) || TagIs(tag, tagLength, kSecurityV2)) {
        if (version < kFirstVersion)
            return false;
        CheckFileFormat(size >= bytesRead);
        // The record is read from the body alone; a record the telemetry
        // does not take (it holds one as new) is thereby skipped as well.
        if (const auto body = ReadConfigBlockBody(stream, bodySize)) {
            std::istringstream bytes(*body);
            document.GetTelemetry()->ReadSecurity(version, bytes, static_cast<std::int32_t>(body->size()));
        }
        return true;
    }
    // Unlike the other branches, this one does not pass the document on: the mode is not one of
    // its parts.
    if (TagIs(tag, tagLength, kDisplayMode)) {
        if (version < kFirstVersion)
            return false;
        CheckFileFormat(size >= bytesRead);
        if (const auto body = ReadConfigBlockBody(stream, bodySize))
            ReadDisplayModeBody(*body);
        return true;
    }
    return false;
}

template <class Dev>
void CDeviceConfigFilerT<Dev>::WriteBlocks(std::ostream& stream)
{
    using namespace configblocks;
    // The base blocks are written even without a document; the device blocks need one.
    CDeviceConfigFiler::WriteBlocks(stream);
    CDeviceConfigT<Dev>* document = Document();
    if (!document)
        return;
    WriteConfigBlock(stream, kDeviceTree, kDeviceTreeVersion, kDeviceTreeText,
                     WriteDeviceTreeBody(document->GetRootDevice()));
    if (document->GetZeroSensors())
        WriteConfigBlock(stream, kZeroSensors, kZeroSensorsVersion, kZeroSensorsText,
                         WriteZeroSensorBody(*document->GetZeroSensors()));
    if (!document->GetMathExpressions().empty()) {
        std::ostringstream text;
        WriteMathExpressionList<Dev>(text, document->GetMathExpressions());
        WriteConfigBlock(stream, kMaths, kMathsVersion, kMaths, text.str());
    }
    if (CTelemetry2* telemetry = document->GetTelemetry()) {
        CBlobTable table;
        telemetry->SaveChannelInfo(table);
        // The table writes itself under this tag instead of going through WriteConfigBlock;
        // ReadBlock hands version 101 to ReadChannelInfoTable.
        table.Write(stream, kChannelOrderVersion, kChannelOrder);
        telemetry->WriteSecurityRecord(stream, kSecurityV2);
        telemetry->WriteSecurity(stream, kSecurity);
    }
    WriteConfigBlock(stream, kDisplayMode, kDisplayModeVersion, kDisplayMode,
                     WriteDisplayModeBody(GetCarriedDisplayMode().value_or(DisplayModuleMode)));
}

template <class Dev>
void CDeviceConfigFilerT<Dev>::TakeOverLoaded(CDeviceConfig& loaded, const CDeviceConfigFiler& loadedFiler)
{
    using namespace configblocks;
    // Needs a bound document, and a loaded one of the same Dev, because the cast below is
    // unchecked.
    CDeviceConfigFiler::TakeOverLoaded(loaded, loadedFiler);
    auto& from = static_cast<CDeviceConfigT<Dev>&>(loaded);
    CDeviceConfigT<Dev>* document = Document();
    // Copied whether or not the file had a block for them, so a file without one leaves the
    // document with the groups emptied by BeginBlocks.
    if (document->GetZeroSensors() && from.GetZeroSensors())
        *document->GetZeroSensors() = *from.GetZeroSensors();
    // Without its block in the file a part stays as the document had it;
    // the tree of an upgraded file is what its follow-ups made of it.
    if ((loadedFiler.WasUpgraded() || loadedFiler.WasBlockTaken(kDeviceTree) || loadedFiler.WasBlockTaken(GetModelTag()))
        && from.GetRootDevice())
        AssignRootFromFile(*document, from.GetRootDevice());
    // A block that held no expressions still counts as taken and empties the document's list.
    if (loadedFiler.WasBlockTaken(kMaths))
        document->SetMathExpressions(from.GetMathExpressions());
    // The flag keeps existing channel information when the file had no such block; the security
    // record is judged by the loaded telemetry itself.
    if (document->GetTelemetry() && from.GetTelemetry())
        TakeOverTelemetry(*from.GetTelemetry(), *document->GetTelemetry(), loadedFiler.WasBlockTaken(kChannelOrder));
}
