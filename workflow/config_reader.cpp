/*
 * Reads a connected logger's configuration into m_document. GetConfiguration connects, retries
 * after communication errors, turns failures into messages and checks the final image.
 * ReadConfiguration first tries to load a file on disk that matches the logger's header, and
 * otherwise transfers the whole image, converts an older one and lets ReadCustomisations fetch the
 * block stored behind it. The result is a set of flags, with 0 meaning that no usable
 * configuration was obtained. m_loadedDisplayMode carries the display mode belonging to the
 * document read, while the matching-file path leaves the process's own mode as it was.
 */
#include "workflow/config_send_recv.h"

#include "comms/comms_messages.h"
#include "foundation/prompt.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/memory_areas.h"
#include "config/document/config_image.h"
#include "config/file/device_config_filer.h"
#include "device/hardware_types.h"
#include "foundation/crc.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/missing_wiring.h"
#include "foundation/named_directories.h"
#include "foundation/progress.h"
#include "foundation/registry_keys.h"
#include "platform/quarn_compression.h"
#include "platform/registry.h"
#include "workflow/transfer_support.h"

#include <QCoreApplication>

#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace ci = config_image;
using Bytes = std::vector<std::uint8_t>;

const QString kGetConfiguration = QStringLiteral("Get Configuration");

void Inform(const QString& text, const QString& caption)
{
    ShowCommsErrorMessage(text, caption, MB_OK | MB_ICONINFORMATION);
}

// The largest old image a conversion step may ask to be read.
constexpr std::int32_t kMaxOldImageSize = 1 << 20;

// The length is bounded because the field may hold no terminating zero; a name that fills it is
// cut at kNameBytes - 1 characters.
std::string ImageConfigName(const std::uint8_t* image)
{
    const auto* name = reinterpret_cast<const char*>(image + ci::kNameOffset);
    return std::string(name, strnlen(name, ci::kNameBytes - 1));
}

} // namespace

// The tolerated halt reasons let a logger that has stopped over its configuration still be
// connected to, so that this configuration can be read.
std::unique_ptr<CDashComms> CxQVDeviceConfigSendRecv::ConnectForRead()
{
    const std::set<eHALT_REASON> tolerated = {PC_REQUEST,     WRONG_CFG_VER,      GEXCFG_HW_NUM, GEXCFG_SERIAL_NUM,
                                              GEXCFG_VERSION, GEXCFG_PACKET_SIZE, GEXCFG_LEN};
    return std::make_unique<CDashComms>(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr, tolerated);
}

// Only the lowest bit counts: a stored 3 enables the file search, a stored 2 disables it. A
// missing value or a registry that cannot be read leaves it enabled.
bool CxQVDeviceConfigSendRecv::IsFileMatchEnabled()
{
    const QString name = QStringLiteral("ConfigConfirmOptions");
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        return !reg.ValueExists(name) || (reg.ReadInteger(name) & 1) != 0;
    } catch (const Exception&) {
        return true;
    }
}

// Returns the flags from ReadConfiguration, or 0 after a failure. Only errors that the
// communication handler agrees to retry go round the loop again; the other outcomes leave it.
std::uint16_t CxQVDeviceConfigSendRecv::GetConfiguration(IProgress* progress, std::string* fileName)
{
    // Lives outside the loop, so the same handler sees each failed attempt of this call.
    CPWCommsExceptionHandler handler("Get Configuration", 4);
    if (progress)
        progress->SetTitle("Get Configuration");
    std::uint16_t result = 0;
    std::unique_ptr<CDashComms> comms;
    for (;;) {
        try {
            // Each attempt starts the progress again from the beginning, since a retry repeats the
            // connection too.
            UpdateProgress(progress, [](IProgress& p) {
                p.Reset();
                p.BeginStage(10, 2);
                p.SetOperation("Connecting to device");
            });
            // Drops the connection of a failed attempt before a new one is opened; otherwise both
            // would exist while ConnectForRead runs.
            comms.reset();
            comms = ConnectForRead();
            if (!comms)
                return 0;
            if (!comms->IsExpectedDeviceType())
                throw CCommsBadDeviceException();
            UpdateProgress(progress, [](IProgress& p) {
                p.StageStep(1);
                p.SetOperation("Getting Copyright");
            });
            // A logger in its loader cannot deliver a configuration, so the user is told to update
            // the firmware and nothing is read.
            if (IsInLoader(*comms)) {
                const QString product = QString::fromLatin1(kProductName);
                Inform(QStringLiteral("The ") + product
                           + QStringLiteral(" contains an incompatible or invalid firmware version.\nYou must update the ")
                           + product + QStringLiteral(" firmware first."),
                       QStringLiteral("Incorrect Firmware Version"));
                return 0;
            }
            UpdateProgress(progress, [](IProgress& p) { p.StageStep(2); });
            {
                // ReadConfiguration resets and counts its own progress; the section fits that into
                // the range from 10 to 100, behind the connection stage.
                CProgressNestedSection section(10, 100, progress);
                result = ReadConfiguration(*comms, progress ? &section : nullptr, true, IsFileMatchEnabled(), fileName);
            }
            UpdateProgress(progress, [](IProgress& p) { p.Finish(); });
            // The connection is declared outside the loop, so without this it would stay open
            // during the validity check and its message.
            comms.reset();
            break;
        } catch (const EFileFormat&) {
            Inform(QStringLiteral("The device contains a corrupt or incompatible user customisations section"),
                   kGetConfiguration);
            result = 0;
            break;
        } catch (const EFileVersion&) {
            Inform(QStringLiteral("The device contains user customisations section from an incompatible version of "
                                  "software."),
                   kGetConfiguration);
            result = 0;
            break;
        } catch (const ENoDeviceConfiguration& e) {
            Inform(e.Message(), kGetConfiguration);
            result = 0;
            break;
        } catch (const EAbort& e) {
            // A refused version: the firmware check has told the user already,
            // the others are told here, never left silent.
            if (e.Message() != QStringLiteral("Firmware version incompatible."))
                Inform(e.Message(), kGetConfiguration);
            result = 0;
            break;
        } catch (const EMissingWiring&) {
            // Passed on to the caller. This handler must stand before the one for std::exception,
            // which would otherwise treat it as a device error.
            throw;
        } catch (const std::exception& e) {
            result = 0;
            // True means try again with a new connection. The pointer is null when the connection
            // itself could not be made.
            if (!handler.HandleForDevice(e, comms.get()))
                break;
        }
    }

    if (result != 0) {
        const DeviceFamilyInfo* family = m_document ? m_document->GetFamilyInfo() : nullptr;
        // Applies to a matching file as well as to an image from the logger. The stored CRC must
        // equal the computed one, and the version without its last digit must be the family's,
        // which is why the upgrade paths renew the CRC after converting.
        const bool valid = family && m_document->GetImageCrc() == m_document->ComputeImageCrc()
            && m_document->GetImageVersion() / 10 == static_cast<int>(family->ConfigVersion);
        if (!valid) {
            result = 0;
            Inform(QStringLiteral("The configuration read from the device is not valid.\r\n"
                                  "You should send a valid configuration to the device."),
                   QCoreApplication::applicationName());
        }
    }
    return result;
}

// Returns kConfigFromMatchingFile or kConfigFromDevice, with kConfigUpgraded added after a
// conversion, or 0 if nothing was loaded. Refused versions and an empty logger are reported as
// exceptions. The document must already have a family, a filer and an image; fileName may be null.
std::uint16_t CxQVDeviceConfigSendRecv::ReadConfiguration(CDeviceComms& comms, IProgress* progress,
                                                          bool allowConversion, bool search, std::string* fileName)
{
    // Both outputs are cleared first, so that an early return or an exception leaves no name or
    // display mode from a previous read.
    if (fileName)
        fileName->clear();
    m_loadedDisplayMode.reset();
    const DeviceFamilyInfo* family = m_document ? m_document->GetFamilyInfo() : nullptr;
    CDeviceConfigFiler* filer = m_document ? m_document->GetFiler() : nullptr;
    if (!family || !filer || !m_document->GetConstImage() || m_document->GetImageSize() <= 0)
        return 0;
    // GetConfiguration compares the text of this exception to avoid a second message, so the
    // wording must stay the same in both places.
    if (!CheckFirmwareVersion(comms, *family))
        throw EAbort("Firmware version incompatible.");
    UpdateProgress(progress, [](IProgress& p) {
        p.Reset();
        p.BeginStage(10, 2);
    });

    // The version is read on its own first, because it decides whether the header can be used for
    // the search and how many bytes the image has.
    std::uint8_t versionBytes[2] = {};
    RequireWholeTransfer(comms.ReadSwapped(versionBytes, 2, MemoryArea::Configuration, ci::kVersionOffset), 2);
    const std::int16_t version = ReadImageInt16(versionBytes, 0);
    // An erased or never written configuration area: nothing to read.
    if (version <= 0)
        throw ENoDeviceConfiguration();
    // The last digit is ignored: for a ConfigVersion of 12, version 125 gives 12 and is taken as
    // it is, while 118 gives 11 and needs converting.
    const bool convert = version / 10 != static_cast<int>(family->ConfigVersion);
    if (convert && !allowConversion)
        throw EAbort("Unable to convert configuration.");

    std::uint16_t result = 0;
    if (search) {
        UpdateProgress(progress, [](IProgress& p) { p.SetOperation("Reading Configuration details"); });
        Bytes header(kConfigHeaderSize, 0);
        // The conversion chain upgrades whole images only, so an older
        // header is never ready and the logger is read instead.
        const bool ready = !convert;
        if (ready) {
            RequireWholeTransfer(comms.ReadSwapped(header.data(), kConfigHeaderSize, MemoryArea::Configuration, 0),
                                 kConfigHeaderSize);
        }
        UpdateProgress(progress, [](IProgress& p) { p.StageStep(1); });
        if (ready) {
            UpdateProgress(progress, [](IProgress& p) { p.SetOperation("Searching for matching Configuration"); });
            // A matching file that cannot be loaded is no failure of the command: the file
            // exceptions caught below leave the result at 0, and the image is then read from the
            // logger. Other exceptions leave the method.
            try {
                std::string found;
                bool upgraded = false;
                std::string upgradedName;
                // Loading the file sets the process's display-module mode;
                // the mode of whatever is current stays until this becomes so.
                struct KeepDisplayMode {
                    std::optional<bool>& loaded;
                    const bool before = DisplayModuleMode;
                    ~KeepDisplayMode()
                    {
                        // Records the mode before putting the old one back. If the mode was false
                        // and the file set it to true, loaded becomes true and the process returns
                        // to false. As a destructor this also runs when Load throws.
                        loaded = DisplayModuleMode;
                        DisplayModuleMode = before;
                    }
                };
                bool loaded = false;
                if (filer->FindMatchingConfigFile(header.data(), header.size(), &found)) {
                    KeepDisplayMode keep{m_loadedDisplayMode};
                    loaded = filer->Load(found, &upgraded, &upgradedName);
                }
                // The guard has stored a mode even if Load returned false, so it is discarded
                // unless the file was really loaded.
                if (!loaded)
                    m_loadedDisplayMode.reset();
                if (loaded) {
                    result = kConfigFromMatchingFile;
                    std::string name = found;
                    if (upgraded) {
                        // The conversion changed the image, and GetConfiguration would refuse it
                        // with the old CRC.
                        m_document->SetImageCrc(m_document->ComputeImageCrc());
                        result |= kConfigUpgraded;
                        if (!upgradedName.empty())
                            name = upgradedName;
                    }
                    if (fileName)
                        *fileName = name;
                    UpdateProgress(progress, [](IProgress& p) { p.SetOperation("Matching Configuration found"); });
                }
            } catch (const EFileNotFound&) {
                result = 0;
                // Leaving Load by an exception runs the guard's destructor too, so the mode it
                // stored is discarded here.
                m_loadedDisplayMode.reset();
            } catch (const EFileVersion&) {
                result = 0;
                m_loadedDisplayMode.reset();
            } catch (const EFileFormat&) {
                result = 0;
                m_loadedDisplayMode.reset();
            }
        }
    }
    // Completes the two-step stage even when the search was switched off or found nothing.
    UpdateProgress(progress, [](IProgress& p) { p.StageStep(2); });

    // Reached with 0 when the search is off, the version is older, no file matched or the match
    // could not be loaded.
    if (result == 0) {
        UpdateProgress(progress, [](IProgress& p) { p.SetOperation("Reading Configuration"); });
        std::int32_t size = m_document->GetImageSize();
        if (convert) {
            // An older image has its own size, known to the conversion chain. One above 1,048,576
            // bytes is treated as size 0, which skips the transfer and leaves the result at 0.
            size = filer->GetConvertVect()->GetImageSize(version);
            if (size > kMaxOldImageSize)
                size = 0;
        }
        if (size > 0) {
            UpdateProgress(progress, [size](IProgress& p) { p.BeginStage(80, size); });
            // The read fills every byte, so the buffer is not cleared first.
            const auto image = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
            RequireWholeTransfer(comms.ReadSwapped(image.get(), size, MemoryArea::Configuration, 0, StageStepCallback,
                                                   progress),
                                 size);
            if (!convert) {
                if (!m_document->SetImage(image.get(), size, version))
                    throw EAbort("Config version incompatible.");
                result = kConfigFromDevice;
            } else {
                Bytes converted;
                std::int16_t newVersion = 0;
                // The converted image may differ in length from the one read, so SetImage gets the
                // new size and version while size keeps the old length for the customisations
                // below.
                if (filer->GetConvertVect()->Convert(image.get(), version, converted, newVersion)) {
                    if (!m_document->SetImage(converted.data(), static_cast<std::int32_t>(converted.size()),
                                              newVersion))
                        throw EAbort("Config version incompatible.");
                    result = kConfigFromDevice | kConfigUpgraded;
                }
            }
        }
        if (result != 0) {
            // A logger never sent a configuration holds one without a name:
            // it gets no file name rather than one of an extension alone.
            const std::string name = ImageConfigName(m_document->GetConstImage());
            if (fileName && !name.empty())
                *fileName = AppendPathName(GetNamedDirectory(KvrConfigFilesDir, true),
                                           name + "." + filer->GetVersionedName());
            // The block follows the image as the logger stores it, so the offset is the size read,
            // not the converted one: an old image of 3000 bytes has its block at 3000 even if it
            // grows to 3200.
            if (ReadCustomisations(comms, progress, static_cast<std::uint32_t>(size))) {
                // Kept with the document read, as a matching file's is.
                m_loadedDisplayMode = filer->GetCarriedDisplayMode();
            } else {
                // Without a block, the last stage is finished in a single step.
                UpdateProgress(progress, [](IProgress& p) {
                    p.BeginStage(95, 1);
                    p.StageStep(1);
                });
            }
            if (result & kConfigUpgraded) {
                // As an upgraded file is read: the chain's follow-ups carry
                // what the newer image has no room for into the device tree.
                filer->FinishReading(true);
                // Comes after the conversion and FinishReading, so that the CRC matches the final
                // image.
                m_document->SetImageCrc(m_document->ComputeImageCrc());
            }
        }
    }
    UpdateProgress(progress, [](IProgress& p) {
        p.Finish();
        p.SetOperation("Get Configuration complete");
    });
    return result;
}

// Returns false if the image announces no block that can be read here, and true once one was
// transferred. A length that no sender writes raises EFileFormat, which GetConfiguration reports
// as a corrupt section.
bool CxQVDeviceConfigSendRecv::ReadCustomisations(CDeviceComms& comms, IProgress* progress, std::uint32_t at)
{
    // Length, version and CRC of the block stand in the image, so the document must already hold
    // the image just read.
    const std::uint8_t* image = m_document->GetConstImage();
    const std::uint32_t length = ReadImageUInt32(image, ci::kCustomisationSizeOffset);
    const auto blockVersion = static_cast<std::uint16_t>(ReadImageInt16(image, ci::kCustomisationVersionOffset));
    const std::uint32_t crc = ReadImageUInt32(image, ci::kCustomisationCrcOffset);
    // Unsigned arithmetic: an area of 1000 bytes and an image of 1200 give 4294967096, not -200,
    // and the comparison below then lets practically any length through.
    const std::uint32_t room =
        m_document->GetFamilyInfo()->ConfigAreaSize - static_cast<std::uint32_t>(m_document->GetImageSize());
    if (blockVersion != kCustomisationVersion || length == 0 || length > room)
        return false;
    // The family's room wraps for this logger, so the length the logger
    // gives is held to what a sender ever writes.
    if (length > kCustomisationCapacity || length % 4 != 0)
        throw EFileFormat();
    // The capacity check above must come first; it bounds the length before it is converted to a
    // signed count.
    const int count = static_cast<int>(length);
    UpdateProgress(progress, [count](IProgress& p) {
        p.BeginStage(95, count);
        p.SetOperation("Reading User Customisations");
    });
    Bytes block(length);
    RequireWholeTransfer(
        comms.ReadSwapped(block.data(), count, MemoryArea::Configuration, at, StageStepCallback, progress), count);
    // The CRC covers the bytes as transferred, so it is taken before decompression can replace the
    // block.
    const bool sound = CalcCrc32(block.data(), count) == crc;

    // A block that decompresses was stored compressed; one that does not, raw.
    {
        Compression::CodecPtr codec(Compression::GetCodec());
        // Output goes to a separate buffer because the input still reads from block; after a
        // failed attempt it is dropped and block stays untouched.
        Bytes plain;
        Compression::CStlInStream<Bytes::const_iterator> input(block.begin(), block.end());
        Compression::CStlOutStream<Bytes> output(std::back_inserter(plain));
        if (codec->Decompress(input, output) == 0)
            block = std::move(plain);
    }

    if (sound) {
        // Takes the size from block, since count is still the transferred length and no longer
        // fits after decompression.
        m_document->GetFiler()->ReadCustomisationBlock(block.data(), block.size());
        UpdateProgress(progress, [](IProgress& p) { p.SetOperation("User Customisations read"); });
    } else {
        ShowCommsErrorMessage(QStringLiteral("The user customisation data could not be read from the device."),
                              QStringLiteral("Configuration Warning"), MB_OK | MB_ICONWARNING);
    }
    // Also true after a CRC mismatch: the block was present and its stage has run, but its
    // contents were not handed to the filer and the user has been warned.
    return true;
}
