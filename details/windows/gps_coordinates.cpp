/*
 * Shows one GPS point as two editable texts and, on OK, writes the parsed numbers back into that
 * same point. Construction creates the widgets first and fills them second, because filling goes
 * through the widget pointers. Formatting, key filtering, checking and parsing all use
 * CurrentGpsView(), so the view must not change while the dialog is open, or the texts would be
 * read under another notation than they were written in. The point is shared with the caller
 * through a counted pointer, so the caller sees new values without any copy back.
 */
#include "details/windows/gps_coordinates.h"

#include "app/controls/quarn_label.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

TGPSCoordinatesModificationDlg::TGPSCoordinatesModificationDlg(QWidget* owner,
                                                               const CReferenceCountedPointer<CGpsCoordinates>& point)
    : QDialog(owner), m_point(point)
{
    Build();
    FormCreate();
}

TGPSCoordinatesModificationDlg::~TGPSCoordinatesModificationDlg() = default;

void TGPSCoordinatesModificationDlg::Build()
{
    setObjectName(QStringLiteral("GPSCoordinatesModificationDlg"));
    setWindowTitle(QStringLiteral("GPS Coordinates"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(400, 232);

    auto* group = new QGroupBox(QStringLiteral("GPS Coordinates"), this);
    group->setGeometry(8, 8, 384, 180);
    const char* captions[] = {"Name :", "Coordinate Format :", "Sample Latitude :", "Sample Longitude :", "Latitude :",
                              "Longitude :"};
    // Rows are 25 pixels apart from 22, so captions 4 and 5 land at 122 and 147, the tops given to
    // the two edits below; the holders use the same formula.
    for (int row = 0; row < 6; ++row) {
        auto* label = new QLabel(QString::fromLatin1(captions[row]), group);
        label->setGeometry(12, 22 + row * 25, 124, 21);
    }
    const auto holder = [group](const char* name, int row) {
        auto* label = new TQuarnLabel(group);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(140, 22 + row * 25, 232, 21);
        return label;
    };
    LabelNameHolder = holder("LabelNameHolder", 0);
    LabelCoordinatesFormatHolder = holder("LabelCoordinatesFormatHolder", 1);
    LabelSampleLatitudeHolder = holder("LabelSampleLatitudeHolder", 2);
    LabelSampleLongitudeHolder = holder("LabelSampleLongitudeHolder", 3);
    EditLattitude = new TStdEdit(group);
    EditLattitude->setObjectName(QStringLiteral("EditLattitude"));
    EditLattitude->setGeometry(140, 122, 180, 21);
    EditLongitude = new TStdEdit(group);
    EditLongitude->setObjectName(QStringLiteral("EditLongitude"));
    EditLongitude->setGeometry(140, 147, 180, 21);
    // Without these two calls eventFilter would see no key presses from the edits.
    EditLattitude->installEventFilter(this);
    EditLongitude->installEventFilter(this);
    setTabOrder(EditLattitude, EditLongitude);

    ButtonOk = new TStdButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setGeometry(152, 200, 75, 23);
    ButtonOk->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(235, 200, 75, 23);
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(318, 200, 75, 23);
    // With auto-default off, Enter still goes to OK when Cancel or Help has the focus.
    ButtonCancel->setAutoDefault(false);
    ButtonHelp->setAutoDefault(false);
    connect(ButtonOk, &QPushButton::clicked, this, &TGPSCoordinatesModificationDlg::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TGPSCoordinatesModificationDlg::ButtonHelpClick);
}

// The current view must not be null here. Its length limit applies to both edits, and the samples
// show the user the form that the checks expect.
void TGPSCoordinatesModificationDlg::FormCreate()
{
    const CGpsAbstractView& view = *CurrentGpsView();
    LabelNameHolder->setText(AnsiToUnicode(m_point->Name));
    LabelCoordinatesFormatHolder->setText(AnsiToUnicode(GetGpsNotationName(view.GetNotation())));
    LabelSampleLatitudeHolder->setText(AnsiToUnicode(view.GetSampleLatitude()));
    LabelSampleLongitudeHolder->setText(AnsiToUnicode(view.GetSampleLongitude()));
    EditLattitude->setMaxLength(view.GetMaxLength());
    EditLongitude->setMaxLength(view.GetMaxLength());
    EditLattitude->setText(AnsiToUnicode(view.FormatLatitude(m_point->Latitude)));
    EditLongitude->setText(AnsiToUnicode(view.FormatLongitude(m_point->Longitude)));
}

bool TGPSCoordinatesModificationDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Typed characters the notation does not take are dropped; editing keys
    // (no text) pass.
    if ((watched == EditLattitude || watched == EditLongitude) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const std::string typed = UnicodeToAnsi(key->text());
        // Control codes below 0x20, such as Backspace at 0x08, pass. The unsigned cast matters
        // where char is signed: byte 0xB0 would otherwise be -80, count as a control code and skip
        // the check. Returning true swallows the key before the edit sees it.
        if (typed.size() == 1 && static_cast<unsigned char>(typed[0]) >= 0x20
            && !CurrentGpsView()->IsAllowedChar(typed[0]))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Pasted text does not come through the key filter, so both texts are checked here as a pair. On
// failure the dialog stays open with the texts as typed and the point unchanged.
void TGPSCoordinatesModificationDlg::ButtonOkClick()
{
    const CGpsAbstractView& view = *CurrentGpsView();
    const std::string latitude = UnicodeToAnsi(EditLattitude->text());
    const std::string longitude = UnicodeToAnsi(EditLongitude->text());
    if (!view.ValidateCoordinates(latitude, longitude))
        return;
    // The flag tells the parser which axis it reads: false for latitude, true for longitude.
    m_point->Latitude = view.ParseValue(latitude, false);
    m_point->Longitude = view.ParseValue(longitude, true);
    accept();
}

void TGPSCoordinatesModificationDlg::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TGPSCoordinatesModificationDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; centring then would undo a move by the user.
    if (!event->spontaneous())
        CenterFormOnOwner(this);
}
