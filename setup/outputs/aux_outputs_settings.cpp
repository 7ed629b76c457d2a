/*
 * Edits one pin in place: the constructor keeps a clone of the pin's mode as a backup, a choice in
 * the combo box replaces the mode through the factory, and RebuildModeArea then asks the new mode
 * for its editor. The editor works on the mode object that the pin holds, so m_editor is reset
 * before that object is replaced. OK stores the editor's values and then the flag. Cancel hands
 * the backup to the pin, which leaves the destructor nothing to destroy.
 */
#include "setup/outputs/aux_outputs_settings.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "device/device_pin.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "setup/outputs/form_aux_output_mode_editor.h"
#include "setup/outputs/auxiliary_mode_base.h"
#include "setup/outputs/auxiliary_mode_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAuxOutputsSettings::TFormAuxOutputsSettings(IOutputPin* pin, QWidget* owner) : QDialog(owner), m_pin(pin)
{
    setWindowTitle(QStringLiteral("Auxiliary Output Settings"));
    auto* layout = new QVBoxLayout(this);
    // The window follows the layout's size hint, so it grows or shrinks as editors come and go,
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    GroupBoxMode = new QGroupBox(QStringLiteral("Mode"), this);
    GroupBoxMode->setObjectName(QStringLiteral("GroupBoxMode"));
    auto* modeRow = new QHBoxLayout(GroupBoxMode);
    Label1 = new QLabel(QStringLiteral("Output Mode :"), GroupBoxMode);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBoxMode = new TStdComboBox(GroupBoxMode);
    ComboBoxMode->setObjectName(QStringLiteral("ComboBoxMode"));
    CheckBoxEnabled = new TStdCheckBox(QStringLiteral("&Enabled"), GroupBoxMode);
    CheckBoxEnabled->setObjectName(QStringLiteral("CheckBoxEnabled"));
    modeRow->addWidget(Label1);
    modeRow->addWidget(ComboBoxMode, 1);
    modeRow->addWidget(CheckBoxEnabled);
    layout->addWidget(GroupBoxMode);

    PanelMode = new QFrame(this);
    PanelMode->setObjectName(QStringLiteral("PanelMode"));
    PanelMode->setFrameShape(QFrame::NoFrame);
    auto* modeLayout = new QVBoxLayout(PanelMode);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelMode);

    GroupBoxOff = new QGroupBox(this);
    GroupBoxOff->setObjectName(QStringLiteral("GroupBoxOff"));
    GroupBoxOff->setMinimumSize(380, 120);
    auto* offLayout = new QVBoxLayout(GroupBoxOff);
    LabelOffMsg = new QLabel(QStringLiteral("Select a Mode to activate this Output."), GroupBoxOff);
    LabelOffMsg->setObjectName(QStringLiteral("LabelOffMsg"));
    offLayout->addWidget(LabelOffMsg, 0, Qt::AlignCenter);
    layout->addWidget(GroupBoxOff);

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    auto* buttons = new QHBoxLayout(PanelButtons);
    buttons->addStretch();
    ButtonOK = new TStdButton(QStringLiteral("OK"), PanelButtons);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), PanelButtons);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    CAuxOutputModeEditorForm::MarkCancelButton(ButtonCancel);
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), PanelButtons);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    layout->addWidget(PanelButtons);

    // The mode number travels as item data and equals the item's index, because the loop starts at
    // 0: item 3 is "Duty Cycle Control" with data 3.
    for (int mode = 0; mode < kAuxModeCount; ++mode)
        ComboBoxMode->addItem(QString::fromLatin1(AuxModeName(mode)), mode);

    // The clone gets a fresh id from its constructor, so the original's id is kept beside it.
    // Without a mode m_originalMode stays null, and reject uses that null to bring back the off
    // state.
    if (IAuxiliaryMode* mode = m_pin->GetAuxiliaryMode()) {
        m_originalMode = mode->Clone(m_pin);
        m_originalId = mode->GetId();
    }
    // Read before any change of mode, since CreateForOutputPin enables the pin.
    m_originalEnabled = m_pin->IsEnabled();

    // Qt emits activated for a user's choice only, so selecting an item from code does not
    // re-enter ComboBoxModeChange.
    connect(ComboBoxMode, &QComboBox::activated, this, [this] { ComboBoxModeChange(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ApplicationHelpContext(HelpContext); });
    RebuildModeArea();
}

TFormAuxOutputsSettings::~TFormAuxOutputsSettings()
{
    // After OK the backup is still owned here and is destroyed; after reject the pointer is null
    // because the pin took it.
    m_editor.reset();
    if (m_originalMode)
        m_originalMode->Destroy();
}

void TFormAuxOutputsSettings::RebuildModeArea()
{
    IAuxiliaryMode* mode = m_pin->GetAuxiliaryMode();
    m_editor.reset();
    if (mode) {
        SelectComboObject(*ComboBoxMode, mode->GetMode());
        // Edit belongs to CAuxiliaryModeBase, not to IAuxiliaryMode. A mode of another class gets
        // no editor, and PanelMode then stays hidden.
        if (auto* base = dynamic_cast<CAuxiliaryModeBase*>(mode))
            m_editor = base->Edit(this, &m_modified);
        if (m_editor) {
            // The layout makes PanelMode the editor's Qt parent while m_editor still owns it.
            // Deleting it through m_editor detaches it from the panel, so it is not deleted twice.
            PanelMode->layout()->addWidget(m_editor.get());
            m_editor->show();
        }
    } else {
        SelectComboObject(*ComboBoxMode, 0);
    }
    ShowModeArea();
}

void TFormAuxOutputsSettings::ShowModeArea()
{
    ComboBoxMode->setFocus();
    const bool configured = m_pin->GetAuxiliaryMode() != nullptr;
    PanelMode->setVisible(configured && m_editor);
    GroupBoxOff->setVisible(!configured);
    CheckBoxEnabled->setEnabled(configured);
    // Without a mode the box is cleared whatever the pin's flag says. The factory leaves the flag
    // alone when it removes a mode, so it is OK that then stores false.
    CheckBoxEnabled->setChecked(configured && m_pin->IsEnabled());
    if (configured && m_editor)
        m_editor->LoadFromMode();
}

void TFormAuxOutputsSettings::ComboBoxModeChange()
{
    const std::int32_t chosen = GetComboObject(*ComboBoxMode);
    IAuxiliaryMode* mode = m_pin->GetAuxiliaryMode();
    // Going from no mode to any mode asks nothing, as there are no settings to lose. The second
    // button, No, is the default, so a quick Enter keeps the mode.
    if (mode && mode->GetMode() != chosen
        && ShowMessageBox(QStringLiteral("Changing the mode will clear all settings for this output.\n"
                                         "Are you sure you want to change the mode ?"),
                          windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            != IDYES) {
        // The combo box already shows the refused choice and has to be set back.
        SelectComboObject(*ComboBoxMode, mode->GetMode());
        return;
    }
    // The editor works on the mode about to go.
    m_editor.reset();
    // The result is ignored because false is the normal outcome for mode 0: the pin has no mode
    // and the rebuild shows GroupBoxOff.
    CAuxiliaryModeFactory::Instance()->CreateForOutputPin(m_pin, static_cast<unsigned>(chosen));
    RebuildModeArea();
}

// When the editor refuses its input the window stays open. The mode is already on the pin, so only
// the flag is left to write.
void TFormAuxOutputsSettings::ButtonOKClick()
{
    // The flag goes in only once the editor accepted, so a refused OK changes nothing.
    if (m_editor && !m_editor->ValidateAndStore())
        return;
    m_pin->SetEnabled(CheckBoxEnabled->isChecked());
    accept();
}

// QDialog also routes Escape and the title bar's close button here, so they undo the changes just
// as Cancel does.
void TFormAuxOutputsSettings::reject()
{
    m_editor.reset();
    // The pin gets back a copy of its mode at open under the original's id,
    // so the saved file does not change.
    IAuxiliaryMode* original = m_originalMode;
    // Cleared because ownership passes to the pin with the next call; the destructor would
    // otherwise destroy a mode in use.
    m_originalMode = nullptr;
    m_pin->SetAuxiliaryMode(original);
    if (original)
        original->SetId(m_originalId);
    // Restored separately, since a change of mode may have enabled the pin in the meantime.
    m_pin->SetEnabled(m_originalEnabled);
    QDialog::reject();
}

void TFormAuxOutputsSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

// A null pin is turned away before the form exists, because the constructor dereferences it.
bool EditAuxOutputSettings(IOutputPin* pin, QWidget* owner)
{
    if (pin == nullptr)
        return false;
    TFormAuxOutputsSettings form(pin, owner);
    return ExecDialog(form) == QDialog::Accepted;
}
