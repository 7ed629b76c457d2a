/*
 * Edits one line of an alpha display, either a plain line or an override that adds a show
 * condition and a hold time. The form works on a copy of the record in m_buffer: LoadItem fills
 * it, ShowItem brings it to the controls, ValidateItem collects the controls into it and StoreItem
 * writes it back. The three value forms are given addresses inside that same buffer, so the counts
 * and checks made here read the bytes handed to them. LoadItem must run before ShowItem, and
 * ValidateItem before StoreItem, or old bytes are shown or stored.
 */
#include "display/windows/display_alpha.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "display/windows/display_alpha_detail.h"
#include "display/windows/display_pictures.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/minmax/min_max_controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using namespace display_records;

constexpr const char* kDefaultHoldText = "5.0";

template <class Control>
Control* Named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// An ampersand in the text acts as a shortcut only when a buddy is given: in "Hol&d Time :" Alt+D
// moves to the hold time field.
QLabel* Caption(const QString& text, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

} // namespace

TFormDisplayAlpha::TFormDisplayAlpha(CDeviceConfig* config, QWidget* owner, int mode)
    : TFormDisplayModeTabs(config, owner, mode), m_holdUnits(2, 2, -1, -1)
{
    setObjectName(QStringLiteral("TFormDisplayAlpha"));
    Image->setPixmap(DisplayPicture(DisplayPart::Bottom));

    GroupBoxShow = Named(new QGroupBox(QStringLiteral("Show"), this), "GroupBoxShow");
    ShowValueRadioButton = Named(new TStdRadioButton(QStringLiteral("&When any one of the values is updated"),
                                                     GroupBoxShow),
                                 "ShowValueRadioButton");
    ShowChannelRadioButton = Named(
        new TStdRadioButton(QStringLiteral("While the following cha&nnel is true :"), GroupBoxShow),
        "ShowChannelRadioButton");
    ShowChannelEdit = MakeChannelField("ShowChannelEdit", GroupBoxShow);
    ShowChannelSelectButton = MakeDialogButton(QStringLiteral("Select..."), "ShowChannelSelectButton", GroupBoxShow);
    HoldTimeEdit = Named(new TStdEdit(GroupBoxShow), "HoldTimeEdit");
    HoldTimeEdit->setMaximumWidth(60);
    HoldTimeLabel = Named(Caption(QStringLiteral("Hol&d Time :"), GroupBoxShow, HoldTimeEdit), "HoldTimeLabel");
    HoldUnitsLabel = Named(Caption(QStringLiteral("sec"), GroupBoxShow), "HoldUnitsLabel");
    auto* show = new QGridLayout(GroupBoxShow);
    show->addWidget(ShowValueRadioButton, 0, 0, 1, 2);
    show->addWidget(HoldTimeLabel, 0, 2);
    show->addWidget(HoldTimeEdit, 0, 3);
    show->addWidget(HoldUnitsLabel, 0, 4);
    show->addWidget(ShowChannelRadioButton, 1, 0, 1, 5);
    show->addWidget(ShowChannelEdit, 2, 0, 1, 4);
    show->addWidget(ShowChannelSelectButton, 2, 4);
    show->setColumnStretch(1, 1);
    OverridesActiveLabel =
        Named(Caption(QStringLiteral("Show these values when the alarms and overrides are not active."), this),
              "OverridesActiveLabel");

    PanelValue1 = Named(new QWidget(this), "PanelValue1");
    PanelValue2 = Named(new QWidget(this), "PanelValue2");
    PanelValue3 = Named(new QWidget(this), "PanelValue3");
    auto* panels = new QHBoxLayout;
    panels->setSpacing(8);
    for (QWidget* panel : {PanelValue1, PanelValue2, PanelValue3})
        panels->addWidget(panel);
    ItemLayout()->addWidget(GroupBoxShow);
    ItemLayout()->addWidget(OverridesActiveLabel);
    ItemLayout()->addSpacing(8);
    ItemLayout()->addLayout(panels);
    ItemLayout()->addStretch();

    // The clicked signal comes from the user and not from setChecked, so ShowItem can select a
    // button without running these handlers. It sets the enabled states through
    // RefreshShowControls instead.
    connect(ShowValueRadioButton, &QRadioButton::clicked, this, [this] { ShowValueRadioButtonClick(); });
    connect(ShowChannelRadioButton, &QRadioButton::clicked, this, [this] { ShowChannelRadioButtonClick(); });
    connect(ShowChannelSelectButton, &QPushButton::clicked, this, [this] { ShowChannelSelectButtonClick(); });
    OnDoubleClick(ShowChannelEdit, [this] {
        if (ShowChannelEdit->isEnabled())
            ShowChannelSelectButtonClick();
    });
    // Comes last, when the controls exist. Called from this constructor, a virtual function it
    // uses reaches this class's override, which it would not from a base constructor.
    FormCreate();
}

TFormDisplayAlpha::~TFormDisplayAlpha() = default;

// The view is writable although the method is const: what is set through it lands in m_buffer.
CDisplayBytes TFormDisplayAlpha::Line() const
{
    return CDisplayBytes(const_cast<std::uint8_t*>(m_buffer.data()), m_buffer.size());
}

std::size_t TFormDisplayAlpha::LineOffset() const
{
    const auto line = static_cast<std::size_t>(std::max(LineIndex, 0));
    return Override ? kOverrideLines + kOverrideLineSize * line : kAlphaLines + kAlphaLineSize * line;
}

std::size_t TFormDisplayAlpha::LineSize() const
{
    const int count = Override ? kOverrideLineCount : kAlphaLineCount;
    // A line index past the list reaches no record.
    if (LineIndex < 0 || LineIndex >= count)
        return 0;
    return Override ? kOverrideLineSize : kAlphaLineSize;
}

void TFormDisplayAlpha::InitialiseItemControls()
{
    HelpContext = 1055;
    HoldTimeEdit->setText(QString::fromLatin1(kDefaultHoldText));
    const char* captions[] = {"Value 1", "Value 2", "Value 3"};
    QWidget* panels[] = {PanelValue1, PanelValue2, PanelValue3};
    // Item i starts at byte kAlphaItemSize * i of the record, and its form keeps working there, so
    // m_buffer must stay in place while the forms live. The captions, the panels and the digit
    // patterns have three entries each, which bounds kAlphaItemCount.
    for (int i = 0; i < kAlphaItemCount; ++i) {
        Values[i] = new TFormDisplayAlphaDetail(Config(), false, this, QString::fromLatin1(captions[i]),
                                                m_buffer.data() + kAlphaItemSize * i);
        auto* dock = new QVBoxLayout(panels[i]);
        dock->setContentsMargins(0, 0, 0, 0);
        dock->addWidget(Values[i]);
        Values[i]->setVisible(true);
    }
}

void TFormDisplayAlpha::LoadItem()
{
    // Cleared first so that nothing of the previous line survives when the index reaches no
    // record; such a line counts as having no used items.
    m_buffer.fill(0);
    LoadPart(LineOffset(), m_buffer.data(), LineSize());
    if (CountUsedItems() == 0)
        Values[0]->SetStartEnabled(true);
}

// An item is in use when its channel id is above 0; zero and negative ids count as empty. Gaps are
// allowed: ids 12, 0, 7 give 2.
int TFormDisplayAlpha::CountUsedItems() const
{
    int used = 0;
    for (int i = 0; i < kAlphaItemCount; ++i)
        used += Line().Int16(kAlphaItemSize * i + kItemChannel) > 0 ? 1 : 0;
    return used;
}

void TFormDisplayAlpha::StoreItem()
{
    const CDisplayBytes line = Line();
    line.SetInt16(kLineItemsUsed, CountUsedItems());
    // An override without values keeps no show condition, so its mode and channel go back to 0.
    // The hold time stays as it is.
    if (Override && CountUsedItems() == 0) {
        line.SetInt16(kOverrideShowMode, 0);
        line.SetInt16(kOverrideShowChannel, 0);
    }
    StorePart(LineOffset(), m_buffer.data(), LineSize());
}

void TFormDisplayAlpha::ShowItem()
{
    for (QWidget* control : {static_cast<QWidget*>(GroupBoxShow), static_cast<QWidget*>(ShowValueRadioButton),
                             static_cast<QWidget*>(ShowChannelRadioButton), static_cast<QWidget*>(ShowChannelEdit),
                             static_cast<QWidget*>(ShowChannelSelectButton), static_cast<QWidget*>(HoldTimeEdit),
                             static_cast<QWidget*>(HoldTimeLabel), static_cast<QWidget*>(HoldUnitsLabel)})
        control->setVisible(Override);
    OverridesActiveLabel->setVisible(!Override);
    // Asks isHidden and not isVisible, because a label that was never hidden itself is still not
    // visible while its form is not on screen. The test therefore holds just for overrides.
    if (OverridesActiveLabel->isHidden())
        HelpContext = 1056;
    if (Override) {
        const CDisplayBytes line = Line();
        (line.UInt16(kOverrideShowMode) < 2 ? ShowValueRadioButton : ShowChannelRadioButton)->setChecked(true);
        ShowChannelName(Config(), ShowChannelEdit, line.Int16(kOverrideShowChannel));
        HoldTimeEdit->setText(AnsiToUnicode(m_holdUnits.Raw16ToText(line.Int16(kOverrideHoldTime), false)));
    }
    for (TFormDisplayAlphaDetail* value : Values)
        value->ShowValue();
    // False, because loading a line is no edit: true would validate the controls and set
    // RefreshNeeded.
    RefreshShowControls(false);
}

void TFormDisplayAlpha::RefreshShowControls(bool edited)
{
    for (QWidget* control : {static_cast<QWidget*>(ShowValueRadioButton), static_cast<QWidget*>(ShowChannelRadioButton),
                             static_cast<QWidget*>(HoldTimeEdit), static_cast<QWidget*>(HoldTimeLabel),
                             static_cast<QWidget*>(HoldUnitsLabel)})
        control->setEnabled(true);
    ShowChannelSelectButton->setEnabled(ShowChannelRadioButton->isChecked());
    ShowChannelEdit->setEnabled(ShowChannelSelectButton->isEnabled());

    const int used = CountUsedItems();
    const int patterns[3][3] = {{0, 0, 0}, {1, 1, 1}, {1, 2, 1}};
    // The pattern depends on how many items are used, not on which. Two used items give 1, 1, 1
    // wherever the empty one sits, three give 1, 2, 1, and none or one gives 0, 0, 0.
    const int* pattern = used == 2 ? patterns[1] : used == 3 ? patterns[2] : patterns[0];
    for (int i = 0; i < kAlphaItemCount; ++i)
        Values[i]->SetDigitPattern(pattern[i]);

    // A line with values does not keep a hold time of zero or less here; the default text replaces
    // it. As ShowItem ends in this method, this also applies to a stored zero.
    if (used > 0) {
        try {
            if (m_holdUnits.TextToRaw16(UnicodeToAnsi(HoldTimeEdit->text())) <= 0)
                HoldTimeEdit->setText(QString::fromLatin1(kDefaultHoldText));
        } catch (const Exception&) {
            // Left for the check on OK.
        }
    }
    if (edited)
        ChannelsEdited();
}

void TFormDisplayAlpha::ChannelsEdited()
{
    // Goes first so that what the user has typed is collected before the value forms are shown
    // again. Its result is not used, so the redraw follows a refusal too.
    ValidateItem();
    for (TFormDisplayAlphaDetail* value : Values)
        value->ShowValue();
    ShowChannelName(Config(), ShowChannelEdit, Line().Int16(kOverrideShowChannel));
    RefreshNeeded = 1;
}

// Checks the controls and moves them into the buffer; nothing reaches the configuration before
// StoreItem. The override's hold time and show mode are written last, so a refusal leaves both as
// they were.
bool TFormDisplayAlpha::ValidateItem()
{
    const CDisplayBytes line = Line();
    std::int16_t hold = 0;
    if (Override) {
        try {
            hold = m_holdUnits.TextToRaw16(UnicodeToAnsi(HoldTimeEdit->text()));
        } catch (const Exception&) {
            // Text that cannot be converted ends the check here, with the range check's own result
            // and before any value is collected.
            return ValidateUnitsShortEdit(HoldTimeEdit, 0, 32767, QStringLiteral("hold time"), this, m_holdUnits, true,
                                          false);
        }
        if (hold == 0
            && ShowMessageBox(QStringLiteral("The specified hold time is zero seconds.  Are you sure you want to use "
                                             "this value ?"),
                              windowTitle(), MB_YESNO | MB_ICONWARNING)
                   != IDYES) {
            HoldTimeEdit->setFocus();
            return false;
        }
        if (!ValidateUnitsShortEdit(HoldTimeEdit, 0, 32767, QStringLiteral("hold time"), this, m_holdUnits, true,
                                    false))
            return false;
        if (ShowChannelRadioButton->isChecked() && line.Int16(kOverrideShowChannel) <= 0) {
            ShowMessageBox(QStringLiteral("You should select a channel to determine when to show this override."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            ShowChannelSelectButton->setFocus();
            return false;
        }
    }
    for (TFormDisplayAlphaDetail* value : Values)
        if (!value->CollectValue())
            return false;
    if (Override) {
        line.SetInt16(kOverrideHoldTime, hold);
        // Mode 2 follows the channel button whatever the hold time. With the other button a
        // nonzero hold time gives 1 and a confirmed zero gives 0; ShowItem selects the value
        // button for both.
        line.SetInt16(kOverrideShowMode, ShowChannelRadioButton->isChecked() ? 2 : hold != 0 ? 1 : 0);
    }
    return true;
}

// Only the controls are disabled. The chosen channel stays in the buffer, so it is still there
// when the user switches back.
void TFormDisplayAlpha::ShowValueRadioButtonClick()
{
    ShowChannelSelectButton->setEnabled(false);
    ShowChannelEdit->setEnabled(false);
}

void TFormDisplayAlpha::ShowChannelRadioButtonClick()
{
    ShowChannelSelectButton->setEnabled(true);
    ShowChannelEdit->setEnabled(true);
}

void TFormDisplayAlpha::ShowChannelSelectButtonClick()
{
    std::int16_t id = Line().Int16(kOverrideShowChannel);
    bool edited = false;
    // The picked id must be in the buffer before ChannelsEdited runs, because ValidateItem reads
    // it there and refuses an override shown by channel whose id is not above 0. The edited flag
    // is tested apart from the pick, so channel edits are followed up even when no channel was
    // picked.
    if (PickChannel(this, id, -1, -1, Config(), &edited))
        Line().SetInt16(kOverrideShowChannel, id);
    if (edited)
        ChannelsEdited();
    else
        ShowChannelName(Config(), ShowChannelEdit, Line().Int16(kOverrideShowChannel));
}
