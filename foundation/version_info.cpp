/*
 * Looks up the program's version strings by sub-block path in a table built from the constants of
 * platform/version_resource.h. Each named getter builds a path and passes it to
 * GetFileVersionString, which builds the table anew and lets FindVersionString search it. No state
 * is kept between calls.
 */
#include "foundation/version_info.h"

#include "platform/ansi_text.h"
#include "platform/version_resource.h"

#include <QStringList>

namespace {

// Used for both the table and the getters' paths, so the two agree; a translation changed in only
// one place would make every getter return "".
const char* const kProgramTranslation = "0C0904E4";

QString VersionPath(const char* name)
{
    return QStringLiteral("\\StringFileInfo\\%1\\%2").arg(QLatin1String(kProgramTranslation), QLatin1String(name));
}

} // namespace

VersionStringTable ProgramVersionStrings()
{
    return VersionStringTable{
        QString::fromLatin1(kProgramTranslation),
        {
            {QStringLiteral("CompanyName"), QString::fromUtf8(KVR_VERSION_COMPANY_NAME)},
            {QStringLiteral("FileDescription"), QString::fromUtf8(KVR_VERSION_FILE_DESCRIPTION)},
            {QStringLiteral("FileVersion"), QString::fromUtf8(KVR_VERSION_FILE_VERSION)},
            {QStringLiteral("LegalCopyright"), QString::fromUtf8(KVR_VERSION_LEGAL_COPYRIGHT)},
        }};
}

std::string FindVersionString(const VersionStringTable& table, const QString& subBlock)
{
    // "\StringFileInfo\<translation>\<name>"; key names match without regard to case.
    const QStringList parts = subBlock.split(QLatin1Char('\\'));
    // The leading backslash makes the first part empty, so "\StringFileInfo\0C0904E4\FileVersion"
    // splits into four parts. Without that backslash there are three, and with a trailing one
    // five; both are refused.
    if (parts.size() != 4 || !parts[0].isEmpty() ||
        parts[1].compare(QLatin1String("StringFileInfo"), Qt::CaseInsensitive) != 0 ||
        parts[2].compare(table.Translation, Qt::CaseInsensitive) != 0)
        return std::string();
    for (const auto& [name, value] : table.Values) {
        if (name.compare(parts[3], Qt::CaseInsensitive) != 0)
            continue;
        // The text ends at the first NUL, and the first matching name wins.
        const qsizetype nul = value.indexOf(QChar(u'\0'));
        return UnicodeToAnsi(nul < 0 ? value : value.left(nul));
    }
    return std::string();
}

std::string GetFileVersionString(const QString& subBlock)
{
    return FindVersionString(ProgramVersionStrings(), subBlock);
}

std::string GetFileVersionText()
{
    return GetFileVersionString(VersionPath("FileVersion"));
}

std::string GetLegalCopyrightText()
{
    return GetFileVersionString(VersionPath("LegalCopyright"));
}

std::string GetCompanyNameText()
{
    return GetFileVersionString(VersionPath("CompanyName"));
}

std::string GetFileDescriptionText()
{
    return GetFileVersionString(VersionPath("FileDescription"));
}
