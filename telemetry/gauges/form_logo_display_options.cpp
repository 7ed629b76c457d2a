/*
 * Builds the dialog that edits a logo gauge's picture file, description and font. Select and Clear
 * change only a working copy of the file name, and the description stays in its edit box until
 * ApplyToGauge hands both to the gauge and applies the font. The font controls and the button row
 * come from the base class and are merely placed here.
 */
#include "telemetry/gauges/form_logo_display_options.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "telemetry/gauges/logo_display.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

// The gauge is dereferenced at once and kept as a reference, so it must not be null and must
// outlive the dialog.
TFormLogoDisplayOptions::TFormLogoDisplayOptions(TLogoDisplay* gauge, QWidget* owner)
    : TFormGaugeOptions(*gauge, QStringLiteral("Logo Display Options"), owner)
    , m_logo(*gauge)
    , m_fileName(gauge->GetLogoFileName())
{
    setObjectName(QStringLiteral("FormLogoDisplayOptions"));
    auto* layout = new QVBoxLayout(this);

    auto* team = new QGroupBox(QStringLiteral("Team Logo"), this);
    auto* teamGrid = new QGridLayout(team);
    EditFileName = new QLineEdit(team);
    EditFileName->setObjectName(QStringLiteral("EditFileName"));
    EditFileName->setReadOnly(true);
    // A read-only edit box still receives mouse events; the filter turns a double click on it into
    // Select.
    EditFileName->installEventFilter(this);
    ButtonSelectFile = new TStdButton(QStringLiteral("&Select..."), team);
    ButtonSelectFile->setObjectName(QStringLiteral("ButtonSelectFile"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // this one while it has the focus.
    ButtonSelectFile->setAutoDefault(false);
    ButtonClearFile = new TStdButton(QStringLiteral("&Clear"), team);
    ButtonClearFile->setObjectName(QStringLiteral("ButtonClearFile"));
    ButtonClearFile->setAutoDefault(false);
    teamGrid->addWidget(EditFileName, 0, 0, 1, 3);
    teamGrid->addWidget(ButtonSelectFile, 1, 1);
    teamGrid->addWidget(ButtonClearFile, 1, 2);
    layout->addWidget(team);

    auto* text = new QGroupBox(QStringLiteral("Description Text"), this);
    auto* textGrid = new QGridLayout(text);
    EditDescription = new TStdEdit(text);
    EditDescription->setObjectName(QStringLiteral("EditDescription"));
    auto* descriptionLabel = new QLabel(QStringLiteral("Car &Description :"), text);
    descriptionLabel->setBuddy(EditDescription);
    textGrid->addWidget(descriptionLabel, 0, 0);
    textGrid->addWidget(EditDescription, 0, 1, 1, 2);
    textGrid->addWidget(new QLabel(QStringLiteral("Font :"), text), 1, 0);
    // The base class has already created the font controls; they are moved into this group box
    // rather than made again.
    EditFontName->setParent(text);
    textGrid->addWidget(EditFontName, 1, 1);
    ButtonSelectFont->setParent(text);
    textGrid->addWidget(ButtonSelectFont, 1, 2);
    CheckBoxDefaultFont->setParent(text);
    textGrid->addWidget(CheckBoxDefaultFont, 2, 1, 1, 2);
    layout->addWidget(text);
    layout->addWidget(ButtonRow());

    // One file dialog is created here and reused for every selection. The read-only option keeps
    // Qt's own dialog from renaming or deleting files.
    OpenPictureDialog1 = new QFileDialog(this);
    OpenPictureDialog1->setObjectName(QStringLiteral("OpenPictureDialog1"));
    OpenPictureDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenPictureDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenPictureDialog1->setOption(QFileDialog::ReadOnly, true);
    // The first filter is the one selected at the start, so the entry covering all four extensions
    // comes first.
    OpenPictureDialog1->setNameFilters({QStringLiteral("All (*.bmp;*.emf;*.wmf;*.jpg) (*.bmp *.emf *.wmf *.jpg)"),
                                        QStringLiteral("Bitmaps (*.bmp) (*.bmp)"),
                                        QStringLiteral("Enhanced Metafiles (*.emf) (*.emf)"),
                                        QStringLiteral("Metafiles (*.wmf) (*.wmf)"),
                                        QStringLiteral("JPEG Files (*.jpg) (*.jpg)")});
    FontDialog1->setOption(QFontDialog::DontUseNativeDialog, true);

    EditDescription->setText(AnsiToUnicode(m_logo.GetDescription()));
    EditFileName->setText(AnsiToUnicode(m_fileName));
    connect(ButtonSelectFile, &QPushButton::clicked, this, &TFormLogoDisplayOptions::ButtonSelectFileClick);
    connect(ButtonClearFile, &QPushButton::clicked, this, &TFormLogoDisplayOptions::ButtonClearFileClick);
}

// Starts from the current logo when there is one: for C:\Logos\team.bmp the dialog opens in
// C:\Logos with that file selected. Without a logo it opens in the telemetry view directory.
// Cancelling leaves the working name as it was.
void TFormLogoDisplayOptions::ButtonSelectFileClick()
{
    if (!m_fileName.empty()) {
        const QString current = NativePathText(m_fileName);
        OpenPictureDialog1->setDirectory(QFileInfo(current).absolutePath());
        OpenPictureDialog1->selectFile(current);
    } else {
        OpenPictureDialog1->setDirectory(NativePathText(GetNamedDirectory(TelemetryViewFilesDir, true)));
    }
    if (ExecDialog(*OpenPictureDialog1) == QDialog::Accepted && !OpenPictureDialog1->selectedFiles().isEmpty()) {
        m_fileName = PathFromNativeText(OpenPictureDialog1->selectedFiles().first());
        EditFileName->setText(AnsiToUnicode(m_fileName));
    }
}

// Does nothing without a logo; otherwise it asks first, with No as the default button. Only the
// working name is emptied, so the gauge keeps its logo until the changes are applied.
void TFormLogoDisplayOptions::ButtonClearFileClick()
{
    if (m_fileName.empty())
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you want to remove the current logo ?"), windowTitle(),
                       MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2)
        != IDYES)
        return;
    m_fileName.clear();
    EditFileName->clear();
}

// After Clear the name passed on is empty, which is how the removal of the logo reaches the gauge.
void TFormLogoDisplayOptions::ApplyToGauge()
{
    m_logo.SetDescription(UnicodeToAnsi(EditDescription->text()));
    m_logo.SetLogoFileName(m_fileName);
    ApplyFont();
}

bool TFormLogoDisplayOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFileName && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectFileClick();
        // Returning true ends the event here, so the edit box does not also select a word on the
        // double click.
        return true;
    }
    return TFormGaugeOptions::eventFilter(watched, event);
}
