#include "service/crash/version_info.h"

#include "service/crash/version_texts.h"
#include "service/files/module_paths.h"
#include "service/files/native_path.h"

#include <sys/stat.h>

namespace qrn {

namespace {

bool SameFile(const CFilePath& a, const CFilePath& b)
{
    struct stat first {}, second {};
    return ::stat(files::Native(a.Text()).c_str(), &first) == 0 &&
           ::stat(files::Native(b.Text()).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

CVersionInfo::CVersionInfo()
{
    const CFilePath program = qrn::GetModulePath();
    if (program.IsEmpty())
        return;
    m_modulePath = program.Text();
    ReadValues(program);
}

CVersionInfo::CVersionInfo(const CFilePath& file)
{
    ReadValues(file);
}

void CVersionInfo::ReadValues(const CFilePath& file)
{
    m_isProgram = SameFile(file, qrn::GetModulePath());
    m_companyName = GetValue(L"CompanyName");
    m_productDescription = GetValue(L"ProductDescription");
    m_fileVersion = GetValue(L"FileVersion");
    m_fileDescription = GetValue(L"FileDescription");
    m_productName = GetValue(L"ProductName");
    m_legalCopyright = GetValue(L"LegalCopyright");
    m_internalName = GetValue(L"InternalName");
    m_originalFileName = GetValue(L"OriginalFileName");
}

std::wstring CVersionInfo::GetValue(const std::wstring& name) const
{
    if (!m_isProgram)
        return {};
    static constexpr struct {
        const wchar_t* name;
        const wchar_t* value;
    } kTexts[] = {
        {L"CompanyName", version::kCompanyName},         {L"ProductDescription", version::kProductDescription},
        {L"FileVersion", version::kFileVersion},         {L"FileDescription", version::kFileDescription},
        {L"ProductName", version::kProductName},         {L"LegalCopyright", version::kLegalCopyright},
        {L"InternalName", version::kInternalName},       {L"OriginalFileName", version::kOriginalFileName},
    };
    for (const auto& text : kTexts) {
        if (name == text.name)
            return text.value;
    }
    return {};
}

} // namespace qrn
