/*
 * Runs the duty cycle, frequency and combined output editors from one shared base form. A derived
 * constructor passes in the mode interfaces and builds the groups it needs, and whether m_duty,
 * m_frequency and FixedValue are null then steers the shared methods. LoadFromMode fills the
 * fields, RefreshGroup ties a pair of values to the units of its channel, and ValidateAndStore
 * checks the whole form before it writes any value back. Channel choices take a shorter path: the
 * picker works on a reference obtained from the mode, so they do not wait for ValidateAndStore.
 */
#include "setup/outputs/aux_output_editors.h"

#include "app/controls/std_controls.h"
#include "device/interface_id.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString Text(const std::string& text)
{
    return AnsiToUnicode(text);
}

// A caption whose access key moves to the field.
QLabel* Caption(const QString& text, QWidget* field, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

// Turns the field's text into a raw 16-bit value in the given units. It reports no error of its
// own, so the text has to pass CheckValues in the same units first.
std::int16_t Parse(const DisplayUnits& units, const QLineEdit* edit)
{
    return units.TextToRaw16(UnicodeToAnsi(edit->text()));
}

} // namespace

TFormAuxOutputChannelValues::TFormAuxOutputChannelValues(IDutyAuxiliaryMode* duty, IFrequencyAuxiliaryMode* frequency,
                                                         QWidget* owner)
    : CAuxOutputModeEditorForm(owner), m_duty(duty), m_frequency(frequency)
{
    // A combined editor gets both interfaces from one mode, so the config of the duty side serves
    // for the two of them.
    if (duty)
        SetConfig(ConfigOf(*duty));
    else if (frequency)
        SetConfig(ConfigOf(*frequency));
    // The layout installs itself on the form. The Build methods add their groups through layout(),
    // so it must exist before a derived constructor body runs.
    new QVBoxLayout(this);
}

// Needs a non-null m_duty, because the select button's handler dereferences it. The captions come
// from the caller so that a form with two groups can give each its own access keys.
void TFormAuxOutputChannelValues::BuildDutyGroup(const QString& selectCaption, const QString& label1,
                                                 const QString& label2)
{
    Duty.Group = new QGroupBox(QStringLiteral("Duty Cycle Channel"), this);
    auto* grid = new QGridLayout(Duty.Group);
    Duty.Channel = new TStdChannelField(Duty.Group);
    Duty.Channel->setObjectName(QStringLiteral("EditDutyChannel"));
    Duty.Select = new TStdButton(selectCaption, Duty.Group);
    Duty.Select->setObjectName(QStringLiteral("ButtonSelectDutyChannel"));
    Duty.Value1 = new TStdEdit(Duty.Group);
    Duty.Value1->setObjectName(QStringLiteral("EditDutyValue1"));
    Duty.Value2 = new TStdEdit(Duty.Group);
    Duty.Value2->setObjectName(QStringLiteral("EditDutyValue2"));
    Duty.Value1Units = new QLabel(QStringLiteral("--"), Duty.Group);
    Duty.Value1Units->setObjectName(QStringLiteral("LabelDutyValue1Units"));
    Duty.Value2Units = new QLabel(QStringLiteral("--"), Duty.Group);
    Duty.Value2Units->setObjectName(QStringLiteral("LabelDutyValue2Units"));
    grid->addWidget(Duty.Channel, 0, 0, 1, 2);
    grid->addWidget(Duty.Select, 0, 2);
    grid->addWidget(Caption(label1, Duty.Value1, Duty.Group), 1, 0);
    grid->addWidget(Duty.Value1, 1, 1);
    grid->addWidget(Duty.Value1Units, 1, 2);
    grid->addWidget(Caption(label2, Duty.Value2, Duty.Group), 2, 0);
    grid->addWidget(Duty.Value2, 2, 1);
    grid->addWidget(Duty.Value2Units, 2, 2);
    layout()->addWidget(Duty.Group);
    // The channel reference is asked for at each click and not stored, so the handler holds
    // nothing but the form pointer. With the form as context object, Qt drops the connection when
    // the form is destroyed.
    connect(Duty.Select, &QPushButton::clicked, this, [this] { SelectChannel(m_duty->GetDutyChannelRef()); });
    WatchExit(Duty.Value1);
    WatchExit(Duty.Value2);
}

// Mirrors BuildDutyGroup for the frequency side and needs a non-null m_frequency in the same way.
// A change to the layout of one group belongs in the other too, or the combined editor shows two
// unlike halves.
void TFormAuxOutputChannelValues::BuildFreqGroup(const QString& selectCaption, const QString& label1,
                                                 const QString& label2)
{
    Freq.Group = new QGroupBox(QStringLiteral("Frequency Channel"), this);
    auto* grid = new QGridLayout(Freq.Group);
    Freq.Channel = new TStdChannelField(Freq.Group);
    Freq.Channel->setObjectName(QStringLiteral("EditFreqChannel"));
    Freq.Select = new TStdButton(selectCaption, Freq.Group);
    Freq.Select->setObjectName(QStringLiteral("ButtonSelectFreqChannel"));
    Freq.Value1 = new TStdEdit(Freq.Group);
    Freq.Value1->setObjectName(QStringLiteral("EditFreqValue1"));
    Freq.Value2 = new TStdEdit(Freq.Group);
    Freq.Value2->setObjectName(QStringLiteral("EditFreqValue2"));
    Freq.Value1Units = new QLabel(QStringLiteral("--"), Freq.Group);
    Freq.Value1Units->setObjectName(QStringLiteral("LabelFreqValue1Units"));
    Freq.Value2Units = new QLabel(QStringLiteral("--"), Freq.Group);
    Freq.Value2Units->setObjectName(QStringLiteral("LabelFreqValue2Units"));
    grid->addWidget(Freq.Channel, 0, 0, 1, 2);
    grid->addWidget(Freq.Select, 0, 2);
    grid->addWidget(Caption(label1, Freq.Value1, Freq.Group), 1, 0);
    grid->addWidget(Freq.Value1, 1, 1);
    grid->addWidget(Freq.Value1Units, 1, 2);
    grid->addWidget(Caption(label2, Freq.Value2, Freq.Group), 2, 0);
    grid->addWidget(Freq.Value2, 2, 1);
    grid->addWidget(Freq.Value2Units, 2, 2);
    layout()->addWidget(Freq.Group);
    connect(Freq.Select, &QPushButton::clicked, this, [this] { SelectChannel(m_frequency->GetFreqChannelRef()); });
    WatchExit(Freq.Value1);
    WatchExit(Freq.Value2);
}

// Builds the single value that does not depend on a channel. Setting FixedValue is also what
// switches on the fixed-value branches in LoadFromMode, CheckValues and ValidateAndStore; the unit
// label gets its object name from the caller.
void TFormAuxOutputChannelValues::BuildFixed(const QString& title, const QString& label, const QString& name)
{
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    FixedValue = new TStdEdit(group);
    FixedValue->setObjectName(name);
    FixedUnits = new QLabel(QStringLiteral("--"), group);
    grid->addWidget(Caption(label, FixedValue, group), 0, 0);
    grid->addWidget(FixedValue, 0, 1);
    grid->addWidget(FixedUnits, 0, 2);
    layout()->addWidget(group);
    WatchExit(FixedValue);
}

TFormAuxOutputDuty::TFormAuxOutputDuty(IDutyAuxiliaryMode* mode, QWidget* owner)
    : TFormAuxOutputChannelValues(mode, nullptr, owner)
{
    setWindowTitle(QStringLiteral("Duty Cycle Output"));
    BuildDutyGroup(QStringLiteral("&Select..."), QStringLiteral("&Channel value for 0 % duty cycle :"),
                   QStringLiteral("Cha&nnel value for 100 % duty cycle :"));
    // A duty editor fixes the frequency, so the object names here speak of frequency although the
    // channel group above is the duty one. The frequency editor swaps the two.
    BuildFixed(QStringLiteral("Frequency"), QStringLiteral("Fixe&d frequency :"), QStringLiteral("EditFreqValue"));
    FixedUnits->setObjectName(QStringLiteral("LabelFreqUnits"));
}

TFormAuxOutputFreq::TFormAuxOutputFreq(IFrequencyAuxiliaryMode* mode, QWidget* owner)
    : TFormAuxOutputChannelValues(nullptr, mode, owner)
{
    setWindowTitle(QStringLiteral("Frequency Output"));
    BuildFreqGroup(QStringLiteral("&Select..."), QStringLiteral("&Channel value for frequency of 0 Hz :"),
                   QStringLiteral("Cha&nnel value for frequency of 1000 Hz :"));
    BuildFixed(QStringLiteral("Duty Cycle"), QStringLiteral("Fixe&d duty cycle :"), QStringLiteral("EditDutyValue"));
    FixedUnits->setObjectName(QStringLiteral("LabelDutyUnits"));
    layout()->addWidget(new QLabel(QStringLiteral("Note that 100% duty cycle = output ON (low voltage)"), this));
}

// Looks up both interfaces on the same mode, which makes the base form handle two channel groups.
// BuildFixed is not called, so FixedValue stays null and no fixed frequency or duty is loaded,
// checked or stored.
TFormAuxOutputDutyFreq::TFormAuxOutputDutyFreq(IAuxiliaryMode* mode, QWidget* owner)
    : TFormAuxOutputChannelValues(InterfaceOf<IDutyAuxiliaryMode>(mode),
                                  InterfaceOf<IFrequencyAuxiliaryMode>(mode), owner)
{
    setWindowTitle(QStringLiteral("Duty Cycle & Frequency Output"));
    BuildDutyGroup(QStringLiteral("&Select..."), QStringLiteral("&Channel value for 0 % duty cycle :"),
                   QStringLiteral("Cha&nnel value for 100 % duty cycle :"));
    // The access keys here are L, V and A, because the duty group already uses S, C and N and a
    // shared letter would be ambiguous.
    BuildFreqGroup(QStringLiteral("Se&lect..."), QStringLiteral("Channel &value for frequency of 0 Hz :"),
                   QStringLiteral("Channel v&alue for frequency of 1000 Hz :"));
}

void TFormAuxOutputChannelValues::LoadFromMode()
{
    if (FixedValue && m_duty) {
        // A channel ID of 0 marks a mode with no channel chosen yet, and the default is written
        // into the mode itself before it is shown. The raw value 100 lies inside the limits of 23
        // and 10000 that CheckValues applies.
        if (m_duty->GetDutyChannel().ID == 0)
            m_duty->SetFixedFrequency(100);
        FixedUnits->setText(Text(AuxFrequencyUnits().GetBracketedAbbreviation(true)));
        FixedValue->setText(Text(AuxFrequencyUnits().Raw16ToText(m_duty->GetFixedFrequency(), true)));
    } else if (FixedValue && m_frequency) {
        // The same rule for a frequency editor: with no channel chosen, the mode's fixed duty
        // becomes 50, within the limits of 0 and 100.
        if (m_frequency->GetFreqChannel().ID == 0)
            m_frequency->SetFixedDuty(50);
        FixedUnits->setText(Text(AuxDutyUnits().GetBracketedAbbreviation(true)));
        FixedValue->setText(Text(AuxDutyUnits().Raw16ToText(m_frequency->GetFixedDuty(), true)));
    }
    // Must come before the values are written. It finds the units they are shown in, and it clears
    // both fields when the units differ from the earlier ones, which would wipe texts set sooner.
    RefreshChannels();
    if (m_duty && Duty.UnitsKnown) {
        Duty.Value1->setText(Text(Duty.Units.Raw16ToText(m_duty->GetValueAt0(), true)));
        Duty.Value2->setText(Text(Duty.Units.Raw16ToText(m_duty->GetValueAt100(), true)));
    }
    if (m_frequency && Freq.UnitsKnown) {
        Freq.Value1->setText(Text(Freq.Units.Raw16ToText(m_frequency->GetValueAt0Hz(), true)));
        Freq.Value2->setText(Text(Freq.Units.Raw16ToText(m_frequency->GetValueAt1000Hz(), true)));
    }
}

// Brings a group in line with the channel of the given ID: its name, its units and whether its
// values can be edited. The two value fields are enabled or disabled together, which lets
// ValidateAndStore test the first for both.
void TFormAuxOutputChannelValues::RefreshGroup(CChannelValueGroup& group, std::int16_t id)
{
    // Copied first because ChannelUnits writes into group.Units, and the old units are needed for
    // the comparison below.
    const DisplayUnits kept = group.Units;
    ShowName(group.Channel, id);
    group.UnitsKnown = ChannelUnits(id, group.Units);
    if (group.UnitsKnown) {
        // A number typed in the old units would mean something else in the new ones, so it is
        // dropped. If the new channel has the same units, the texts stay and the user need not
        // type them again.
        if (!SameUnits(kept, group.Units)) {
            group.Value1->clear();
            group.Value2->clear();
        }
        group.Value1->SetEnabled(true);
        group.Value2->SetEnabled(true);
        const QString units = Text(group.Units.GetBracketedAbbreviation(true));
        group.Value1Units->setText(units);
        group.Value2Units->setText(units);
    } else {
        group.Value1->SetEnabled(false);
        group.Value2->SetEnabled(false);
        group.Value1Units->clear();
        group.Value2Units->clear();
    }
}

void TFormAuxOutputChannelValues::RefreshChannels()
{
    if (m_duty)
        RefreshGroup(Duty, m_duty->GetDutyChannel().ID);
    if (m_frequency)
        RefreshGroup(Freq, m_frequency->GetFreqChannel().ID);
}

// Takes the mode's own channel by reference. After a pick both groups are refreshed from the mode,
// and the group whose units did not change keeps its typed values.
void TFormAuxOutputChannelValues::SelectChannel(CHANX& channel)
{
    bool textsChanged = false;
    if (Pick(channel, textsChanged)) {
        // No values are reloaded from the mode here, since that would overwrite what the user has
        // typed but not yet stored.
        RefreshChannels();
    } else if (textsChanged) {
        // Nothing was picked, but the channel texts changed, so the names are shown again while
        // units and values are left alone.
        if (m_duty)
            ShowName(Duty.Channel, m_duty->GetDutyChannel().ID);
        if (m_frequency)
            ShowName(Freq.Channel, m_frequency->GetFreqChannel().ID);
    }
}

// Stops at the first field that fails. With a null argument it goes through the whole list;
// otherwise the other fields are passed over, so leaving Duty.Value2 tests that field and not a
// still unfinished Duty.Value1.
bool TFormAuxOutputChannelValues::CheckValues(QLineEdit* only)
{
    struct Check {
        QLineEdit* Edit;
        const char* Name;
        const DisplayUnits* Units;
        std::int16_t Lo;
        std::int16_t Hi;
    };
    // The entries point at the groups' live Units, so each text is checked in the units of the
    // channel chosen now. Channel values may use the full 16-bit range, as the setters take raw
    // 16-bit numbers.
    std::vector<Check> checks;
    if (m_duty) {
        checks.push_back({Duty.Value1, "0% duty channel value", &Duty.Units, -32768, 32767});
        checks.push_back({Duty.Value2, "100% duty channel value", &Duty.Units, -32768, 32767});
    }
    if (m_frequency) {
        checks.push_back({Freq.Value1, "0 Hz channel value", &Freq.Units, -32768, 32767});
        checks.push_back({Freq.Value2, "1000 Hz channel value", &Freq.Units, -32768, 32767});
    }
    if (FixedValue && m_duty)
        checks.push_back({FixedValue, "fixed frequency", &AuxFrequencyUnits(), 23, 10000});
    else if (FixedValue && m_frequency)
        checks.push_back({FixedValue, "fixed duty cycle", &AuxDutyUnits(), 0, 100});
    for (const Check& check : checks) {
        if (only && check.Edit != only)
            continue;
        // RefreshGroup disables the fields of a channel without known units, and there is then no
        // scale to check their texts against.
        if (!check.Edit->isEnabled())
            continue;
        if (!ValidateUnitsShortEdit(check.Edit, check.Lo, check.Hi, QString::fromLatin1(check.Name), this,
                                    *check.Units, true, true))
            return false;
    }
    return true;
}

// The result is dropped, because leaving a field stores nothing; ValidateAndStore repeats the
// check over the whole form.
void TFormAuxOutputChannelValues::ValidateOnExit(QLineEdit* edit)
{
    CheckValues(edit);
}

// Returns true when the form may go on with this channel. An ID of 0 or below is refused outright,
// while a channel that is not generated is a question for the user: answering that the selection
// should change returns false, and declining accepts the channel as it is.
bool TFormAuxOutputChannelValues::CheckChannel(const CChannelValueGroup& group, std::int16_t id, const QString& kind)
{
    if (id <= 0) {
        Inform(QStringLiteral("You should select a %1 channel to proceed.").arg(kind), group.Select);
        return false;
    }
    if (!IsGenerated(id)
        && AskChangeSelection(QStringLiteral("The input channel for the %1 channel is not being generated.\n\n"
                                             "Do you want to change your selection now ?")
                                  .arg(kind),
                              group.Select))
        return false;
    return true;
}

// Runs every check before the first setter, so a refused form leaves the stored values as they
// were. A channel already picked is not rolled back here.
bool TFormAuxOutputChannelValues::ValidateAndStore()
{
    if (!CheckValues(nullptr))
        return false;
    if (m_duty && !CheckChannel(Duty, m_duty->GetDutyChannel().ID, QStringLiteral("duty cycle")))
        return false;
    if (m_frequency && !CheckChannel(Freq, m_frequency->GetFreqChannel().ID, QStringLiteral("frequency")))
        return false;
    // A field left disabled (its channel unknown) is not read: the stored value stays.
    if (m_duty && Duty.Value1->isEnabled()) {
        m_duty->SetValueAt0(Parse(Duty.Units, Duty.Value1));
        m_duty->SetValueAt100(Parse(Duty.Units, Duty.Value2));
    }
    if (m_frequency && Freq.Value1->isEnabled()) {
        m_frequency->SetValueAt0Hz(Parse(Freq.Units, Freq.Value1));
        m_frequency->SetValueAt1000Hz(Parse(Freq.Units, Freq.Value2));
    }
    // The order of the two tests matches LoadFromMode and CheckValues, so the text is read in the
    // same units in which it was shown and checked.
    if (FixedValue && m_duty)
        m_duty->SetFixedFrequency(Parse(AuxFrequencyUnits(), FixedValue));
    else if (FixedValue && m_frequency)
        m_frequency->SetFixedDuty(Parse(AuxDutyUnits(), FixedValue));
    return true;
}
