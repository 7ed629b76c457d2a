/*
 * Warns about channels that are used but have no source. The constructor lays out the window, gets
 * a summary frame from the channel services, makes a tree over the configuration and fills the
 * frame from it. Showing the window beeps, centres it and focuses Close. Escape and the Close
 * button both end in accept.
 */
#include "app/channels/no_source.h"

#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "foundation/form_placement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

TFormNoSource::TFormNoSource(CDeviceConfig* config, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormNoSource"));
    setWindowTitle(QStringLiteral("Check Channels"));
    setFixedSize(480, 380);

    Label1 = new QLabel(QStringLiteral("The following channels are used but not generated :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 464, 16);

    // The window knows this frame only through its interface; m_summary owns it, and its widget is
    // placed by hand like the other controls.
    m_summary = GetChannelServices().CreateChannelSummaryFrame(this);
    QWidget* frame = m_summary->Widget();
    frame->setObjectName(QStringLiteral("IncompleteSummary"));
    frame->setGeometry(8, 28, 464, 220);

    LabelWarningInstruction1 = new QLabel(
        QStringLiteral("Before sending the configuration to the ") + QStringLiteral("KVR") + QStringLiteral(" you should either:"),
        this);
    LabelWarningInstruction1->setObjectName(QStringLiteral("LabelWarningInstruction1"));
    LabelWarningInstruction1->setGeometry(8, 258, 464, 16);
    Label2 = new QLabel(QStringLiteral("- configure an input, calculation or function to generate these channels, or"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 278, 456, 16);
    Label3 = new QLabel(QStringLiteral("- remove them from the functions or calculations that require them"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(16, 296, 456, 16);

    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(314, 346, 75, 23);
    ButtonHelp->setAutoDefault(false);
    ButtonClose = new TStdButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setGeometry(397, 346, 75, 23);
    ButtonClose->setDefault(true);

    connect(ButtonHelp, &QPushButton::clicked, this, &TFormNoSource::ButtonHelpClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);

    // With a null configuration there is no tree and the frame stays unfilled. Both display
    // settings are made before Populate runs.
    if (config != nullptr) {
        m_tree = MakeConfigTree(*config, 0);
        m_summary->SetShowDestinations(true);
        m_summary->SetDisplayOption(ChannelSummaryUsedNotGenerated);
        m_summary->Populate(*m_tree);
    }
}

TFormNoSource::~TFormNoSource()
{
    // The summary refers to the tree, so it must go first. Resetting it here, before any member is
    // destroyed, keeps that order even if the members are rearranged.
    m_summary.reset();
}

void TFormNoSource::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormNoSource::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event from the window system, such as a restore, must not beep again or move the
    // window.
    if (event->spontaneous())
        return;
    QApplication::beep();
    CenterFormOnOwner(this);
    ButtonClose->setFocus();
}

void TFormNoSource::keyPressEvent(QKeyEvent* event)
{
    // Close is also the cancel button: Escape presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Going through the button gives the accepted result; QDialog's own handling of Escape
        // would call reject.
        ButtonClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
