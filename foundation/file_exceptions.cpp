#include "foundation/file_exceptions.h"

#include "foundation/system_error_text.h"

EFileFormat::EFileFormat() : Exception(std::string("File format not valid")) {}
EFileFormat::EFileFormat(const std::string& fileName) : Exception("File format not valid - " + fileName) {}
EFileFormat::EFileFormat(const std::string& fileName, const std::string& detail)
    : Exception("File format not valid " + fileName + " - " + detail)
{
}

EFileRead::EFileRead(const std::string& fileName) : Exception("File read error - " + fileName) {}

EFileWrite::EFileWrite() : Exception(std::string("File write error")) {}
EFileWrite::EFileWrite(const std::string& fileName) : Exception("File write error - " + fileName) {}
EFileWrite::EFileWrite(const std::string& fileName, const std::string& detail)
    : Exception("File write error " + fileName + " - " + detail)
{
}

EFileNotFound::EFileNotFound() : Exception(std::string("File not found")) {}
EFileNotFound::EFileNotFound(const std::string& fileName) : Exception("File not found - " + fileName) {}

EFileCantRead::EFileCantRead(const std::string& fileName, const std::string& reason)
    : Exception("Cannot open file for read - " + fileName + "\n" + reason)
{
}

EFileCantWrite::EFileCantWrite() : Exception(std::string("Cannot open file for write.")) {}
EFileCantWrite::EFileCantWrite(const std::string& fileName)
    : Exception("Cannot open file for write - " + fileName)
{
}

EFileVersion::EFileVersion() : Exception(std::string("File version incompatible")) {}
EFileVersion::EFileVersion(const std::string& fileName) : Exception("File version incompatible - " + fileName) {}

ESystemError::ESystemError(std::int32_t errorCode) : Exception(SystemErrorText(errorCode)), ErrorCode(errorCode) {}
ESystemError::ESystemError(const std::string& text, std::int32_t errorCode)
    : Exception(text + "\n" + SystemErrorText(errorCode)), ErrorCode(errorCode)
{
}
