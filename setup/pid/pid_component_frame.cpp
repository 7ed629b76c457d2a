#include "setup/pid/pid_component_frame.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "setup/field_units.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/outputs/form_aux_output_mode_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString UnitsText(const DisplayUnits& units, std::int16_t raw)
{
    return AnsiToUnicode(units.Raw16ToText(raw, true));
}

} // namespace

const DisplayUnits& PidMultiplierUnits()
{
    static const DisplayUnits units(22, 0, -2, 2);
    return units;
}

TFramePIDComponent::TFramePIDComponent(QWidget* parent, const char* name)
    : QWidget(parent), m_units(UnknownChannelUnits())
{
    setObjectName(QString::fromLatin1(name));
    const auto edit = [](const char* editName, QWidget* owner) {
        auto* field = new TStdEdit(owner);
        field->setObjectName(QString::fromLatin1(editName));
        field->setMaximumWidth(110);
        return field;
    };
    auto* multiplier = new QGroupBox(QStringLiteral("Multiplier"), this);
    RadioButtonMultiplierConstant = new TStdRadioButton(QStringLiteral("&Constant :"), multiplier);
    RadioButtonMultiplierConstant->setObjectName(QStringLiteral("RadioButtonMultiplierConstant"));
    EditMultiplierConstant = edit("EditMultiplierConstant", multiplier);
    RadioButtonMultiplierChannel = new TStdRadioButton(QStringLiteral("Cha&nnel :"), multiplier);
    RadioButtonMultiplierChannel->setObjectName(QStringLiteral("RadioButtonMultiplierChannel"));
    EditMultiplierChannel = MakeChannelField("EditMultiplierChannel", multiplier);
    ButtonSelectMultiplierChannel =
        MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectMultiplierChannel", multiplier);
    auto* multiplierLayout = new QGridLayout(multiplier);
    multiplierLayout->addWidget(RadioButtonMultiplierConstant, 0, 0);
    multiplierLayout->addWidget(EditMultiplierConstant, 0, 1, Qt::AlignLeft);
    multiplierLayout->addWidget(RadioButtonMultiplierChannel, 1, 0);
    multiplierLayout->addWidget(EditMultiplierChannel, 1, 1);
    multiplierLayout->addWidget(ButtonSelectMultiplierChannel, 1, 2);
    multiplierLayout->setColumnStretch(1, 1);

    auto* limits = new QGroupBox(QStringLiteral("Limits"), this);
    CheckBoxLimits = new TStdCheckBox(QStringLiteral("Limit term &values to the following range :"), limits);
    CheckBoxLimits->setObjectName(QStringLiteral("CheckBoxLimits"));
    LabelLimitMinimum = new QLabel(QStringLiteral("&Minimum value :"), limits);
    EditLimitMinimum = edit("EditLimitMinimum", limits);
    LabelLimitMinimum->setBuddy(EditLimitMinimum);
    LabelLimitMinimumUnits = new QLabel(limits);
    LabelLimitMinimumUnits->setObjectName(QStringLiteral("LabelLimitMinimumUnits"));
    LabelLimitMaximum = new QLabel(QStringLiteral("M&aximum value :"), limits);
    EditLimitMaximum = edit("EditLimitMaximum", limits);
    LabelLimitMaximum->setBuddy(EditLimitMaximum);
    LabelLimitMaximumUnits = new QLabel(limits);
    LabelLimitMaximumUnits->setObjectName(QStringLiteral("LabelLimitMaximumUnits"));
    auto* limitsLayout = new QGridLayout(limits);
    limitsLayout->addWidget(CheckBoxLimits, 0, 0, 1, 3);
    limitsLayout->addWidget(LabelLimitMinimum, 1, 0);
    limitsLayout->addWidget(EditLimitMinimum, 1, 1);
    limitsLayout->addWidget(LabelLimitMinimumUnits, 1, 2);
    limitsLayout->addWidget(LabelLimitMaximum, 2, 0);
    limitsLayout->addWidget(EditLimitMaximum, 2, 1);
    limitsLayout->addWidget(LabelLimitMaximumUnits, 2, 2);
    limitsLayout->setColumnStretch(2, 1);

    const auto channelRow = [](QGroupBox* box, QCheckBox*& check, const QString& caption, const char* checkName,
                               QLineEdit*& field, const char* fieldName, QPushButton*& button,
                               const QString& buttonCaption, const char* buttonName) {
        check = new TStdCheckBox(caption, box);
        check->setObjectName(QString::fromLatin1(checkName));
        field = MakeChannelField(fieldName, box);
        button = MakeDialogButton(buttonCaption, buttonName, box);
        auto* layout = new QGridLayout(box);
        layout->addWidget(check, 0, 0, 1, 2);
        layout->addWidget(field, 1, 0);
        layout->addWidget(button, 1, 1);
        layout->setColumnStretch(0, 1);
    };
    auto* output = new QGroupBox(QStringLiteral("Term Output"), this);
    channelRow(output, CheckBoxOutputChannel, QStringLiteral("&Term Output Channel :"), "CheckBoxOutputChannel",
               EditOutputChannel, "EditOutputChannel", ButtonSelectOutputChannel, QStringLiteral("Se&lect..."),
               "ButtonSelectOutputChannel");
    auto* run = new QGroupBox(QStringLiteral("Term Activation (Optional)"), this);
    channelRow(run, CheckBoxRunChannel, QStringLiteral("Activate only when this channel is tr&ue :"),
               "CheckBoxRunChannel", EditRunChannel, "EditRunChannel", ButtonSelectRunChannel,
               QStringLiteral("S&elect..."), "ButtonSelectRunChannel");
    auto* layout = new QGridLayout(this);
    layout->addWidget(multiplier, 0, 0);
    layout->addWidget(limits, 0, 1);
    layout->addWidget(output, 1, 0);
    layout->addWidget(run, 1, 1);
    layout->setRowStretch(2, 1);

    for (QAbstractButton* box : std::initializer_list<QAbstractButton*> {
             RadioButtonMultiplierConstant, RadioButtonMultiplierChannel, CheckBoxLimits})
        connect(box, &QAbstractButton::clicked, this, [this] { CheckedChanged(); });
    connect(ButtonSelectMultiplierChannel, &QPushButton::clicked, this, [this] { ButtonSelectMultiplierChannelClick(); });
    OnDoubleClick(EditMultiplierChannel, [this] { ButtonSelectMultiplierChannelClick(); });
    connect(ButtonSelectRunChannel, &QPushButton::clicked, this, [this] { ButtonSelectRunChannelClick(); });
    OnDoubleClick(EditRunChannel, [this] { ButtonSelectRunChannelClick(); });
    connect(ButtonSelectOutputChannel, &QPushButton::clicked, this, [this] { ButtonSelectOutputChannelClick(); });
    OnDoubleClick(EditOutputChannel, [this] { ButtonSelectOutputChannelClick(); });
    connect(CheckBoxOutputChannel, &QCheckBox::clicked, this, [this] { CheckBoxOutputChannelClick(); });
    connect(CheckBoxRunChannel, &QCheckBox::clicked, this, [this] { CheckBoxRunChannelClick(); });
    for (QLineEdit* field : {EditMultiplierConstant, EditLimitMinimum, EditLimitMaximum})
        field->installEventFilter(this);
}

void TFramePIDComponent::RefreshNames()
{
    ShowChannelName(m_config, EditMultiplierChannel, m_term.Multiplier.ID);
    ShowChannelName(m_config, EditOutputChannel, m_term.Output.ID);
    ShowChannelName(m_config, EditRunChannel, m_term.Activation.ID);
}

void TFramePIDComponent::LoadTerm(const PID_COMPONENT& term)
{
    m_term = term;
    RefreshNames();
    EditMultiplierConstant->setText(UnitsText(PidMultiplierUnits(), m_term.MultiplierConstant));
    const bool constant = m_term.Multiplier.ID < 1;
    RadioButtonMultiplierConstant->setChecked(constant);
    RadioButtonMultiplierChannel->setChecked(!constant);
    const bool limited = m_term.Maximum != m_term.Minimum;
    CheckBoxLimits->setChecked(limited);
    if (limited && m_unitsKnown) {
        EditLimitMinimum->setText(UnitsText(m_units, m_term.Minimum));
        EditLimitMaximum->setText(UnitsText(m_units, m_term.Maximum));
    }
    CheckBoxOutputChannel->setChecked(m_term.Output.ID > 0);
    CheckBoxRunChannel->setChecked(m_term.Activation.ID > 0);
    ApplyEnableRules();
}

void TFramePIDComponent::SetOutputUnits(const DisplayUnits& units, bool known)
{
    if (!m_unitsKnown || units != m_units) {
        EditLimitMinimum->clear();
        EditLimitMaximum->clear();
    }
    m_units = units;
    m_unitsKnown = known;
    const QString abbreviation = known ? AnsiToUnicode(m_units.GetBracketedAbbreviation(false)) : QString();
    LabelLimitMinimumUnits->setText(abbreviation);
    LabelLimitMaximumUnits->setText(abbreviation);
    ApplyEnableRules();
}

void TFramePIDComponent::ApplyEnableRules()
{
    EditMultiplierConstant->setEnabled(RadioButtonMultiplierConstant->isChecked());
    EditMultiplierChannel->setEnabled(RadioButtonMultiplierChannel->isChecked());
    ButtonSelectMultiplierChannel->setEnabled(RadioButtonMultiplierChannel->isChecked());
    CheckBoxLimits->setEnabled(m_unitsKnown);
    if (!m_unitsKnown)
        CheckBoxLimits->setChecked(false);
    const bool limits = m_unitsKnown && CheckBoxLimits->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*> {LabelLimitMinimum, EditLimitMinimum,
                                                             LabelLimitMinimumUnits, LabelLimitMaximum,
                                                             EditLimitMaximum, LabelLimitMaximumUnits})
        control->setEnabled(limits);
    EditOutputChannel->setEnabled(CheckBoxOutputChannel->isChecked());
    ButtonSelectOutputChannel->setEnabled(CheckBoxOutputChannel->isChecked());
    EditRunChannel->setEnabled(CheckBoxRunChannel->isChecked());
    ButtonSelectRunChannel->setEnabled(CheckBoxRunChannel->isChecked());
}

void TFramePIDComponent::CheckedChanged()
{
    ApplyEnableRules();
}

bool TFramePIDComponent::IsGenerated(std::int16_t id) const
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    return helper == nullptr || helper->IsChannelAvailable(id);
}

bool TFramePIDComponent::Ask(const QString& question, QWidget* focus)
{
    if (ShowMessageBox(question, window()->windowTitle(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    focus->setFocus();
    return true;
}

bool TFramePIDComponent::Refuse(const QString& text, QWidget* focus)
{
    ShowMessageBox(text, window()->windowTitle(), MB_OK | MB_ICONINFORMATION);
    focus->setFocus();
    return false;
}

bool TFramePIDComponent::CheckEdit(QLineEdit* edit)
{
    const bool all = edit == nullptr;
    if (all || edit == EditMultiplierConstant) {
        if (EditMultiplierConstant->isEnabled()) {
            if (!ValidateUnitsShortEdit(EditMultiplierConstant, -32768, 32767, QStringLiteral("multiplier constant"),
                                        this, PidMultiplierUnits(), true, true))
                return false;
            m_term.MultiplierConstant =
                PidMultiplierUnits().TextToRaw16(UnicodeToAnsi(EditMultiplierConstant->text()));
        } else if (all) {
            m_term.MultiplierConstant = 0;
        }
    }
    const struct {
        QLineEdit* Edit;
        const char* Name;
        std::int16_t* Value;
    } limits[] = {{EditLimitMinimum, "limit minimum", &m_term.Minimum},
                  {EditLimitMaximum, "limit maximum", &m_term.Maximum}};
    for (const auto& limit : limits) {
        if (!all && edit != limit.Edit)
            continue;
        if (limit.Edit->isEnabled()) {
            if (!ValidateUnitsShortEdit(limit.Edit, -32768, 32767, QString::fromLatin1(limit.Name), this, m_units,
                                        true, true))
                return false;
            *limit.Value = m_units.TextToRaw16(UnicodeToAnsi(limit.Edit->text()));
        } else if (all) {
            *limit.Value = 0;
        }
    }
    if (!all)
        return true;
    if (EditOutputChannel->isEnabled() && m_term.Output.ID <= 0
        && Ask(QStringLiteral("There is no Output channel selected for the Term Output Channel.\n\n"
                              "Do you want to select a channel now ?"),
               ButtonSelectOutputChannel))
        return false;
    if (EditRunChannel->isEnabled()) {
        if (m_term.Activation.ID <= 0) {
            if (Ask(QStringLiteral("There is no Input channel selected for the Term Activation channel.\n\n"
                                   "Do you want to select a channel now ?"),
                    ButtonSelectRunChannel))
                return false;
        } else if (!IsGenerated(m_term.Activation.ID)
                   && Ask(QStringLiteral("The input Term Activation channel is not being generated.\n\n"
                                         "Do you want to change your selection now ?"),
                          ButtonSelectRunChannel)) {
            return false;
        }
    }
    if (RadioButtonMultiplierChannel->isChecked()) {
        if (m_term.Multiplier.ID <= 0)
            return Refuse(QStringLiteral("There is no multiplier channel selected.\n"
                                         "You should select a multiplier channel to proceed."),
                          ButtonSelectMultiplierChannel);
        if (!IsGenerated(m_term.Multiplier.ID)
            && Ask(QStringLiteral("The multiplier channel is not being generated.\n\n"
                                  "Do you want to change your selection now ?"),
                   ButtonSelectMultiplierChannel))
            return false;
    }
    if (CheckBoxLimits->isChecked() && m_term.Minimum >= m_term.Maximum) {
        EditLimitMinimum->selectAll();
        return Refuse(QStringLiteral("The limits entered are not valid.\n"
                                     "The lower limit must be less than the upper limit.\n"
                                     "You should enter new limits to proceed"),
                      EditLimitMinimum);
    }
    return true;
}

bool TFramePIDComponent::StoreTerm(PID_COMPONENT& term, bool check)
{
    if (check && !CheckEdit(nullptr))
        return false;
    if (!CheckBoxOutputChannel->isChecked())
        m_term.Output = CHANX {};
    if (!CheckBoxRunChannel->isChecked())
        m_term.Activation = CHANX {};
    if (RadioButtonMultiplierConstant->isChecked())
        m_term.Multiplier = CHANX {};
    term = m_term;
    return true;
}

void TFramePIDComponent::ButtonSelectMultiplierChannelClick()
{
    bool changed = false;
    const bool picked = PickChannel(this, m_term.Multiplier.ID, -1, -1, m_config, &changed);
    if ((picked || changed) && OnRefresh)
        OnRefresh();
}

void TFramePIDComponent::ButtonSelectRunChannelClick()
{
    bool changed = false;
    const bool picked = PickChannel(this, m_term.Activation.ID, -1, -1, m_config, &changed);
    if ((picked || changed) && OnRefresh)
        OnRefresh();
}

void TFramePIDComponent::ButtonSelectOutputChannelClick()
{
    bool changed = false;
    std::int16_t id = m_term.Output.ID;
    const bool picked = PickChannelConfirm(this, id, -1, -1, m_config, &changed);
    if (picked) {
        if (m_config != nullptr) {
            m_config->RemoveIdent(m_term.Output.ID);
            m_config->AddIdent(id);
        }
        m_term.Output.ID = id;
    }
    if ((picked || changed) && OnRefresh)
        OnRefresh();
}

void TFramePIDComponent::CheckBoxOutputChannelClick()
{
    if (!CheckBoxOutputChannel->isChecked()) {
        if (ConfirmClearChannel(this, m_term.Output.ID, m_config, true)) {
            if (m_config != nullptr)
                m_config->RemoveIdent(m_term.Output.ID);
            m_term.Output.ID = 0;
            RefreshNames();
        } else {
            SetCheckedNoClick(CheckBoxOutputChannel, true);
        }
    }
    ApplyEnableRules();
}

void TFramePIDComponent::CheckBoxRunChannelClick()
{
    if (!CheckBoxRunChannel->isChecked()) {
        m_term.Activation.ID = 0;
        RefreshNames();
    }
    ApplyEnableRules();
}

bool TFramePIDComponent::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* edit = static_cast<QLineEdit*>(watched);
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !edit->text().isEmpty()
            && !CAuxOutputModeEditorForm::IsCancelButton(QApplication::focusWidget()))
            CheckEdit(edit);
    }
    return QWidget::eventFilter(watched, event);
}
