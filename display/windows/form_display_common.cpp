// The Channels, Backlight and Panel Studio Settings tabs of the display setup.
#include "display/windows/form_display.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "setup/minmax/min_max_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Byte offsets into the setup record. The backlight block directly follows the Display Mode
// channel word (17840 + 4 = 17844) and is handled as 16-bit words: the kind of backlight at 0, the
// fixed or high brightness at 2, the channel at 4 and the low brightness at 8. FillBacklight and
// CommitCommonSettings must agree on this layout.
constexpr std::size_t kBacklight = 17844;
constexpr std::size_t kBacklightSize = 10;
constexpr std::size_t kBeforePages = 17858;
// One 16-bit word holding two values: the number of pages in the high byte and the preserve flag
// in the low byte.
constexpr std::size_t kPageOptions = 17878;
// Passed to the picker for each input field alike; the channel a field gets when it is ticked
// comes from its own kFields entry instead.
constexpr std::int16_t kInputPickerDefault = 6014;
constexpr std::int16_t kInputCategory = 7;
constexpr std::int16_t kOutputPickerDefault = 9321;
constexpr std::int16_t kOutputCategory = 350;

// One row per channel field, so that the panels, the fill, the click handlers and the OK checks
// can share loops instead of repeating code for each field.
struct FieldInfo {
    // Start of the field's four-byte slot in the setup record; the channel number is the 16-bit
    // value in its first two bytes.
    std::size_t Offset;
    const char* CheckBoxName;
    const char* Caption;
    const char* EditName;
    const char* SelectName;
    // Channel given to the field when its box is ticked while no channel is set. An output takes
    // it only if nothing generates it yet.
    std::int16_t Default;
    // Chooses the path in the click handlers: an output also has its channel added to or removed
    // from the clone's idents, while an input only has its word changed.
    bool Output;
    const char* Label;
};

// Indexed directly by ChannelField, so the rows must stay in the order of that enum. The loops
// also count on the first four belonging to the Channels tab and those from PageUp on to the Panel
// Studio Settings tab.
const FieldInfo kFields[TFormDisplay::kChannelFieldCount] = {
    {0, "CheckBoxModeBut", "&Mode Button :", "ModeEdit", "ModeSelectButton", 6013, false, "Mode Button"},
    {8, "CheckBoxNextLineBut", "&Next Line Button :", "NextEdit", "NextSelectButton", 6016, false, "Next Line Button"},
    {12, "CheckBoxPrevLineBut", "&Previous Line Button :", "PrevEdit", "PrevSelectStdButton", 6014, false,
     "Previous Line Button"},
    {17840, "CheckBoxOutDispMode", "&Display Mode :", "DisplayModeChanEdit", "DisplayModeSelectButton", 8075, true,
     "Display Mode"},
    {17862, "CheckBoxPageUp", "Page Up Button :", "ChannelPageUp", "ButtonPageUp", 9326, false, "Page Up Button"},
    {17866, "CheckBoxPageDown", "Page Down Button :", "ChannelPageDown", "ButtonPageDown", 9327, false,
     "Page Down Button"},
    {17870, "CheckBoxPageReset", "Page Reset Button :", "ChannelPageReset", "ButtonPageReset", 9328, false,
     "Page Reset Button"},
    {17874, "CheckBoxDisplayPage", "Display Page :", "ChannelDisplayPage", "ButtonDisplayPage", 9321, true,
     "Display Page"},
};

// The name of the function that generates the channel; empty when unknown.
QString GeneratorName(CDeviceConfig* config, std::int16_t id)
{
    // Owns the tree for this one lookup; kvrTree below only borrows it, so the text is copied out
    // before the return destroys the tree.
    std::unique_ptr<CConfigTreeBase> tree;
    if (config == nullptr || !config->CreateConfigTree(tree, 0))
        return {};
    // A tree of another device type makes the cast null, which ends in the same empty name as a
    // channel whose source is not found.
    auto* kvrTree = dynamic_cast<CDeviceConfigTree<Dev_WFT>*>(tree.get());
    std::string text;
    if (kvrTree == nullptr || !kvrTree->GetChannelSourceText(id, text))
        return {};
    return AnsiToUnicode(text);
}

QSlider* MakeTrackBar(const char* name, QWidget* parent)
{
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    // The slider clamps what it is given, so a stored brightness of 120 would show, and be saved,
    // as 100.
    bar->setRange(0, 100);
    return bar;
}

QLabel* MakeLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Creates the controls of all three tabs and wires them. It must run before any of the Fill and
// Enable methods, which use these pointers unchecked. The Qt parents own the widgets; the members
// only refer to them.
void TFormDisplay::BuildCommonPanels()
{
    auto* buttons = new QGridLayout(ButtonsPanel);
    auto* pages = new QGridLayout(PanelDisplayCreatorSettings);
    for (int field = 0; field < kChannelFieldCount; ++field) {
        const FieldInfo& info = kFields[field];
        const bool onPages = field >= PageUp;
        QWidget* panel = onPages ? PanelDisplayCreatorSettings : ButtonsPanel;
        auto* box = new QCheckBox(QString::fromLatin1(info.Caption), panel);
        box->setObjectName(QString::fromLatin1(info.CheckBoxName));
        ChannelCheckBoxes[field] = box;
        ChannelEdits[field] = MakeChannelField(info.EditName, panel);
        ChannelSelectButtons[field] = MakeDialogButton(QStringLiteral("S&elect..."), info.SelectName, panel);
        QGridLayout* grid = onPages ? pages : buttons;
        // Page fields count from their own first row: PageReset is field 6 and PageUp 4, so it
        // lands in row 2. The four page fields fill rows 0 to 3, which is why the page count goes
        // in row 4 and the preserve box in row 5.
        const int row = onPages ? field - PageUp : field;
        grid->addWidget(box, row, 0);
        grid->addWidget(ChannelEdits[field], row, 1);
        grid->addWidget(ChannelSelectButtons[field], row, 2);
        // Uses clicked, which setChecked does not emit, so filling a tab or putting a tick back
        // does not run the handler and change the channels. The field is captured by value because
        // the loop variable is gone when the click comes.
        connect(box, &QCheckBox::clicked, this, [this, field] { ChannelCheckBoxClick(field); });
        connect(ChannelSelectButtons[field], &QPushButton::clicked, this, [this, field] { ChannelSelectClick(field); });
        // The double click does the same as the Select button, but only while the field is
        // enabled, that is, while its box is ticked.
        OnDoubleClick(ChannelEdits[field], [this, field] {
            if (ChannelEdits[field]->isEnabled())
                ChannelSelectClick(field);
        });
    }
    buttons->setColumnStretch(1, 1);
    buttons->setRowStretch(kChannelFieldCount - 4, 1);
    pages->addWidget(new QLabel(QStringLiteral("Number of Pages :"), PanelDisplayCreatorSettings), 4, 0);
    EditNumPages = new QLineEdit(PanelDisplayCreatorSettings);
    EditNumPages->setObjectName(QStringLiteral("EditNumPages"));
    // Limits typing to digits but lets the text be empty or too large; the range of 0 to 255 is
    // checked in CommitCommonSettings.
    EditNumPages->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditNumPages));
    pages->addWidget(EditNumPages, 4, 1);
    CheckBoxPreservePage = new QCheckBox(QStringLiteral("Preserve Page"), PanelDisplayCreatorSettings);
    CheckBoxPreservePage->setObjectName(QStringLiteral("CheckBoxPreservePage"));
    pages->addWidget(CheckBoxPreservePage, 5, 1);
    pages->setColumnStretch(1, 1);
    pages->setRowStretch(6, 1);

    auto* backlight = new QGridLayout(PanelBacklight);
    RadioButtonBLOff = new QRadioButton(QStringLiteral("&Off"), PanelBacklight);
    RadioButtonBLOff->setObjectName(QStringLiteral("RadioButtonBLOff"));
    RadioButtonBLFixed = new QRadioButton(QStringLiteral("&Fixed Brightness:"), PanelBacklight);
    RadioButtonBLFixed->setObjectName(QStringLiteral("RadioButtonBLFixed"));
    RadioButtonBLVariable = new QRadioButton(QStringLiteral("Use &Channel Value :"), PanelBacklight);
    RadioButtonBLVariable->setObjectName(QStringLiteral("RadioButtonBLVariable"));
    RadioButtonBLVariableHighLow = new QRadioButton(QStringLiteral("Dual Brightness"), PanelBacklight);
    RadioButtonBLVariableHighLow->setObjectName(QStringLiteral("RadioButtonBLVariableHighLow"));
    TrackBarBLBrightness = MakeTrackBar("TrackBarBLBrightness", PanelBacklight);
    LabelBLBrightness = MakeLabel(QString(), "LabelBLBrightness", PanelBacklight);
    EditBLChannel = MakeChannelField("EditBLChannel", PanelBacklight);
    BttnBrightnessChannelSelector =
        MakeDialogButton(QStringLiteral("Se&lect..."), "BttnBrightnessChannelSelector", PanelBacklight);
    LabelHighLowChannel = MakeLabel(QStringLiteral("Channel :"), "LabelHighLowChannel", PanelBacklight);
    EditBLHighLowChannel = MakeChannelField("EditBLHighLowChannel", PanelBacklight);
    BttnBrightnessHighLowChannelSelector =
        MakeDialogButton(QStringLiteral("Sele&ct..."), "BttnBrightnessHighLowChannelSelector", PanelBacklight);
    LabelHighValue = MakeLabel(QStringLiteral("High :"), "LabelHighValue", PanelBacklight);
    TrackBarBLBrightnessHigh = MakeTrackBar("TrackBarBLBrightnessHigh", PanelBacklight);
    LabelBLBrightnessHigh = MakeLabel(QString(), "LabelBLBrightnessHigh", PanelBacklight);
    LabelLowValue = MakeLabel(QStringLiteral("Low :"), "LabelLowValue", PanelBacklight);
    TrackBarBLBrightnessLow = MakeTrackBar("TrackBarBLBrightnessLow", PanelBacklight);
    LabelBLBrightnessLow = MakeLabel(QString(), "LabelBLBrightnessLow", PanelBacklight);
    backlight->addWidget(RadioButtonBLOff, 0, 0);
    backlight->addWidget(RadioButtonBLFixed, 1, 0);
    backlight->addWidget(TrackBarBLBrightness, 1, 1);
    backlight->addWidget(LabelBLBrightness, 1, 2);
    backlight->addWidget(RadioButtonBLVariable, 2, 0);
    backlight->addWidget(EditBLChannel, 2, 1);
    backlight->addWidget(BttnBrightnessChannelSelector, 2, 2);
    backlight->addWidget(RadioButtonBLVariableHighLow, 3, 0);
    backlight->addWidget(LabelHighLowChannel, 4, 0, Qt::AlignRight);
    backlight->addWidget(EditBLHighLowChannel, 4, 1);
    backlight->addWidget(BttnBrightnessHighLowChannelSelector, 4, 2);
    backlight->addWidget(LabelHighValue, 5, 0, Qt::AlignRight);
    backlight->addWidget(TrackBarBLBrightnessHigh, 5, 1);
    backlight->addWidget(LabelBLBrightnessHigh, 5, 2);
    backlight->addWidget(LabelLowValue, 6, 0, Qt::AlignRight);
    backlight->addWidget(TrackBarBLBrightnessLow, 6, 1);
    backlight->addWidget(LabelBLBrightnessLow, 6, 2);
    backlight->setColumnStretch(1, 1);
    backlight->setRowStretch(7, 1);
    // The four radio buttons exclude each other because they share one parent, so moving one to
    // another container would break the single choice.
    for (QRadioButton* radio : {RadioButtonBLOff, RadioButtonBLFixed, RadioButtonBLVariable, RadioButtonBLVariableHighLow})
        connect(radio, &QRadioButton::clicked, this, [this] { BacklightRadioClick(); });
    // Unlike the radio buttons, the sliders report changes made by code too, so setValue in
    // FillBacklight already runs TrackBarChange. All three sliders and their labels must exist by
    // then, as the handler touches every one of them.
    for (QSlider* bar : {TrackBarBLBrightness, TrackBarBLBrightnessHigh, TrackBarBLBrightnessLow})
        connect(bar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
    connect(BttnBrightnessChannelSelector, &QPushButton::clicked, this, [this] { BacklightSelectClick(false); });
    connect(BttnBrightnessHighLowChannelSelector, &QPushButton::clicked, this, [this] { BacklightSelectClick(true); });
    OnDoubleClick(EditBLChannel, [this] {
        if (EditBLChannel->isEnabled())
            BacklightSelectClick(false);
    });
    OnDoubleClick(EditBLHighLowChannel, [this] {
        if (EditBLHighLowChannel->isEnabled())
            BacklightSelectClick(true);
    });
}

// Works on whatever setup bytes it is given, so the same lookup serves the working section and the
// copy that CommitCommonSettings checks. A null setup gives a view of size 0 rather than one
// claiming the full record. The field must be a valid index into kFields.
CDisplayBytes TFormDisplay::ChannelWord(std::uint8_t* setup, int field) const
{
    return CDisplayBytes(setup, setup != nullptr ? display_records::kSetupSize : 0).Part(kFields[field].Offset, 4);
}

// The bytes are used only inside the callback; what comes out is a plain copy of the number, which
// does not follow later edits.
std::int16_t TFormDisplay::WorkingChannel(int field)
{
    return m_section.Edit([this, field](CDisplayBytes section) { return ChannelWord(section.Data(), field).Int16(0); });
}

// Writes only the two bytes of the channel number and leaves the other two of the slot as they
// are; ClearWorkingChannel resets all four.
void TFormDisplay::SetWorkingChannel(int field, std::int16_t channel)
{
    m_section.Edit([&](CDisplayBytes section) { ChannelWord(section.Data(), field).SetInt16(0, channel); });
}

void TFormDisplay::ClearWorkingChannel(int field)
{
    m_section.Edit([this, field](CDisplayBytes section) { ChannelWord(section.Data(), field).Zero(0, 4); });
}

// Asks the clone and not the configuration the window was opened with, so the answer is based on
// the working copy. Without a clone or a helper the channel counts as not generated.
bool TFormDisplay::IsGenerated(std::int16_t channel) const
{
    CDeviceConfigHelper* helper = m_clone != nullptr ? m_clone->GetHelper() : nullptr;
    return helper != nullptr && helper->IsChannelAvailable(channel);
}

// A channel of 0 means the field is unused, so the tick is derived from the channel and is not
// stored separately.
void TFormDisplay::FillChannelsTab()
{
    for (int field = ModeButton; field <= DisplayModeOutput; ++field) {
        const std::int16_t channel = WorkingChannel(field);
        ShowChannelName(m_config, ChannelEdits[field], channel);
        ChannelCheckBoxes[field]->setChecked(channel != 0);
    }
    // Must come after the ticks are set: setChecked does not run the click handler, so nothing
    // else would bring the enabled states in line.
    EnableChannelFields();
}

void TFormDisplay::FillPageTab()
{
    for (int field = PageUp; field <= DisplayPageOutput; ++field) {
        const std::int16_t channel = WorkingChannel(field);
        ShowChannelName(m_config, ChannelEdits[field], channel);
        ChannelCheckBoxes[field]->setChecked(channel != 0);
    }
    // Read as unsigned because a count of 128 or more sets the top bit, and a signed value would
    // shift to a negative count. A word of 769 gives 769 >> 8 = 3 pages and a low byte of 1, so
    // Preserve Page is ticked.
    const std::uint16_t options =
        m_section.Edit([](CDisplayBytes section) { return section.UInt16(kPageOptions); });
    EditNumPages->setText(QString::number(options >> 8));
    CheckBoxPreservePage->setChecked((options & 0xFF) != 0);
    EnableChannelFields();
}

// Goes over the fields of both tabs whichever of them was filled or clicked. The enabled state set
// here also matters later: the OK checks skip a channel whose edit is disabled.
void TFormDisplay::EnableChannelFields()
{
    for (int field = 0; field < kChannelFieldCount; ++field) {
        const bool ticked = ChannelCheckBoxes[field]->isChecked();
        ChannelEdits[field]->setEnabled(ticked);
        // The page Select buttons stay enabled.
        if (field < PageUp)
            ChannelSelectButtons[field]->setEnabled(ticked);
    }
}

// Loads the backlight block into the controls and members. From here on they hold the backlight
// settings, and the block is not written again until CommitCommonSettings. The word at 2 is the
// fixed brightness for kind 1 but the high brightness for kind 3.
void TFormDisplay::FillBacklight()
{
    m_section.Edit([this](CDisplayBytes section) {
        const CDisplayBytes backlight = section.Part(kBacklight, kBacklightSize);
        switch (backlight.Int16(0)) {
        case 1:
            RadioButtonBLFixed->setChecked(true);
            TrackBarBLBrightness->setValue(backlight.Int16(2));
            break;
        case 2:
            RadioButtonBLVariable->setChecked(true);
            // A stored 0 does not replace the member, so the field keeps showing the channel it
            // had before, at first 2078. The dual channel below works the same way, starting from
            // 9148.
            if (backlight.Int16(4) != 0)
                m_backlightChannel = backlight.Int16(4);
            break;
        case 3:
            RadioButtonBLVariableHighLow->setChecked(true);
            if (backlight.Int16(4) != 0)
                m_dualChannel = backlight.Int16(4);
            TrackBarBLBrightnessHigh->setValue(backlight.Int16(2));
            TrackBarBLBrightnessLow->setValue(backlight.Int16(8));
            break;
        // Any value other than 1, 2 or 3 is shown as Off, and an OK then stores 0.
        default:
            RadioButtonBLOff->setChecked(true);
            break;
        }
    });
    ShowChannelName(m_config, EditBLChannel, m_backlightChannel);
    ShowChannelName(m_config, EditBLHighLowChannel, m_dualChannel);
    // Called explicitly because a slider whose value did not change sends no signal: a stored
    // brightness of 0 on a new slider would leave its label empty.
    TrackBarChange();
    EnableBacklight();
}

// Enables only the controls that belong to the chosen radio button; with Off, none of them. A
// radio button that is itself disabled keeps its controls disabled even when checked.
void TFormDisplay::EnableBacklight()
{
    const bool variable = RadioButtonBLVariable->isEnabled() && RadioButtonBLVariable->isChecked();
    const bool fixed = RadioButtonBLFixed->isEnabled() && RadioButtonBLFixed->isChecked();
    const bool dual = RadioButtonBLVariableHighLow->isEnabled() && RadioButtonBLVariableHighLow->isChecked();
    EditBLChannel->setEnabled(variable);
    BttnBrightnessChannelSelector->setEnabled(variable);
    TrackBarBLBrightness->setEnabled(fixed);
    LabelBLBrightness->setEnabled(fixed);
    for (QWidget* control : std::initializer_list<QWidget*> {
             EditBLHighLowChannel, TrackBarBLBrightnessHigh, TrackBarBLBrightnessLow,
             BttnBrightnessHighLowChannelSelector, LabelHighLowChannel, LabelHighValue, LabelLowValue,
             LabelBLBrightnessHigh, LabelBLBrightnessLow})
        control->setEnabled(dual);
}

// Only the enabling follows the choice. The kind is read from the radio buttons at OK, so
// switching back and forth loses neither the channels nor the slider positions.
void TFormDisplay::BacklightRadioClick()
{
    EnableBacklight();
}

// Any slider refreshes all three values and labels, so the handler need not know which one moved.
// CommitCommonSettings saves these members and does not read the sliders, so they must stay in
// step.
void TFormDisplay::TrackBarChange()
{
    m_brightness = TrackBarBLBrightness->value();
    m_brightnessHigh = TrackBarBLBrightnessHigh->value();
    m_brightnessLow = TrackBarBLBrightnessLow->value();
    LabelBLBrightness->setText(QString::number(m_brightness) + QStringLiteral(" %"));
    LabelBLBrightnessHigh->setText(QString::number(m_brightnessHigh) + QStringLiteral(" %"));
    LabelBLBrightnessLow->setText(QString::number(m_brightnessLow) + QStringLiteral(" %"));
}

void TFormDisplay::BacklightSelectClick(bool dual)
{
    // A reference, so that the picked channel lands directly in the member that the OK saves. The
    // working section is not touched here.
    std::int16_t& channel = dual ? m_dualChannel : m_backlightChannel;
    bool edited = false;
    if (PickChannel(this, channel, dual ? 9148 : 2078, kInputCategory, m_clone.get(), &edited))
        ShowChannelName(m_config, dual ? EditBLHighLowChannel : EditBLChannel, channel);
    // Checked apart from the picker's result, so the tab is refreshed even when no channel was
    // picked.
    if (edited)
        TabChanged();
}

// Ticking gives a field its default channel and unticking clears it. An output may refuse to be
// cleared, so the box, the name and the enabled states are brought back in line with the working
// section at the end, whichever path was taken.
void TFormDisplay::ChannelCheckBoxClick(int field)
{
    const bool ticked = ChannelCheckBoxes[field]->isChecked();
    if (!kFields[field].Output) {
        if (ticked) {
            // Keeps a channel that is already set. This can happen on the Panel Studio Settings
            // tab, where Select stays enabled and can set a channel while the box is unticked.
            if (WorkingChannel(field) <= 0)
                SetWorkingChannel(field, kFields[field].Default);
        } else {
            ClearWorkingChannel(field);
        }
    } else if (ticked) {
        AssignDefaultOutput(field);
    } else {
        // Read before anything is cleared, because both the question and RemoveIdent need the old
        // number.
        const std::int16_t channel = WorkingChannel(field);
        if (ConfirmClearChannel(this, channel, m_clone.get(), true)) {
            if (m_clone != nullptr)
                m_clone->RemoveIdent(channel);
            ClearWorkingChannel(field);
        } else {
            // The click has already removed the tick, so a refusal has to put it back; the channel
            // itself was not touched.
            ChannelCheckBoxes[field]->setChecked(true);
        }
    }
    ShowChannelName(m_config, ChannelEdits[field], WorkingChannel(field));
    EnableChannelFields();
}

// Gives a newly ticked output its default channel unless something already generates that channel.
// In that case the field stays at 0 with its box ticked, and the user is told which channel it is
// and, if known, what generates it.
void TFormDisplay::AssignDefaultOutput(int field)
{
    // An output that already has a channel keeps it, and its ident is not added a second time.
    if (WorkingChannel(field) != 0)
        return;
    const std::int16_t fallback = kFields[field].Default;
    // Two sources must not write the same channel, so a default already in use is not taken. For
    // Display Page, for example, 9321 is assigned only while the clone reports it as not
    // generated.
    if (!IsGenerated(fallback)) {
        SetWorkingChannel(field, fallback);
    } else {
        SetWorkingChannel(field, 0);
        const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
        const QString name = list != nullptr ? AnsiToUnicode(list->GetChannelName(fallback, "Channel Not Found", ""))
                                             : QString();
        const QString generator = GeneratorName(m_clone.get(), fallback);
        QString text = QStringLiteral("The default channel for the ") + QString::fromLatin1(kFields[field].Label) +
                       QStringLiteral(" Output is \"") + name + QStringLiteral("\".\nThis channel is already being generated");
        text += generator.isEmpty() ? QStringLiteral(".") : QStringLiteral(" by\n\n\"") + generator + QStringLiteral("\".");
        text += QStringLiteral("\n\nYou will need to manually select a different channel for this Output.");
        ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONWARNING);
    }
    if (m_clone != nullptr)
        m_clone->AddIdent(WorkingChannel(field));
}

void TFormDisplay::ChannelSelectClick(int field)
{
    bool edited = false;
    if (!kFields[field].Output) {
        // The picker works on a local copy, so the working section changes only when the choice is
        // accepted.
        std::int16_t channel = WorkingChannel(field);
        if (PickChannel(this, channel, kInputPickerDefault, kInputCategory, m_clone.get(), &edited)) {
            SetWorkingChannel(field, channel);
            ShowChannelName(m_config, ChannelEdits[field], channel);
        }
    } else {
        // The picker overwrites channel, so the old number is kept apart to remove its ident
        // afterwards.
        const std::int16_t old = WorkingChannel(field);
        std::int16_t channel = old;
        if (PickChannelConfirm(this, channel, kOutputPickerDefault, kOutputCategory, m_clone.get(), &edited)) {
            if (m_clone != nullptr) {
                // The old ident goes before the new one is added, so picking the same channel
                // again ends with it added and not removed.
                m_clone->RemoveIdent(old);
                m_clone->AddIdent(channel);
            }
            SetWorkingChannel(field, channel);
            ShowChannelName(m_config, ChannelEdits[field], channel);
        }
    }
    if (edited)
        TabChanged();
}

// Returns true when the OK may go on and false when the user wants to change the channel. The
// edit's enabled state stands for the tick, so an unticked field passes without a question.
bool TFormDisplay::ConfirmInputChannel(QWidget* field, std::int16_t channel, const QString& label)
{
    if (!field->isEnabled())
        return true;
    if (channel <= 0) {
        if (ShowMessageBox(QStringLiteral("There is no Input channel selected for the ") + label +
                               QStringLiteral(" channel.\n\nDo you want to select one now ?"),
                           windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES)
            return false;
        // Answering No does not end the check: a missing or negative channel goes on as 0 to the
        // test below, which can ask its own question.
        channel = 0;
    }
    if (IsGenerated(channel))
        return true;
    return ShowMessageBox(QStringLiteral("The Input channel for the ") + label +
                              QStringLiteral(" is not being generated.\n\nDo you want to change your selection now ?"),
                          windowTitle(), MB_YESNO | MB_ICONWARNING) != IDYES;
}

// Reads the channel words from source and does not copy them there, so they must be in place
// before the call; source must point to a full setup record. The backlight block is written before
// the later checks run, so after a false return source may already be changed and must not be
// taken over.
bool TFormDisplay::CommitCommonSettings(std::uint8_t* source)
{
    const CDisplayBytes setup(source, display_records::kSetupSize);
    // True means the user wants to go back and pick a channel, which stops the OK. With No the
    // output stays without a channel and the checks go on.
    auto missingOutput = [this](const char* label) {
        return ShowMessageBox(QStringLiteral("There is no Output channel selected for the ") + QString::fromLatin1(label) +
                                  QStringLiteral(" channel.\n\nDo you want to select one now ?"),
                              windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES;
    };
    // The question is the last operand, so it appears only for a ticked output without a channel.
    if (ChannelEdits[DisplayModeOutput]->isEnabled() && ChannelWord(source, DisplayModeOutput).Int16(0) < 1 &&
        missingOutput("Display Mode")) {
        TabControl->setCurrentIndex(kChannelsTab);
        ChannelSelectButtons[DisplayModeOutput]->setFocus();
        return false;
    }
    // Covers only the three inputs of the Channels tab; Display Mode is an output and has its own
    // check above. The first field the user wants to change ends the loop, so later ones are not
    // asked about.
    for (int field = ModeButton; field <= PrevLineButton; ++field)
        if (!ConfirmInputChannel(ChannelEdits[field], ChannelWord(source, field).Int16(0),
                                 QString::fromLatin1(kFields[field].Label))) {
            TabControl->setCurrentIndex(kChannelsTab);
            return false;
        }
    const CDisplayBytes backlight = setup.Part(kBacklight, kBacklightSize);
    // Clearing first makes Off need no branch, since kind 0 is already in place, and leaves no
    // values from the previous kind behind.
    backlight.Zero(0, kBacklightSize);
    if (RadioButtonBLFixed->isChecked()) {
        backlight.SetInt16(0, 1);
        backlight.SetInt16(2, m_brightness);
    } else if (RadioButtonBLVariable->isChecked()) {
        backlight.SetInt16(0, 2);
        backlight.SetInt16(4, m_backlightChannel);
    } else if (RadioButtonBLVariableHighLow->isChecked()) {
        // With channel 9148, high 80 and low 20, the five words become 3, 80, 9148, 0 and 20,
        // which FillBacklight reads back from the same places.
        backlight.SetInt16(0, 3);
        backlight.SetInt16(4, m_dualChannel);
        backlight.SetInt16(2, m_brightnessHigh);
        backlight.SetInt16(8, m_brightnessLow);
    }
    // An empty field is accepted and later saved as 0 pages. The limit is 255 because the count
    // has one byte: 256 pages would need 65536, which does not fit in the 16-bit word.
    if (!EditNumPages->text().isEmpty() &&
        !ValidateIntegerEdit(EditNumPages, 0, 255, QStringLiteral("number of pages"), this, false)) {
        TabControl->setCurrentIndex(kPanelStudioSettingsTab);
        EditNumPages->setFocus();
        return false;
    }
    // Comes after the page count, so problems on the Panel Studio Settings tab are raised one at a
    // time, each with that tab brought to the front.
    if (ChannelEdits[DisplayPageOutput]->isEnabled() && ChannelWord(source, DisplayPageOutput).Int16(0) < 1 &&
        missingOutput("Display Page")) {
        TabControl->setCurrentIndex(kPanelStudioSettingsTab);
        ChannelEdits[DisplayPageOutput]->setFocus();
        return false;
    }
    // Stops at PageReset because the next field, Display Page, is an output and was checked above.
    for (int field = PageUp; field <= PageReset; ++field)
        if (!ConfirmInputChannel(ChannelEdits[field], ChannelWord(source, field).Int16(0),
                                 QString::fromLatin1(kFields[field].Label))) {
            TabControl->setCurrentIndex(kPanelStudioSettingsTab);
            return false;
        }
    setup.SetInt16(kBeforePages, 0);
    // The text is known to be empty or a number from 0 to 255 here, and atoi turns the empty text
    // into 0.
    const int pages = std::atoi(EditNumPages->text().toLatin1().constData());
    // Packs both options as FillPageTab unpacks them: 3 pages with Preserve Page ticked give 3 *
    // 256 + 1 = 769.
    setup.SetInt16(kPageOptions, pages * 256 + (CheckBoxPreservePage->isChecked() ? 1 : 0));
    return true;
}
