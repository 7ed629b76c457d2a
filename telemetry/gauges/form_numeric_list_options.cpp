#include "telemetry/gauges/form_numeric_list_options.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "foundation/form_placement.h"
#include "telemetry/gauges/form_numeric_list_channel_options.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

TStdButton* Button(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = Named(new TStdButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormNumericListOptions::TFormNumericListOptions(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormNumericListOptions"));
    setWindowTitle(QStringLiteral("Numeric List Options"));
    auto* layout = new QVBoxLayout(this);

    auto* sizes = new QGridLayout;
    auto field = [&](int row, const QString& caption, const char* name) {
        auto* edit = Named(new TStdEdit(this), name);
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        sizes->addWidget(label, row, 0);
        sizes->addWidget(edit, row, 1);
        return edit;
    };
    EditNamesWidth = field(0, QStringLiteral("Names Width :"), "EditNamesWidth");
    EditValuesWidth = field(1, QStringLiteral("Values Width :"), "EditValuesWidth");
    EditHistoryDepth = field(2, QStringLiteral("History Depth :"), "EditHistoryDepth");
    layout->addLayout(sizes);

    auto* channels = new QGroupBox(QStringLiteral("Channels"), this);
    auto* channelGrid = new QGridLayout(channels);
    ListViewUserBcastChans = Named(new QTreeWidget(channels), "ListViewUserBcastChans");
    ListViewUserBcastChans->setRootIsDecorated(false);
    ListViewUserBcastChans->setHeaderHidden(true);
    ButtonAdd = Button(QStringLiteral("&Add..."), "ButtonAdd", channels);
    ButtonRemove = Button(QStringLiteral("Re&move"), "ButtonRemove", channels);
    ButtonUserChanUp = Button(QString(QChar(0x25B2)), "ButtonUserChanUp", channels);
    ButtonUserChanDown = Button(QString(QChar(0x25BC)), "ButtonUserChanDown", channels);
    ButtonEdit = Button(QStringLiteral("&Edit..."), "ButtonEdit", channels);
    channelGrid->addWidget(ListViewUserBcastChans, 0, 0, 5, 1);
    int row = 0;
    for (TStdButton* button : {ButtonAdd, ButtonRemove, ButtonUserChanUp, ButtonUserChanDown, ButtonEdit})
        channelGrid->addWidget(button, row++, 1);
    layout->addWidget(channels);

    auto* text = new QGroupBox(QStringLiteral("Text"), this);
    auto* textGrid = new QGridLayout(text);
    EditFontName = Named(new QLineEdit(text), "EditFontName");
    EditFontName->setReadOnly(true);
    ButtonSelectFont = Button(QStringLiteral("Sele&ct..."), "ButtonSelectFont", text);
    CheckBoxDefaultFont = Named(new TStdCheckBox(QStringLiteral("Use Default &Font"), text), "CheckBoxDefaultFont");
    textGrid->addWidget(new QLabel(QStringLiteral("Font :"), text), 0, 0);
    textGrid->addWidget(EditFontName, 0, 1);
    textGrid->addWidget(ButtonSelectFont, 0, 2);
    textGrid->addWidget(CheckBoxDefaultFont, 1, 1, 1, 2);
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOk = Button(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = Button(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = Button(QStringLiteral("&Help"), "ButtonHelp", this);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonEdit, &QPushButton::clicked, this, &TFormNumericListOptions::ButtonEditClick);
}

bool TFormNumericListOptions::Run()
{
    return ExecDialog(*this) == QDialog::Accepted;
}

void TFormNumericListOptions::ButtonEditClick()
{
    TFormNumericListChannelOptions channel(this);
    ExecDialog(channel);
}

void TFormNumericListOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
