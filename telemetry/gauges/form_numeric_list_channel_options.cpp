/*
 * Lays out the dialog for one channel of a numeric list: the channel, its label, two marker levels
 * and three pairs of colours. The constructor creates and names all widgets through small helpers,
 * and OK and Cancel end the dialog with accept and reject. Each time the dialog is shown it is
 * centred on its owner.
 */
#include "telemetry/gauges/form_numeric_list_channel_options.h"

#include "app/controls/std_controls.h"
#include "foundation/form_placement.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Returns the widget with its concrete type, so one expression can create it, name it and assign
// it to a member.
template <class Widget>
Widget* Named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

TStdButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = Named(new TStdButton(caption, parent), name);
    // With auto-default off, Enter does not press whichever of these buttons has the focus; OK is
    // made the default separately.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormNumericListChannelOptions::TFormNumericListChannelOptions(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormNumericListChannelOptions"));
    setWindowTitle(QStringLiteral("Numeric List Channel Options"));
    auto* layout = new QVBoxLayout(this);

    auto* channel = new QGroupBox(QStringLiteral("Channel"), this);
    auto* channelRow = new QHBoxLayout(channel);
    EditChannel = Named(new TStdEdit(channel), QStringLiteral("EditChannel"));
    ButtonSelectChannel = Button(QStringLiteral("&Select..."), QStringLiteral("ButtonSelectChannel"), channel);
    channelRow->addWidget(EditChannel);
    channelRow->addWidget(ButtonSelectChannel);
    layout->addWidget(channel);

    auto* text = new QGroupBox(QStringLiteral("Text Options"), this);
    auto* grid = new QGridLayout(text);
    EditLabel = Named(new TStdEdit(text), QStringLiteral("EditLabel"));
    auto* label = new QLabel(QStringLiteral("&Label :"), text);
    label->setBuddy(EditLabel);
    grid->addWidget(label, 0, 0);
    grid->addWidget(EditLabel, 0, 1, 1, 3);
    // Builds one marker row. The last three parameters are references to pointers because the
    // lambda assigns the dialog's members. With n = 2 the object names are CheckBoxLevel2,
    // EditMarker2 and LabelMarker2Units.
    auto level = [&](int row, const QString& caption, int n, TStdCheckBox*& box, TStdEdit*& field, QLabel*& units) {
        box = Named(new TStdCheckBox(caption, text), QStringLiteral("CheckBoxLevel%1").arg(n));
        field = Named(new TStdEdit(text), QStringLiteral("EditMarker%1").arg(n));
        units = Named(new QLabel(QStringLiteral("--"), text), QStringLiteral("LabelMarker%1Units").arg(n));
        grid->addWidget(box, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(units, row, 2);
    };
    level(1, QStringLiteral("Show Level &1 at"), 1, CheckBoxLevel1, EditMarker1, LabelMarker1Units);
    level(2, QStringLiteral("Show Level &2 at"), 2, CheckBoxLevel2, EditMarker2, LabelMarker2Units);
    // Colour sets count from 0, unlike the levels, which count from 1. Rows 0 to 2 hold the label
    // and the levels, so the sets take rows 3 to 5: i = 2 puts ButtonFGColor2 in row 5.
    for (int i = 0; i < 3; ++i) {
        ButtonFGColor[i] = Button(QStringLiteral("Fore Color..."), QStringLiteral("ButtonFGColor%1").arg(i), text);
        ButtonBGColor[i] = Button(QStringLiteral("Back Color..."), QStringLiteral("ButtonBGColor%1").arg(i), text);
        PanelColor[i] = Named(new QFrame(text), QStringLiteral("PanelColor%1").arg(i));
        PanelColor[i]->setFrameShape(QFrame::Panel);
        PanelColor[i]->setFrameShadow(QFrame::Sunken);
        // An empty frame has no content to give it a size, so without a minimum the layout could
        // shrink it to almost nothing.
        PanelColor[i]->setMinimumSize(40, 21);
        grid->addWidget(ButtonFGColor[i], 3 + i, 0);
        grid->addWidget(ButtonBGColor[i], 3 + i, 1);
        grid->addWidget(PanelColor[i], 3 + i, 2);
    }
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout;
    // The stretch takes up the spare width and keeps the buttons at the right edge.
    buttons->addStretch(1);
    ButtonHelp = Button(QStringLiteral("&Help"), QStringLiteral("ButtonHelp"), this);
    ButtonCancel = Button(QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"), this);
    ButtonOk = Button(QStringLiteral("OK"), QStringLiteral("ButtonOk"), this);
    ButtonOk->setDefault(true);
    buttons->addWidget(ButtonHelp);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonOk);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormNumericListChannelOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done on showing and not in the constructor, because the layout settles the dialog's size
    // only when it is about to be shown.
    CenterFormOnOwner(this);
}
