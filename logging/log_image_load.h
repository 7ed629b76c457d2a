#pragma once

#include "logging/log_image.h"

#include <string>

class CDeviceConfig;
class IProgress;

// Loads a log image for conversion into the configuration: the image's own
// configuration replaces the document's, and its customisations are taken
// when they match what the configuration records. Without a configuration
// the user is warned ("No configuration found") and false comes back; so
// also when the user stops at a customisations question. Quiet mode collects
// the warnings with the unattended unload's messages and answers Yes.
// Failures raise the exceptions of ReadLogImage; a configuration the
// document refuses raises EFileFormat.
bool LoadLogImage(const std::string& path, CDeviceConfig& config, bool quiet, IProgress* progress,
                  LogImageContents& contents);

namespace log_image_texts {
inline constexpr const char* kNoConfiguration =
    "There is no configuration stored in the logging image.\nA convert will result in inaccurate or corrupt data.";
inline constexpr const char* kNoConfigurationCaption = "No configuration found";
inline constexpr const char* kCustomisationsBad =
    "Warning : There was an error reading the user customisations section from the image file.\r\nThis may "
    "result in incorrect channel names in the converted logfile.";
inline constexpr const char* kCustomisationsMissing =
    "Warning : The user customisations section is missing from the image file.\r\nThis may result in incorrect "
    "channel names in the converted logfile.";
inline constexpr const char* kContinueQuestion = "Do you want to continue ?";
inline constexpr const char* kReadErrorCaption = "Read error";
} // namespace log_image_texts
