// The folders and files of the file manager: how a folder's files are listed
// and how a file is brought into the personal folder.
#include "app/files/file_manager.h"

#include "app/files/file_conversions.h"
#include "app/files/file_transfer.h"
#include "foundation/file_utils.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/file_names.h"
#include "platform/file_status.h"
#include "platform/paths.h"

#include <QLocale>

namespace {

bool IsFolderKind(int kind)
{
    return kind >= 0 && kind < NamedDirectoryCount;
}

// File names compare as the program's users expect from their files: without
// regard to letter case.
bool SameFileName(const std::string& a, const std::string& b)
{
    return QString::compare(AnsiToUnicode(a), AnsiToUnicode(b), Qt::CaseInsensitive) == 0;
}

std::string FolderPart(const std::string& path)
{
    return path.substr(0, FileNamePosition(path));
}

// The extension with its dot; "" when the name has none.
std::string ExtractFileExt(const std::string& path)
{
    const std::string name = path.substr(FileNamePosition(path));
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension)
{
    const std::size_t namePos = FileNamePosition(path);
    const std::size_t dot = path.rfind('.');
    const std::string stem = dot == std::string::npos || dot < namePos ? path : path.substr(0, dot);
    return stem + extension;
}

} // namespace

bool IsInSharedFolder(const std::string& path, int sharedKind)
{
    if (!IsFolderKind(sharedKind))
        return false;
    return SameFileName(FolderPart(path), IncludeTrailingBackslash(GetDefaultDirectory(sharedKind)));
}

bool IsInFileManagerFolders(const std::string& path, int sharedKind, int personalKind)
{
    if (IsInSharedFolder(path, sharedKind))
        return true;
    if (!IsFolderKind(personalKind))
        return false;
    return SameFileName(FolderPart(path), IncludeTrailingBackslash(GetNamedDirectory(personalKind, true)));
}

// ---- folders ------------------------------------------------------------------

void TFormFileManager::CPath::SetPath(const std::string& path)
{
    m_path = IncludeTrailingBackslash(path);
}

TFormFileManager::CSharedPath::CSharedPath() : CPath(0, QStringLiteral("Read-only"))
{
}

void TFormFileManager::CSharedPath::SetKind(int kind)
{
    if (IsFolderKind(kind))
        SetPath(GetDefaultDirectory(kind));
}

TFormFileManager::CPersonalPath::CPersonalPath() : CPath(1, QString())
{
}

void TFormFileManager::CPersonalPath::SetKind(int kind)
{
    if (IsFolderKind(kind))
        SetPath(GetNamedDirectory(kind, true));
}

// ---- files --------------------------------------------------------------------

TFormFileManager::CFile::CFile(const CPath* folder, const std::string& fileName, const QDateTime& modified)
    : m_folder(folder)
{
    SetName(fileName);
    m_modified = modified.toLocalTime();
}

void TFormFileManager::CFile::SetName(const std::string& fileName)
{
    m_fileName = fileName;
    m_title = ExtractFileTitle(fileName);
    m_extension = ExtractFileExt(fileName);
    if (!m_extension.empty() && m_extension.front() == '.')
        m_extension.erase(0, 1);
}

QString TFormFileManager::CFile::GetLocationText() const
{
    return m_folder->GetLabel();
}

const std::string& TFormFileManager::CFile::GetFolder() const
{
    return m_folder->GetPath();
}

std::string TFormFileManager::CFile::GetFullPath() const
{
    return AppendPathName(m_folder->GetPath(), m_fileName);
}

int TFormFileManager::CFile::GetLocation() const
{
    return m_folder->GetLocation();
}

QString TFormFileManager::CFile::GetModifiedText() const
{
    return QLocale().toString(m_modified, QLocale::ShortFormat);
}

// ---- listing and placing ----------------------------------------------------------

void TFormFileManager::AddFolderFiles(const CPath& folder)
{
    // Without a folder there is nothing to search: an empty path would search
    // the working folder instead.
    if (folder.GetPath().empty())
        return;
    QStringList patterns{QStringLiteral("*.") + AnsiToUnicode(m_extension)};
    if (!m_extraPattern.isEmpty())
        patterns.append(m_extraPattern);
    const std::vector<FileSearchRecord> entries = FindFiles(folder.GetPath() + "*", PlainFilesMask);
    for (const QString& pattern : patterns) {
        // Extensions are matched whatever their letter case, as the files'
        // users are used to.
        const QString lowered = pattern.toLower();
        for (const FileSearchRecord& entry : entries) {
            if (entry.Name.isEmpty() || !MatchesFilePattern(entry.Name.toLower(), lowered))
                continue;
            m_files.push_back(std::make_unique<CFile>(&folder, UnicodeToAnsi(entry.Name), entry.LastWriteTime));
        }
    }
}

int TFormFileManager::PlaceFile(const std::string& sourceFolder, const std::string& sourceName,
                                const std::string& newName, int rowIndex)
{
    if (m_personalFolder.GetPath().empty())
        return 1;
    const std::string source = AppendPathName(sourceFolder, sourceName);
    const std::string destinationName =
        ChangeFileExt(newName.empty() ? sourceName : newName, "." + m_extension);
    const std::string destination = AppendPathName(m_personalFolder.GetPath(), destinationName);
    if (PathNameTaken(destination))
        return 2;

    const bool written = LowerCaseString(ExtractFileExt(destination)) != LowerCaseString(ExtractFileExt(source))
        ? ConvertFile(source, destination)
        : CopyFileNoReplace(source, destination);
    if (!written)
        return 1;
    for (const FileSearchRecord& entry : FindFiles(destination, PlainFilesMask)) {
        if (UnicodeToAnsi(entry.Name) != destinationName)
            continue;
        m_files.push_back(std::make_unique<CFile>(&m_personalFolder, destinationName, entry.LastWriteTime));
        AddFileRow(m_files.back().get(), rowIndex);
        return 0;
    }
    return 1;
}

bool TFormFileManager::ConvertFile(const std::string& source, const std::string& destination)
{
    // The conversion writes beside the destination and the result takes its
    // name only when complete, so a failed conversion leaves no broken file.
    // It writes under the destination's own name, in a hidden folder of its
    // own, as a configuration records the title it is saved under.
    const std::string folder = TemporaryPathBeside(destination);
    if (MakeDirectory(folder) != 0)
        return false;
    const std::string temporary = AppendPathName(folder, destination.substr(FileNamePosition(destination)));
    bool written = false;
    try {
        IFileConversions& conversions = GetFileConversions();
        if (m_personalKind == KvrConfigFilesDir)
            written = conversions.ConvertConfiguration(source, temporary);
        else if (m_personalKind == CommsSetupFilesDir)
            written = conversions.ConvertCommsSetup(source, temporary);
        written = written && RenameFileNoReplace(temporary, destination);
    } catch (...) {
        written = false;
    }
    if (!written)
        RemoveFileName(temporary);
    RemoveEmptyFolder(folder);
    return written;
}
