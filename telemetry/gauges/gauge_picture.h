#pragma once

#include "platform/exception.h"

#include <QImage>

#include <string>

// A picture file that cannot be shown.
class EInvalidGraphic : public Exception {
public:
    explicit EInvalidGraphic(const std::string& message) : Exception(message) {}
};

inline constexpr std::int64_t kMaxPictureFileBytes = 64ll * 1024 * 1024;
inline constexpr int kMaxPictureAllocationMegabytes = 256;

// The picture of a bitmap, JPEG or PNG file. Layouts name any file as their
// picture, so the file must be a regular file (a device or a pipe is refused
// at once) of at most 64 MB, and decoding may take at most 256 MB; metafiles
// (".emf", ".wmf") are refused with a message of their own. Raises the file
// opening's errors or EInvalidGraphic.
QImage LoadGaugePicture(const std::string& fileName);
