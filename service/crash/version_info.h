#pragma once

#include "service/files/file_path.h"

#include <string>

namespace qrn {

// The version texts of a file. The program carries its own as build-time
// constants; any other file has none, so all its texts are empty.
class CVersionInfo {
public:
    // The running program's, with its full path.
    CVersionInfo();
    explicit CVersionInfo(const CFilePath& file);

    const std::wstring& GetCompanyName() const { return m_companyName; }
    const std::wstring& GetProductDescription() const { return m_productDescription; }
    const std::wstring& GetFileVersion() const { return m_fileVersion; }
    const std::wstring& GetFileDescription() const { return m_fileDescription; }
    const std::wstring& GetProductName() const { return m_productName; }
    const std::wstring& GetLegalCopyright() const { return m_legalCopyright; }
    const std::wstring& GetInternalName() const { return m_internalName; }
    const std::wstring& GetOriginalFileName() const { return m_originalFileName; }
    const std::wstring& GetModulePath() const { return m_modulePath; }

    // A text by its value name ("ProductName", "FileVersion", ...); empty when
    // the file has no such text.
    std::wstring GetValue(const std::wstring& name) const;

private:
    void ReadValues(const CFilePath& file);

    bool m_isProgram = false;
    std::wstring m_companyName;
    std::wstring m_productDescription;
    std::wstring m_fileVersion;
    std::wstring m_fileDescription;
    std::wstring m_productName;
    std::wstring m_legalCopyright;
    std::wstring m_internalName;
    std::wstring m_originalFileName;
    std::wstring m_modulePath;
};

} // namespace qrn
