// The save-or-discard prompts the main window asks before New, Open, Get and exit.
#include "workflow/config_open_save.h"
#include "workflow/current_configuration.h"

#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "workflow/main_form_view.h"

#include <QFileInfo>

namespace {

// Each row serves one query kind: ProtectedFile is shown when a changed configuration's own file
// is read-only, Unnamed when the configuration has no file yet. Both are decoded with fromLatin1,
// so the literals must stay within Latin-1.
struct QueryTexts {
    const char* ProtectedFile;
    const char* Unnamed;
};

// Indexed by the query kind: New, Open, Close.
const QueryTexts kQueryTexts[] = {
    {"The currently loaded configuration belongs to a file that may not be overwritten.\n"
     "Before you can create a new configuration you must choose to save the changes to a file or to discard the changes.",
     "The currently loaded configuration has not been saved to a file.\n"
     "Before you can create a new configuration you must choose to save the configuration to a file or to discard the "
     "currently loaded configuration."},
    {"The currently loaded configuration belongs to a file that may not be overwritten.\n"
     "Before you can open a file you must choose to save the changes to a file or to discard the configuration",
     "The currently loaded configuration has not been saved to a file.\n"
     "Before you can open a file you must choose to save the configuration to a file or to discard the changes."},
    {"The currently loaded configuration belongs to a file that may not be overwritten.\n"
     "Before you exit this program you must choose to save the changes to a file or to discard the changes.",
     "The currently loaded configuration has not been saved to a file.\n"
     "Before you exit this program you must choose to save the configuration to a file or to discard the "
     "configuration."},
};

} // namespace

// Looks the file up in its own folder and lets only an entry with exactly the same name decide. A
// file that is not found counts as unprotected, so the caller then asks the ordinary save
// question.
bool CConfigOpenSave::IsProtectedFile(const std::string& fileName)
{
    const QFileInfo file(AnsiToUnicode(fileName));
    for (const FileSearchRecord& found : FindFiles(file.absolutePath(), file.fileName(), AnyFileMask))
        if (found.Name == file.fileName())
            return (found.Attributes & FileAttrReadOnly) != 0;
    return false;
}

bool CConfigOpenSave::QueryNewConfiguration()
{
    return QuerySaveConfiguration(QueryKind::New);
}

bool CConfigOpenSave::QueryOpenConfiguration()
{
    return QuerySaveConfiguration(QueryKind::Open);
}

bool CConfigOpenSave::QueryCloseConfiguration()
{
    return QuerySaveConfiguration(QueryKind::Close);
}

// Has a kind of its own because it borrows only the wording of Open: a Yes here saves to the
// current file, where Open goes through SaveAs.
bool CConfigOpenSave::QueryOpenHandedOverFile()
{
    return QuerySaveConfiguration(QueryKind::HandedOverOpen);
}

// Save comes back as IDYES and Cancel as IDCANCEL. The callers test only these two, so Discard is
// whatever remains and needs no branch.
int CConfigOpenSave::AskSaveOrDiscard(const QString& text)
{
    PromptRequest request;
    request.Text = text;
    request.Caption = m_current.MainForm.GetCaption();
    request.Flags = MB_YESNOCANCEL | MB_ICONWARNING;
    request.ButtonTexts = {QStringLiteral("&Save"), QStringLiteral("&Discard"), QString()};
    return GetPromptSeam().Ask(request);
}

// True means the caller may replace or close the configuration: there was nothing to save, the
// user discarded it, or the save succeeded. Cancel answers false, and so does a save that was
// chosen but reported failure.
bool CConfigOpenSave::QuerySaveConfiguration(QueryKind kind)
{
    // A file handed over opens as File › Open opens it, and is asked for so.
    const QueryKind textKind = kind == QueryKind::HandedOverOpen ? QueryKind::Open : kind;
    // HandedOverOpen has no row in the table and must be mapped to Open before this index is
    // taken. A new kind needs either a row at its own value or such a mapping, or the index runs
    // past the end.
    const QueryTexts& texts = kQueryTexts[static_cast<int>(textKind)];
    const bool saveInPlace = kind == QueryKind::Close || kind == QueryKind::HandedOverOpen;
    bool answer = true;
    if (m_current.Modified && !m_current.FileName.empty()) {
        // A read-only file is never saved in place, not even on exit: Save leads to SaveAs for
        // every kind.
        if (IsProtectedFile(m_current.FileName)) {
            const int choice = AskSaveOrDiscard(QString::fromLatin1(texts.ProtectedFile));
            if (choice == IDCANCEL)
                return false;
            if (choice == IDYES)
                answer = SaveAs();
        } else {
            const int choice = ShowMessageBox(
                QStringLiteral("Changes have been made to the currently loaded configuration.\n"
                               "Do you want to save the changes ?"),
                m_current.MainForm.GetCaption(), MB_YESNOCANCEL | MB_ICONWARNING);
            if (choice == IDCANCEL)
                return false;
            if (choice == IDYES) {
                // On exit and before a handed-over file the changes are saved
                // in place; a save that fails keeps them, and the program, open.
                answer = saveInPlace ? SaveToFile(m_current.FileName) : SaveAs();
            }
        }
    }
    // The block above requires a file name, so a configuration without one gets its question here,
    // and saving it has to ask for a name.
    if (m_current.HasUnsavedUnnamedConfiguration()) {
        const int choice = AskSaveOrDiscard(QString::fromLatin1(texts.Unnamed));
        if (choice == IDCANCEL)
            return false;
        if (choice == IDYES)
            answer = SaveAs();
    }
    return answer;
}
