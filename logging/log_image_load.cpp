/*
 * Loads a log image into a configuration by running ReadLogImage with a callback that installs the
 * image's configuration and then checks its customisations. The order matters: the customisations
 * are judged by the size and CRC recorded in that configuration and read into it afterwards. The
 * callback's answer decides whether the rest of the image is read.
 */
#include "logging/log_image_load.h"

#include "comms/comms_messages.h"
#include "config/file/device_config_filer.h"
#include "device/device_config.h"
#include "foundation/crc.h"
#include "foundation/device_family.h"
#include "foundation/file_exceptions.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "logging/log_conversion.h"

#include <cstring>

namespace {

// Offsets into the configuration image of the two 32-bit values that describe the customisations.
constexpr std::size_t kCustomisationCrc = 8;
constexpr std::size_t kCustomisationSize = 16;

std::uint32_t Get32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// The customisations question; true to go on without them.
bool GoOn(const char* warning, bool quiet)
{
    if (quiet) {
        AddCommsQuietMessage(QString::fromUtf8(warning));
        return true;
    }
    PromptRequest request;
    request.Text = QString::fromUtf8(warning) + "\r\n\r\n" + QString::fromUtf8(log_image_texts::kContinueQuestion);
    request.Caption = QString::fromUtf8(log_image_texts::kReadErrorCaption);
    // No is the preselected button, and any answer but Yes stops the load.
    request.Flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
    return GetPromptSeam().Ask(request) == IDYES;
}

} // namespace

bool LoadLogImage(const std::string& path, CDeviceConfig& config, bool quiet, IProgress* progress,
                  LogImageContents& contents)
{
    const DeviceFamilyInfo* family = config.GetFamilyInfo();
    // Without a logging block size the records cannot be measured, so this returns false before
    // the file is opened, and without a warning.
    if (family == nullptr || family->LoggingBlockSize == 0)
        return false;
    if (progress != nullptr) {
        progress->BeginUpdate();
        progress->Reset();
        progress->SetDetail("Loading image file :");
        progress->EndUpdate();
    }
    const LogImageRead read = ReadLogImage(
        path, family->ConfigVersion, family->LoggingBlockSize, progress, contents, [&](LogImageContents& c) {
            // From here on the configuration is the image's. A later false return, such as No to a
            // question below, does not bring the former one back.
            if (!config.SetImage(c.configImage.data(), static_cast<std::int32_t>(c.configImage.size()),
                                 c.header.version10))
                throw EFileFormat(path, "Loading configuration from log image");
            const std::uint8_t* image = c.configImage.data();
            const std::uint32_t recorded = Get32(image + kCustomisationSize);
            if (!c.customisations.empty()) {
                // The size is compared first, so the CRC is worked out only for a block of the
                // recorded length: 100 bytes against a recorded 120 fail at once.
                const bool matches =
                    c.customisations.size() == recorded &&
                    CalcCrc32(c.customisations.data(), static_cast<int>(c.customisations.size())) ==
                        Get32(image + kCustomisationCrc);
                // Going on leaves the mismatched customisations unapplied, though they stay in
                // contents.
                if (!matches)
                    return GoOn(log_image_texts::kCustomisationsBad, quiet);
                CDeviceConfigFiler* filer = config.GetFiler();
                if (filer != nullptr)
                    filer->ReadCustomisationBlock(c.customisations.data(), c.customisations.size());
            } else if (recorded != 0) {
                // The configuration records customisations but none were read, as with a header
                // version below 2.
                return GoOn(log_image_texts::kCustomisationsMissing, quiet);
            }
            return true;
        });
    // Stopped gets no warning here because the user has already answered a question.
    if (read == LogImageRead::NoConfiguration)
        ShowLoggingWarning(QString::fromUtf8(log_image_texts::kNoConfiguration),
                           QString::fromUtf8(log_image_texts::kNoConfigurationCaption), quiet);
    return read == LogImageRead::Loaded;
}
