/*
 * Shows a fixed-size dialog with the read-only folder of one file type and lets the user type,
 * browse for or reset the personal one. The path field is the centre: typing, Browse and Default
 * all change its text, and the change handler then sets the OK button, the Default button, the
 * text colour and the folder where browsing starts. OK copies the field into m_chosenFolder and
 * accepts; the named directory itself is not changed here.
 */
#include "app/files/file_manager_settings.h"

#include "app/dialogs/folder_browser.h"
#include "foundation/file_utils.h"
#include "foundation/form_placement.h"
#include "foundation/named_directories.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Valid kinds run from 0 to NamedDirectoryCount - 1, so the count itself can stand for "no
// folder".
const int kNoFolderKind = NamedDirectoryCount;

// Strips repeated delimiters too, but keeps the last remaining character: a path that is just one
// delimiter stays as it is instead of becoming empty.
std::string WithoutTrailingDelimiter(std::string path)
{
    while (path.size() > 1 && EndsWithPathDelimiter(path))
        path.pop_back();
    return path;
}

} // namespace

TFormFileManagerSettings::TFormFileManagerSettings(QWidget* owner, const QString& typeName, int sharedKind,
                                                   int personalKind)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_typeName(typeName),
      m_personalKind(personalKind)
{
    setObjectName(QStringLiteral("FormFileManagerSettings"));
    GroupBox1 = new QGroupBox(QStringLiteral("File Locations"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("Read-Only Files :"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Personal Files :"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    EditLocalMachinePath = new QLineEdit(GroupBox1);
    EditLocalMachinePath->setObjectName(QStringLiteral("EditLocalMachinePath"));
    EditLocalMachinePath->setReadOnly(true);
    EditLocalMachinePath->setEnabled(false);
    // The field's background takes the window colour, so it reads as fixed information and not as
    // an input.
    QPalette face = EditLocalMachinePath->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    EditLocalMachinePath->setPalette(face);
    EditCurrentUserPath = new QLineEdit(GroupBox1);
    EditCurrentUserPath->setObjectName(QStringLiteral("EditCurrentUserPath"));
    ButtonBrowse = new QPushButton(QStringLiteral("&Browse..."), GroupBox1);
    ButtonBrowse->setObjectName(QStringLiteral("ButtonBrowse"));
    ButtonDefault = new QPushButton(QStringLiteral("&Default"), GroupBox1);
    ButtonDefault->setObjectName(QStringLiteral("ButtonDefault"));
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonOk->setEnabled(false);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(EditLocalMachinePath, 0, 1, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(EditCurrentUserPath, 1, 1, 1, 3);
    grid->addWidget(ButtonBrowse, 2, 2);
    grid->addWidget(ButtonDefault, 2, 3);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    setFixedSize(520, 190);

    // Connected before the field is filled below, so the setText there already runs the handler.
    connect(EditCurrentUserPath, &QLineEdit::textChanged, this, &TFormFileManagerSettings::EditCurrentUserPathChange);
    connect(ButtonBrowse, &QPushButton::clicked, this, &TFormFileManagerSettings::ButtonBrowseClick);
    connect(ButtonDefault, &QPushButton::clicked, this, &TFormFileManagerSettings::ButtonDefaultClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormFileManagerSettings::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(typeName + QStringLiteral(" Settings"));
    if (sharedKind != kNoFolderKind)
        EditLocalMachinePath->setText(AnsiToUnicode(WithoutTrailingDelimiter(GetNamedDirectory(sharedKind, true))));
    if (personalKind != kNoFolderKind) {
        // The default is known before the edit is filled, so the change
        // handling sets the Default button right from the start.
        m_defaultFolder = WithoutTrailingDelimiter(GetDefaultDirectory(personalKind));
        EditCurrentUserPath->setText(AnsiToUnicode(WithoutTrailingDelimiter(GetNamedDirectory(personalKind, true))));
    }
    // textChanged is emitted only when the text really differs. Without a personal kind, or with
    // an empty path, nothing has run the handler yet, so it is called once directly.
    EditCurrentUserPathChange();
}

void TFormFileManagerSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; skipping them keeps the dialog where the user moved it.
    if (!event->spontaneous())
        FormShow();
}

void TFormFileManagerSettings::FormShow()
{
    CenterFormOnOwner(this);
}

void TFormFileManagerSettings::EditCurrentUserPathChange()
{
    const std::string path = UnicodeToAnsi(EditCurrentUserPath->text().trimmed());
    const bool valid = DirectoryExists(path);
    // An invalid text leaves the last valid folder in place, so Browse still starts somewhere that
    // existed.
    if (valid)
        m_browseStart = path;
    ButtonOk->setEnabled(valid);
    QPalette palette = EditCurrentUserPath->palette();
    // The normal colour comes from the application palette, because the field's own palette may
    // still hold the gray of an earlier invalid text.
    palette.setColor(QPalette::Text, valid ? QApplication::palette().color(QPalette::Text) : QColor(Qt::gray));
    EditCurrentUserPath->setPalette(palette);
    // Letter case and trailing delimiters do not count as a difference from the default. With no
    // personal kind the default is empty, so an empty field keeps the button disabled.
    ButtonDefault->setEnabled(LowerCaseString(WithoutTrailingDelimiter(path)) != LowerCaseString(m_defaultFolder));
}

void TFormFileManagerSettings::ButtonBrowseClick()
{
    QString chosen;
    if (!BrowseForFolder(this, QStringLiteral("Select the location of personal files:"), AnsiToUnicode(m_browseStart),
                         chosen)
        || chosen.isEmpty())
        return;
    // A cancelled or empty choice has returned above with the field untouched; a new text passes
    // through the change handler like typed input.
    EditCurrentUserPath->setText(chosen);
}

void TFormFileManagerSettings::ButtonDefaultClick()
{
    EditCurrentUserPath->setText(AnsiToUnicode(m_defaultFolder));
}

void TFormFileManagerSettings::ButtonOkClick()
{
    // Trimmed as in the change handler, so the stored path is the one that was checked. Stripping
    // before adding leaves one delimiter at the end, however many were typed.
    m_chosenFolder = IncludeTrailingBackslash(WithoutTrailingDelimiter(UnicodeToAnsi(EditCurrentUserPath->text().trimmed())));
    accept();
}
