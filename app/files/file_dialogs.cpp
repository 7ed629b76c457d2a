/*
 * Fills in the steps that the shared file window leaves to its derived dialogs, once for opening
 * and once for saving. The open dialog takes its result from the selected row, so its name box is
 * read-only and mirrors the selection. The save dialog takes its result from the name box, and a
 * selected row just supplies text for it. In both, Accept sets FileName before it closes the
 * window with accept(), and returns without closing when there is nothing valid to take.
 */
#include "app/files/file_dialogs.h"

#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "app/dialogs/request_filename.h"
#include "foundation/file_utils.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

bool SameFileName(const std::string& a, const std::string& b)
{
    return QString::compare(AnsiToUnicode(a), AnsiToUnicode(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- open -----------------------------------------------------------------------

CQrnOpenDialog::CQrnOpenDialog(QWidget* owner, const QString& typeName, int sharedKind, int personalKind,
                               const std::string& extension, const QString& extraPattern)
    : TFormFileManager(owner, typeName, sharedKind, personalKind, extension, extraPattern)
{
    setWindowTitle(QStringLiteral("Select ") + typeName);
    HelpContext = 1140;
    EditName->setReadOnly(true);
}

void CQrnOpenDialog::FillFileList()
{
    AddFolderFiles(m_personalFolder);
    // When both kinds lead to the same folder, it is listed once; otherwise each of its files
    // would show up twice.
    if (!SameFileName(m_sharedFolder.GetPath(), m_personalFolder.GetPath()))
        AddFolderFiles(m_sharedFolder);
}

void CQrnOpenDialog::UpdateOkButton()
{
    ButtonOk->setEnabled(SelectedFile() != nullptr);
}

void CQrnOpenDialog::SetInitialFocus()
{
    // A name given by the caller wins; the selection remembered by Accept is looked up when there
    // is none.
    if (m_initialName.isEmpty()) {
        QString title;
        std::int32_t location = -1;
        if (m_formState->GetSelection(title, location)) {
            m_initialName = title;
            m_initialLocation = location;
        }
    }
    SelectInitialFile();
    if (!SelectedFile() && ListView->topLevelItemCount() > 0)
        ListViewSelectIndex(ListView, 0);
    // Comes last, since SelectInitialFile gives the focus to the list when it finds a row.
    EditSearchText->setFocus();
}

// Nothing to do: the box follows the selection here, so entering it must not clear the selected
// row.
void CQrnOpenDialog::NameEditEntered()
{
}

void CQrnOpenDialog::SelectionChanged()
{
    const CFile* file = SelectedFile();
    EditName->setText(file ? AnsiToUnicode(file->GetTitle()) : QString());
}

void CQrnOpenDialog::Accept()
{
    const CFile* file = SelectedFile();
    if (!file)
        return;
    FileName = file->GetFullPath();
    // The location is kept with the title, because both folders may hold a file of the same title.
    m_formState->SetSelection(AnsiToUnicode(file->GetTitle()), file->GetLocation());
    accept();
}

// ---- save -----------------------------------------------------------------------

CQrnSaveDialog::CQrnSaveDialog(QWidget* owner, const QString& typeName, int sharedKind, int personalKind,
                               const std::string& extension)
    : TFormFileManager(owner, typeName, sharedKind, personalKind, extension, QString())
{
    setWindowTitle(QStringLiteral("Save ") + typeName);
    HelpContext = 1146;
    LabelName->setText(QStringLiteral("Save as :"));
    ButtonOk->setText(QStringLiteral("Save"));
    MenuItemSelect->setVisible(false);
    N1->setVisible(false);
}

void CQrnSaveDialog::FillFileList()
{
    AddFolderFiles(m_personalFolder);
}

void CQrnSaveDialog::UpdateOkButton()
{
    const QString name = EditName->text().trimmed();
    // Only invalid characters bring up the warning; an empty name disables the button without one.
    if (!IsNameValid(name)) {
        ImageWarning->show();
        LabelWarning->setText(InvalidFileNameCharsWarning());
        ButtonOk->setEnabled(false);
        return;
    }
    ImageWarning->hide();
    LabelWarning->clear();
    ButtonOk->setEnabled(!name.isEmpty());
}

void CQrnSaveDialog::SetInitialFocus()
{
    SelectInitialFile();
    // Set after the row is selected, because SelectionChanged writes the file's own title into the
    // box; this puts the caller's spelling back.
    EditName->setText(m_initialName);
    EditName->selectAll();
    EditName->setFocus();
}

void CQrnSaveDialog::NameEditEntered()
{
    // This runs SelectionChanged with no file, which leaves the text in the box alone.
    ListView->clearSelection();
}

void CQrnSaveDialog::SelectionChanged()
{
    if (const CFile* file = SelectedFile())
        EditName->setText(AnsiToUnicode(file->GetTitle()));
}

void CQrnSaveDialog::Accept()
{
    const QString name = EditName->text().trimmed();
    // A double-click reaches here too: only a name that Save would take.
    if (name.isEmpty() || !IsNameValid(name))
        return;
    // The trimmed name gets the extension: " plan " with the extension abc gives plan.abc.
    const std::string path =
        AppendPathName(m_personalFolder.GetPath(), UnicodeToAnsi(name) + "." + m_extension);
    if (QFileInfo::exists(QFile::decodeName(NativePath(path)))) {
        const QString text = m_personalKind == KvrConfigFilesDir
            ? QStringLiteral("An KVR configuration with the name '") + name
                + QStringLiteral("' already exists.\r\n\r\nDo you want to overwrite it ?")
            : QStringLiteral("A ") + m_typeName.toLower() + QStringLiteral(" with the name '") + name
                + QStringLiteral("' already exists.\r\n\r\nDo you want to overwrite it ?");
        if (AskUser(text, windowTitle(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
    }
    FileName = path;
    accept();
}
