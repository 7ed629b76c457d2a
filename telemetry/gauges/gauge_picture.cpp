/*
 * Turns a picture file into a decoded image, or throws at the first check that fails. The name is
 * checked first, then the content is read into memory under a size limit, and Qt picks the format
 * from those bytes before decoding. The extension only serves to refuse metafiles; a PNG named
 * .bmp still loads.
 */
#include "telemetry/gauges/gauge_picture.h"

#include "foundation/file_open.h"
#include "platform/ansi_text.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cctype>
#include <istream>
#include <memory>

namespace {

std::string LowerExtension(const std::string& fileName)
{
    // A dot in a folder name does not count: in "maps.v2/track" the last dot is at 4 and the last
    // slash at 7, so the result is empty.
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = fileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string Quoted(const std::string& fileName)
{
    return "\"" + fileName + "\"";
}

} // namespace

QImage LoadGaugePicture(const std::string& fileName)
{
    const std::string extension = LowerExtension(fileName);
    if (extension == ".emf" || extension == ".wmf")
        throw EInvalidGraphic("The picture " + Quoted(fileName) + " is a metafile, which this program cannot show.");
    const std::unique_ptr<std::istream> in = OpenFileForRead(fileName);
    // Read as it comes, never more than one byte past the limit.
    QByteArray bytes;
    char chunk[64 * 1024];
    // A short last chunk puts the stream in a failed state yet still delivers bytes, so gcount and
    // not the stream's state ends the loop.
    while (in->read(chunk, sizeof(chunk)), in->gcount() > 0) {
        bytes.append(chunk, static_cast<qsizetype>(in->gcount()));
        if (bytes.size() > kMaxPictureFileBytes)
            throw EInvalidGraphic("The picture " + Quoted(fileName) + " is larger than 64 MB.");
    }

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The limit is static in Qt, so it holds for later QImageReaders elsewhere in the process too.
    QImageReader::setAllocationLimit(kMaxPictureAllocationMegabytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "jpeg" && format != "png")
        throw EInvalidGraphic("The picture " + Quoted(fileName) + " is not a bitmap, JPEG or PNG picture.");
    QImage picture = reader.read();
    if (picture.isNull())
        throw EInvalidGraphic("The picture " + Quoted(fileName) + " cannot be read: "
                              + UnicodeToAnsi(reader.errorString()));
    return picture;
}
