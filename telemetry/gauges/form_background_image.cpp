#include "telemetry/gauges/form_background_image.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "foundation/form_placement.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/colour.h"
#include "platform/paths.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_image.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

TStdButton* Button(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new TStdButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormBackgroundImage::TFormBackgroundImage(TFormGauges* window, QWidget* owner)
    : QDialog(owner), m_window(*window)
{
    setObjectName(QStringLiteral("FormBackgroundImage"));
    setWindowTitle(QStringLiteral("Set Background Image"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(QStringLiteral("File :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditFileName = new TStdEdit(this);
    EditFileName->setObjectName(QStringLiteral("EditFileName"));
    EditFileName->setReadOnly(true);
    EditFileName->setFocusPolicy(Qt::ClickFocus);
    QPalette face = EditFileName->palette();
    face.setColor(QPalette::Base, ColorToQColor(clBtnFace));
    EditFileName->setPalette(face);
    EditFileName->setMinimumWidth(300);
    ButtonSelectFile = Button(QStringLiteral("&Select..."), "ButtonSelectFile", this);
    ButtonClearFile = Button(QStringLiteral("&Clear"), "ButtonClearFile", this);
    CheckBoxStretchToFit = new TStdCheckBox(QStringLiteral("S&tretch image to fit view"), this);
    CheckBoxStretchToFit->setObjectName(QStringLiteral("CheckBoxStretchToFit"));
    ButtonOk = Button(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = Button(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = Button(QStringLiteral("&Help"), "ButtonHelp", this);
    ButtonHelp->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(EditFileName, 0, 1, 1, 2);
    grid->addWidget(ButtonSelectFile, 1, 1, Qt::AlignRight);
    grid->addWidget(ButtonClearFile, 1, 2);
    grid->addWidget(CheckBoxStretchToFit, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    grid->addLayout(buttons, 3, 0, 1, 3);

    OpenPictureDialog1 = new QFileDialog(this, QString(), NativePathText(GetNamedDirectory(TelemetryViewFilesDir, true)));
    OpenPictureDialog1->setObjectName(QStringLiteral("OpenPictureDialog1"));
    OpenPictureDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenPictureDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenPictureDialog1->setOption(QFileDialog::ReadOnly, true);
    OpenPictureDialog1->setNameFilters({QStringLiteral("All (*.bmp;*.emf;*.wmf;*.jpg) (*.bmp *.emf *.wmf *.jpg)"),
                                        QStringLiteral("Bitmaps (*.bmp) (*.bmp)"),
                                        QStringLiteral("Enhanced Metafiles (*.emf) (*.emf)"),
                                        QStringLiteral("Metafiles (*.wmf) (*.wmf)"),
                                        QStringLiteral("JPEG Files (*.jpg) (*.jpg)")});

    EditFileName->setText(AnsiToUnicode(window->GetBackgroundImage()));
    CheckBoxStretchToFit->setChecked(window->ImageBackground->Stretch);

    connect(ButtonSelectFile, &QPushButton::clicked, this, &TFormBackgroundImage::ButtonSelectFileClick);
    connect(ButtonClearFile, &QPushButton::clicked, this, &TFormBackgroundImage::ButtonClearFileClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormBackgroundImage::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormBackgroundImage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void TFormBackgroundImage::ButtonSelectFileClick()
{
    if (ExecDialog(*OpenPictureDialog1) == QDialog::Accepted && !OpenPictureDialog1->selectedFiles().isEmpty())
        EditFileName->setText(AnsiToUnicode(PathFromNativeText(OpenPictureDialog1->selectedFiles().first())));
}

void TFormBackgroundImage::ButtonClearFileClick()
{
    if (ShowMessageBox(QStringLiteral("Are you sure you want to stop using the current picture file ?"), windowTitle(),
                       MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2)
        == IDYES)
        EditFileName->clear();
}

void TFormBackgroundImage::ButtonOkClick()
{
    setResult(0);
    try {
        m_window.SetBackgroundImage(UnicodeToAnsi(EditFileName->text()));
    } catch (const std::exception& failure) {
        ShowGaugeFailure(failure, this);
        return;
    }
    m_window.ImageBackground->Stretch = CheckBoxStretchToFit->isChecked();
    m_window.ImageBackground->update();
    accept();
}
