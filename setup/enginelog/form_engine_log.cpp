/*
 * Builds one tab per engine log and edits m_section, a copy of the configuration's section that
 * engine_log::Read fills and engine_log::Write puts back on OK. Handlers find their log by passing
 * the sender to LogOf, then change the channel in m_section. Conditions are collected from the
 * panels only when OK is pressed. Hours channels are also registered with the configuration
 * through AddIdent and RemoveIdent while the window is open. m_busy and m_refreshing stop the
 * update methods from re-entering themselves.
 */
#include "setup/enginelog/form_engine_log.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/prompt.h"
#include "platform/exception.h"
#include "setup/conditions/condition_panels.h"
#include "setup/enginelog/default_output_channel.h"
#include "setup/minmax/min_max_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Gives, for example, "Bad engine log number" and on the next line "File:x.cpp, Line:12".
QString PositionText(const char* fault, const char* file, int line)
{
    return QString::fromLatin1(fault) + QStringLiteral("\nFile:") + QString::fromUtf8(file)
        + QStringLiteral(", Line:") + QString::number(line);
}

// Log indices start at 0 but names at 1: index 0 gives "TabSheet1".
QString Numbered(const char* name, int log)
{
    return QString::fromLatin1(name) + QString::number(log + 1);
}

} // namespace

// Creates the controls first, then loads each log and runs the click handlers for stored channels,
// so loading and clicking share one path.
TFormEngineLog::TFormEngineLog(QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_config(config), m_section(engine_log::Read(config))
{
    HelpContext = 1068;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormEngineLog"));
    setWindowTitle(QStringLiteral("Engine Log Setup"));
    // Holds UpdateControls off during loading: it walks all logs, but each condition panel is
    // created only in its own pass of the loading loop.
    m_busy = true;

    PageControl1 = new TStdTabControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (int i = 0; i < engine_log::kLogs; ++i) {
        QWidget* tab = TabSheet[i] = new QWidget;
        tab->setObjectName(Numbered("TabSheet", i));
        auto* condition = new QGroupBox(QStringLiteral("Condition"), tab);
        PanelCondition[i] = new QWidget(condition);
        PanelCondition[i]->setObjectName(Numbered("PanelCondition", i));
        PanelCondition[i]->setMinimumSize(540, 200);
        CheckBoxRPM[i] = new TStdCheckBox(QStringLiteral("Enable this engine log"), condition);
        CheckBoxRPM[i]->setObjectName(Numbered("CheckBoxRPM", i));
        auto* conditionLayout = new QVBoxLayout(condition);
        conditionLayout->addWidget(
            new QLabel(QStringLiteral("Record running time while any of the following conditions apply :"), condition));
        conditionLayout->addWidget(PanelCondition[i], 1);
        conditionLayout->addWidget(CheckBoxRPM[i]);

        auto* channels = new QGroupBox(QStringLiteral("Channels"), tab);
        EditRPM[i] = MakeChannelField(Numbered("EditRPM", i).toLatin1().constData(), channels);
        SelectRPMChan[i] = MakeDialogButton(QStringLiteral("&Select..."), Numbered("SelectRPMChan", i).toLatin1().constData(), channels);
        CheckBoxCalc[i] = new TStdCheckBox(QStringLiteral("Engine Hours :"), channels);
        CheckBoxCalc[i]->setObjectName(Numbered("CheckBoxCalc", i));
        EditHrs[i] = MakeChannelField(Numbered("EditHrs", i).toLatin1().constData(), channels);
        SelectHrsChan[i] = MakeDialogButton(QStringLiteral("S&elect..."), Numbered("SelectHrsChan", i).toLatin1().constData(), channels);
        auto* channelsLayout = new QGridLayout(channels);
        channelsLayout->addWidget(new QLabel(QStringLiteral("Engine RPM :"), channels), 0, 0);
        channelsLayout->addWidget(EditRPM[i], 0, 1);
        channelsLayout->addWidget(SelectRPMChan[i], 0, 2);
        channelsLayout->addWidget(CheckBoxCalc[i], 1, 0);
        channelsLayout->addWidget(EditHrs[i], 1, 1);
        channelsLayout->addWidget(SelectHrsChan[i], 1, 2);
        channelsLayout->setColumnStretch(1, 1);

        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->addWidget(condition, 1);
        tabLayout->addWidget(channels);
        PageControl1->addTab(tab, QStringLiteral("Engine Log %1").arg(i + 1));

        connect(CheckBoxRPM[i], &QCheckBox::clicked, this, [this, i] { CheckBoxRPMClick(CheckBoxRPM[i]); });
        connect(CheckBoxCalc[i], &QCheckBox::clicked, this, [this, i] { CheckBoxCalcClick(CheckBoxCalc[i]); });
        connect(SelectRPMChan[i], &QPushButton::clicked, this, [this, i] { SelectRPMChanClick(SelectRPMChan[i]); });
        connect(SelectHrsChan[i], &QPushButton::clicked, this, [this, i] { SelectHrsChanClick(SelectHrsChan[i]); });
        // A double click on a field acts like its Select button; LogOf accepts either control as
        // the sender.
        OnDoubleClick(EditRPM[i], [this, i] { SelectRPMChanClick(EditRPM[i]); });
        OnDoubleClick(EditHrs[i], [this, i] { SelectHrsChanClick(EditHrs[i]); });
    }

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    PageControl1->setCurrentWidget(TabSheet[0]);
    // Must come before the loading loop, whose CheckBoxCalcClick calls already register stored
    // hours channels through AddIdent.
    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    for (int i = 0; i < engine_log::kLogs; ++i) {
        ConditionPanel[i] = new TFormConditionPanel(PanelCondition[i], engine_log::kConditions, 0, m_config, false);
        (new QVBoxLayout(PanelCondition[i]))->addWidget(ConditionPanel[i]);
        ConditionPanel[i]->Box->LoadComparisons(m_section.Logs[i].Conditions);
        // A refresh in one panel is carried to all logs, since they show channels of the same
        // configuration.
        ConditionPanel[i]->Box->OnRefresh = [this] { RefreshConditions(); };
        ShowChannelName(m_config, EditRPM[i], m_section.Rpm[i].ID);
        if (m_section.Rpm[i].ID != 0) {
            // setChecked does not emit clicked, so the handler is called by hand. It keeps a
            // positive stored id and shows its name.
            CheckBoxRPM[i]->setChecked(true);
            CheckBoxRPMClick(CheckBoxRPM[i]);
        }
        ShowChannelName(m_config, EditHrs[i], m_section.Hours[i].ID);
        // A positive stored id passes through AssignDefaultOutputChannel unchanged and is then
        // registered like a newly chosen one.
        if (m_section.Hours[i].ID != 0) {
            CheckBoxCalc[i]->setChecked(true);
            CheckBoxCalcClick(CheckBoxCalc[i]);
        }
    }
    m_busy = false;
    // The first call that takes effect, now that every panel exists.
    UpdateControls();
}

TFormEngineLog::~TFormEngineLog() = default;

// Hands a valid index back and throws for others, so it can wrap an array index as in Ask.
int TFormEngineLog::CheckLogNumber(int log, const char* file, int line)
{
    if (log < 0 || log >= engine_log::kLogs)
        throw Exception(PositionText("Bad engine log number", file, line));
    return log;
}

// Compares the sender with the six channel controls of each log. Other objects, such as the OK
// button or a condition panel, end in the exception.
int TFormEngineLog::LogOf(QObject* control, const char* file, int line) const
{
    for (int i = 0; i < engine_log::kLogs; ++i)
        if (control == CheckBoxRPM[i] || control == EditRPM[i] || control == SelectRPMChan[i]
            || control == CheckBoxCalc[i] || control == EditHrs[i] || control == SelectHrsChan[i])
            return i;
    throw Exception(PositionText("Unrecognised TObject*", file, line));
}

void TFormEngineLog::UpdateControls()
{
    if (m_busy)
        return;
    m_busy = true;
    for (int i = 0; i < engine_log::kLogs; ++i) {
        const bool enabled = CheckBoxRPM[i]->isChecked();
        EditRPM[i]->setEnabled(enabled);
        SelectRPMChan[i]->setEnabled(enabled);
        CheckBoxCalc[i]->setEnabled(enabled);
        // The hours controls need both ticks. The hours tick itself survives switching the log
        // off, so switching it on again enables them as before.
        const bool hours = enabled && CheckBoxCalc[i]->isChecked();
        EditHrs[i]->setEnabled(hours);
        SelectHrsChan[i]->setEnabled(hours);
        ConditionPanel[i]->SetEditable(enabled, false);
    }
    m_busy = false;
}

// Follows a change of channel data in a picker or a refresh in a panel. Refreshing a Box may fire
// its OnRefresh, which leads back here; m_refreshing ends that at the first nested call.
void TFormEngineLog::RefreshConditions()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    for (int i = 0; i < engine_log::kLogs; ++i) {
        ConditionPanel[i]->Box->Refresh();
        ShowChannelName(m_config, EditRPM[i], m_section.Rpm[i].ID);
    }
    m_refreshing = false;
}

void TFormEngineLog::CheckBoxRPMClick(QObject* sender)
{
    const int i = LogOf(sender);
    // Removing the tick drops the RPM channel at once but leaves m_section.Hours alone. Setting it
    // gives an empty field channel 1: ids 0 and -1 become 1, while 20 stays 20.
    if (!CheckBoxRPM[i]->isChecked())
        m_section.Rpm[i] = CHANX {};
    else if (m_section.Rpm[i].ID < 1)
        m_section.Rpm[i].ID = 1;
    ShowChannelName(m_config, EditRPM[i], m_section.Rpm[i].ID);
    UpdateControls();
}

void TFormEngineLog::CheckBoxCalcClick(QObject* sender)
{
    const int i = LogOf(sender);
    // A reference into m_section, so both the assigned default and the reset to CHANX {} show
    // through id in the last ShowChannelName.
    std::int16_t& id = m_section.Hours[i].ID;
    if (CheckBoxCalc[i]->isChecked()) {
        // Index 1 asks for "Engine Hours 2" and channel kFirstHoursChannel + 1. If that channel is
        // already generated, id comes back as 0 and the tick stays beside an empty field, which
        // ButtonOkClick asks about.
        AssignDefaultOutputChannel(this, m_config, QStringLiteral("Engine Hours %1").arg(i + 1),
                                   static_cast<std::int16_t>(kFirstHoursChannel + i), id);
        if (m_config != nullptr)
            m_config->AddIdent(id);
    } else if (ConfirmClearChannel(this, id, m_config, true)) {
        // Must precede the reset, after which id no longer names the channel to release.
        if (m_config != nullptr)
            m_config->RemoveIdent(id);
        m_section.Hours[i] = CHANX {};
    } else {
        // The box has already lost its tick when this handler runs, so a refusal sets it again to
        // match the channel that was kept.
        SetCheckedNoClick(CheckBoxCalc[i], true);
    }
    ShowChannelName(m_config, EditHrs[i], id);
    UpdateControls();
}

void TFormEngineLog::SelectRPMChanClick(QObject* sender)
{
    const int i = LogOf(sender);
    bool changed = false;
    // The pick goes straight into m_section. The changed flag is tested apart from the result, so
    // a pick that returns false can still refresh the conditions.
    if (PickChannel(this, m_section.Rpm[i].ID, 1, 35, m_config, &changed))
        ShowChannelName(m_config, EditRPM[i], m_section.Rpm[i].ID);
    if (changed)
        RefreshConditions();
    UpdateControls();
}

void TFormEngineLog::SelectHrsChanClick(QObject* sender)
{
    const int i = LogOf(sender);
    bool changed = false;
    // Picked into a copy, so the old id is still known to RemoveIdent when the new one is
    // registered.
    std::int16_t id = m_section.Hours[i].ID;
    if (PickChannelConfirm(this, id, static_cast<std::int16_t>(kFirstHoursChannel + i), 255, m_config, &changed)) {
        if (m_config != nullptr) {
            m_config->RemoveIdent(m_section.Hours[i].ID);
            m_config->AddIdent(id);
        }
        m_section.Hours[i].ID = id;
        ShowChannelName(m_config, EditHrs[i], id);
    }
    if (changed)
        RefreshConditions();
}

// True means the user wants to correct the setting: the log's tab is shown, the control gets the
// focus and ButtonOkClick stops. Any other answer lets the checks go on.
bool TFormEngineLog::Ask(const QString& question, int log, QPushButton* focus)
{
    if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    PageControl1->setCurrentWidget(TabSheet[CheckLogNumber(log)]);
    focus->setFocus();
    return true;
}

// Works in three stages: questions about channels, a cleaned copy of the section, then the write
// followed by the channel count check. The first two leave the configuration's section untouched.
void TFormEngineLog::ButtonOkClick()
{
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    for (int i = 0; i < engine_log::kLogs; ++i) {
        const QString n = QString::number(i + 1);
        // The enabled state follows the RPM tick through UpdateControls, so logs that are switched
        // off raise no questions.
        if (EditRPM[i]->isEnabled()) {
            const std::int16_t rpm = m_section.Rpm[i].ID;
            // An input must be generated by something else, the reverse of the test for a default
            // output. This is a question and not a barrier: answering No keeps the channel and
            // saves it.
            if (rpm > 0 && helper != nullptr && !helper->IsChannelAvailable(rpm)) {
                if (Ask(QStringLiteral("The Input channel for Engine Log ") + n
                            + QStringLiteral(" Engine RPM channel is not being generated.\n\n"
                                             "Do you want to change your selection now ?"),
                        i, SelectRPMChan[i]))
                    return;
            } else if (rpm <= 0) {
                if (Ask(QStringLiteral("There is no Input channel selected for the Engine Log ") + n
                            + QStringLiteral(" Engine RPM channel.\n\nDo you want to select a channel now ?"),
                        i, SelectRPMChan[i]))
                    return;
            }
        }
        if (EditHrs[i]->isEnabled() && m_section.Hours[i].ID <= 0
            && Ask(QStringLiteral("There is no Output channel selected for the Engine Log ") + n
                       + QStringLiteral(" Engine Hours channel.\n\nDo you want to select a channel now ?"),
                   i, SelectHrsChan[i]))
            return;
    }
    // Cleaning is done in a copy. If the count check fails, m_section still holds what the window
    // shows, along with the hours channel of a log that is switched off.
    ENGINE_LOG_SECTION saved = m_section;
    for (int i = 0; i < engine_log::kLogs; ++i) {
        ENGINE_LOGS& log = saved.Logs[i];
        if (ConditionPanel[i]->Box->isEnabled()) {
            ConditionPanel[i]->Box->SaveComparisons(log.Conditions, &log.Count);
        } else {
            // Array and count are cleared together, so no old comparisons remain stored behind a
            // count of 0.
            std::memset(static_cast<void*>(log.Conditions), 0, sizeof log.Conditions);
            log.Count = 0;
        }
        if (!CheckBoxRPM[i]->isChecked())
            saved.Rpm[i] = CHANX {};
        // Both ticks are tested because CheckBoxRPMClick leaves the hours channel and its tick in
        // place when the log is switched off.
        if (!CheckBoxRPM[i]->isChecked() || !CheckBoxCalc[i]->isChecked())
            saved.Hours[i] = CHANX {};
    }
    // The channel count check may keep the window open after the write.
    CImageRestorePoint before(m_config);
    engine_log::Write(m_config, saved);
    // Restore puts back the state taken before the write, and the early return leaves the edits on
    // screen to be reduced or cancelled. Without a helper the check is skipped and the write
    // stands.
    if (helper != nullptr && !helper->CheckChannelCount(true)) {
        before.Restore();
        return;
    }
    m_section = saved;
    CloseAccepted();
}
