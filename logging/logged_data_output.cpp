/*
 * Keeps a logged-data file under a hidden work name until it can take its real one. Create or
 * Adopt provides the work file, the caller fills it through WorkPath, and Commit or KeepPartial
 * syncs it and gives it the first free name. Naming adds a second name to the same file and then
 * removes the hidden one, so an existing file makes the step fail instead of being replaced.
 * m_work is empty whenever there is no work file, which is what Discard, Adopt and TakeName test.
 * Failures are reported through errno.
 */
#include "logging/logged_data_output.h"

#include "details/logged_data_filer.h"
#include "foundation/string_utils.h"
#include "platform/file_claims.h"
#include "platform/file_names.h"
#include "platform/paths.h"
#include "platform/positioned_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// Bounds the search for a free name, both for work names and for final ones; when it runs out, the
// error is EEXIST.
constexpr int kNameTries = 10000;

struct SplitName {
    std::string folder; // with its delimiter
    std::string stem;
    std::string extension; // with its dot
};

// The three parts joined again give the path back. "a/run.01.ld" splits into "a/", "run.01" and
// ".ld"; a name whose only dot is its first character is all stem.
SplitName Split(const std::string& path)
{
    const std::size_t at = FileNamePosition(path);
    SplitName split;
    split.folder = path.substr(0, at);
    const std::string name = path.substr(at);
    const std::size_t dot = name.rfind('.');
    split.stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    split.extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    return split;
}

// A hidden name of its own beside the wanted one.
std::string WorkName(const SplitName& split)
{
    // "run.ld" becomes a name like ".run.ld.1a2b3c4d.part". RemoveLeftWorkFiles recognises work
    // files by this very form, so the two must change together.
    return split.folder + "." + split.stem + split.extension +
        FormatString(".%08x.part", QRandomGenerator::global()->generate());
}

// Removes the work files of the wanted name's kind that no copy holds: each
// live one is held by its output, so what is left was left by a program that
// ended without finishing it.
void RemoveLeftWorkFiles(const SplitName& split)
{
    const QString folder = NativePathText(split.folder.empty() ? std::string(".") : split.folder);
    // Escaped, or the extension's dot would match any character.
    const QString extension = QRegularExpression::escape(QString::fromStdString(split.extension));
    // The stem is left open, so work files of other wanted names in the folder are swept as well,
    // provided they have the same extension.
    const QRegularExpression work(QStringLiteral("^\\..+") + extension + QStringLiteral("\\.[0-9a-f]{8}\\.part$"));
    // Work names start with a dot, so hidden files have to be asked for.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (work.match(name).hasMatch())
            DeleteUnlessHeld(split.folder + PathFromNativeText(name));
    }
}

// Opens the file afresh by its path, because the output keeps no open handle on what the caller
// wrote.
bool SyncFile(const std::string& path)
{
    PositionedFile file;
    if (!file.Open(path, PositionedFile::OpenRead) || !file.Sync()) {
        errno = file.LastError();
        return false;
    }
    return true;
}

} // namespace

CLoggedDataOutput::CLoggedDataOutput(std::string wantedPath) : m_wanted(std::move(wantedPath)) {}

CLoggedDataOutput::~CLoggedDataOutput()
{
    // After a successful Commit or KeepPartial there is no work file left, so this deletes only
    // what was never named.
    Discard();
}

std::string CLoggedDataOutput::Candidate(const std::string& wantedPath, int attempt)
{
    if (attempt == 0)
        return wantedPath;
    const SplitName split = Split(wantedPath);
    // Counts at most two digits at the stem's end; digits before them belong to the prefix. For
    // "run123" the prefix is "run1" and the base 23, so attempt 1 gives "run124".
    std::size_t digits = 0;
    while (digits < 2 && digits < split.stem.size() &&
           std::isdigit(static_cast<unsigned char>(split.stem[split.stem.size() - 1 - digits])) != 0)
        ++digits;
    if (digits == 0)
        return split.folder + split.stem + FormatString("-%02d", attempt) + split.extension;
    const std::string prefix = split.stem.substr(0, split.stem.size() - digits);
    const long base = std::strtol(split.stem.c_str() + prefix.size(), nullptr, 10);
    // The width is a minimum: "run07" goes on to "run08", and "run99" to "run100".
    return split.folder + prefix + FormatString("%0*ld", static_cast<int>(digits), base + attempt) + split.extension;
}

bool CLoggedDataOutput::Create()
{
    // A second call drops the earlier work file instead of leaving it behind.
    Discard();
    const SplitName split = Split(m_wanted);
    RemoveLeftWorkFiles(split);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string work = WorkName(split);
        PositionedFile file;
        if (file.Open(work, PositionedFile::OpenWrite | PositionedFile::OpenNew)) {
            // Another copy's sweep may remove it before it is held: a new
            // name is tried then.
            if (m_hold.Hold(work)) {
                m_work = work;
                return true;
            }
            // The new file could not be held. ENOENT means it had already vanished, so another
            // name is worth trying; any other error would only come again.
            QFile::remove(NativePathText(work));
            if (m_hold.LastError() == ENOENT)
                continue;
            errno = m_hold.LastError();
            return false;
        }
        if (file.LastError() != EEXIST) {
            errno = file.LastError();
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

bool CLoggedDataOutput::Adopt(CLoggedDataOutput& other)
{
    // Tested before Discard, so asking for the file of an empty output does not cost this one its
    // own.
    if (other.m_work.empty()) {
        errno = ENOENT;
        return false;
    }
    Discard();
    const SplitName split = Split(m_wanted);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string work = WorkName(split);
        int error = 0;
        if (LinkWithoutReplacing(other.m_work, work, error)) {
            // The other's hold keeps the file until this one holds it.
            m_hold.Hold(work);
            // Removes the other's name only; the contents live on under the new one. The other
            // output is left without a work file.
            other.Discard();
            m_work = work;
            return true;
        }
        if (error != EEXIST) {
            errno = error;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

std::string CLoggedDataOutput::TakeName(const std::string& wanted)
{
    if (m_work.empty()) {
        errno = ENOENT;
        return std::string();
    }
    // Cleared on each call, so SyncError speaks of the latest attempt to take a name.
    m_syncError = 0;
    // Synced before the name is given, so a file under its final name has its contents on the
    // disk. On failure the work file stays held, and the call can be repeated.
    if (!SyncFile(m_work)) {
        m_syncError = errno;
        return std::string();
    }
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string name = Candidate(wanted, attempt);
        int error = 0;
        if (LinkWithoutReplacing(m_work, name, error)) {
            Discard();
            // The name is not there after a power cut until the folder is synced.
            if (!SyncFolderEntries(name.substr(0, FileNamePosition(name))))
                m_syncError = errno;
            return name;
        }
        // Only a name already taken leads on to the next candidate; other errors end the search
        // and keep the work file.
        if (error != EEXIST) {
            errno = error;
            return std::string();
        }
    }
    errno = EEXIST;
    return std::string();
}

std::string CLoggedDataOutput::Commit()
{
    return TakeName(m_wanted);
}

std::string CLoggedDataOutput::KeepPartial()
{
    return TakeName(PartialLoggedDataFileName(m_wanted));
}

void CLoggedDataOutput::Discard()
{
    if (m_work.empty())
        return;
    // Deleted while still held, so the file never lies there without a holder for another output's
    // sweep to find.
    QFile::remove(NativePathText(m_work));
    m_hold.Release();
    m_work.clear();
}
