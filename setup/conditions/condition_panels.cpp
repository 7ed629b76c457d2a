/*
 * Builds two panels around scrolling lists of comparisons: a single list with its buttons, and a
 * pair of lists that switch an output on and off. The lists do the editing; the panels place the
 * controls, pass them to the lists and connect the clicks. In the pair, each list counts its
 * partner's entries, so an addition to one reduces what is left for the other, and asking either
 * for its available count updates both. The pair is loaded from and saved to one byte record, with
 * the activating comparisons first and the deactivating ones directly behind them.
 */
#include "setup/conditions/condition_panels.h"

#include "app/controls/std_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>

// ---- TFormConditionPanel

TFormConditionPanel::TFormConditionPanel(QWidget* owner, int capacity, int options, CDeviceConfig* config,
                                         bool modifier)
    : QWidget(owner), m_options(options)
{
    setWindowTitle(QStringLiteral("FormConditionPanel"));
    AvailableLabel = new QLabel(QStringLiteral("---"), this);
    AvailableLabel->setObjectName(QStringLiteral("AvailableLabel"));
    ConditionPanel = new QWidget(this);
    ConditionPanel->setObjectName(QStringLiteral("ConditionPanel"));
    AddButton = new TStdButton(QStringLiteral("&Add..."), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    ChangeButton = new TStdButton(QStringLiteral("&Change..."), this);
    ChangeButton->setObjectName(QStringLiteral("ChangeButton"));
    RemoveButton = new TStdButton(QStringLiteral("&Remove"), this);
    RemoveButton->setObjectName(QStringLiteral("RemoveButton"));
    // Arrange computes positions from the sizes of the buttons and the label, so these must have
    // their final size before it first runs.
    for (QPushButton* button : {AddButton, ChangeButton, RemoveButton})
        button->adjustSize();
    AvailableLabel->adjustSize();
    resize(400, 160);
    Arrange();
    Box = new ConditionScrollBox(owner, capacity, ConditionPanel, config, modifier);
    Box->setObjectName(QStringLiteral("ConditionScrollBox"));
    const bool readOnly = (options & ReadOnlyList) != 0;
    // A read-only list gets no buttons and no click connections. The buttons still exist but stay
    // hidden, so loops over them need no null checks.
    if (readOnly) {
        Box->SetControls(nullptr, nullptr, nullptr, AvailableLabel);
    } else {
        Box->SetControls(AddButton, ChangeButton, RemoveButton, AvailableLabel);
        connect(AddButton, &QPushButton::clicked, Box, &ConditionScrollBox::AddComparison);
        connect(ChangeButton, &QPushButton::clicked, Box, &ConditionScrollBox::ChangeComparison);
        connect(RemoveButton, &QPushButton::clicked, Box, &ConditionScrollBox::RemoveComparison);
    }
    for (QPushButton* button : {AddButton, ChangeButton, RemoveButton})
        button->setVisible(!readOnly);
    AvailableLabel->setVisible((options & HideAvailable) == 0);
    SetEditable(isEnabled(), false);
}

// Divides the panel between list, buttons and label according to the options, leaving 8 pixels
// between the list and what stands beside or below it. With ButtonsRight, a width of 400 and
// buttons 75 wide, the buttons start at 325 and the list is 317 wide. Hidden controls take no
// room.
void TFormConditionPanel::Arrange()
{
    const int w = width();
    const int h = height();
    const bool buttons = (m_options & ReadOnlyList) == 0;
    const bool label = (m_options & HideAvailable) == 0;
    int listWidth = w;
    int listHeight = h;
    if (m_options & ButtonsRight) {
        const int gap = buttons ? 8 : 0;
        if (buttons) {
            const int left = w - AddButton->width();
            AddButton->move(left, 0);
            ChangeButton->move(left, AddButton->height() + 5);
            RemoveButton->move(left, AddButton->height() + ChangeButton->height() + 10);
        }
        if (label) {
            AvailableLabel->move(0, h - AvailableLabel->height());
            listHeight = h - AvailableLabel->height() - 8;
        }
        listWidth = w - (buttons ? AddButton->width() : 0) - gap;
    } else if (buttons) {
        // The button row sits on the bottom edge: with a height of 160 and buttons 25 high, top is
        // 135 and the list gets 127.
        const int top = h - AddButton->height();
        AddButton->move(0, top);
        ChangeButton->move(AddButton->width() + 5, top);
        RemoveButton->move(AddButton->width() + ChangeButton->width() + 10, top);
        if (label)
            AvailableLabel->move(RemoveButton->x() + RemoveButton->width() + 5, top + 5);
        listHeight = top - 8;
    } else if (label) {
        AvailableLabel->move(0, h - AvailableLabel->height());
        listHeight = h - AvailableLabel->height() - 8;
    }
    // A panel lower than its button row would give a negative height, so the list shrinks to 0
    // instead.
    ConditionPanel->setGeometry(0, 0, listWidth, std::max(listHeight, 0));
}

// The list takes its geometry from ConditionPanel, so Arrange has to place that panel first.
void TFormConditionPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange();
    if (Box)
        Box->setGeometry(ConditionPanel->geometry());
    AvailableLabel->adjustSize();
}

// Editing needs an enabled panel, no readOnly argument and no ReadOnlyList option. The label
// follows enabled alone, so it stays active beside a list that can only be read.
void TFormConditionPanel::SetEditable(bool enabled, bool readOnly)
{
    const bool usable = enabled && !readOnly && (m_options & ReadOnlyList) == 0;
    AvailableLabel->setEnabled(enabled);
    for (QPushButton* button : {AddButton, ChangeButton, RemoveButton})
        button->setEnabled(usable);
    Box->setEnabled(usable);
    // Runs after the buttons were enabled above, so that nothing here overwrites the state it
    // leaves.
    if (usable)
        Box->UpdateState();
    Box->SetAppearance(enabled, readOnly || (m_options & ReadOnlyList) != 0);
}

// ---- SetResetConditionScrollBox

SetResetConditionScrollBox::SetResetConditionScrollBox(QWidget* owner, int capacity, QWidget* placeholder,
                                                       CDeviceConfig* config, TFormConditionPanelSetReset* panel)
    : ConditionScrollBox(owner, capacity, placeholder, config, false), m_panel(panel)
{
}

// Asks the partner for OwnComparisons and not for CountComparisons, which would call back here
// without end. With 3 entries in one list and 2 in the other, both report 5.
int SetResetConditionScrollBox::CountComparisons() const
{
    return OwnComparisons() + (m_partner ? m_partner->OwnComparisons() : 0);
}

// Takes the base class's figure first, then has the panel update both lists, because a change in
// one alters what remains for the other.
int SetResetConditionScrollBox::GetAvailableCount()
{
    const int available = ConditionScrollBox::GetAvailableCount();
    if (m_panel)
        m_panel->UpdateBoxes();
    return available;
}

// ---- TFormConditionPanelSetReset

TFormConditionPanelSetReset::TFormConditionPanelSetReset(QWidget* owner, CDeviceConfig* config, int capacity)
    : QWidget(owner)
{
    // The record holds eight: a larger capacity would read and write past it.
    capacity = capacity <= 0 ? kRecordComparisons : std::min(capacity, kRecordComparisons);
    setWindowTitle(QStringLiteral("FormConditionPanelSetReset"));
    auto* grid = new QGridLayout(this);
    Label3 = new QLabel(QStringLiteral("Activate the output channel when any of the following conditions apply :"), this);
    Label1 = new QLabel(QStringLiteral("Deactivate the output channel when any of the following conditions apply :"),
                        this);
    LabelRemaining = new QLabel(QStringLiteral("xxx comparisons remaining"), this);
    LabelRemaining->setObjectName(QStringLiteral("LabelRemaining"));
    PanelSetCondition = new QWidget(this);
    PanelResetCondition = new QWidget(this);
    for (QWidget* panel : {PanelSetCondition, PanelResetCondition})
        panel->setMinimumSize(360, 90);
    auto button = [this](const char* caption, const char* name) {
        auto* b = new TStdButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    ButtonAddSet = button("&Add...", "ButtonAddSet");
    ButtonChangeSet = button("&Change...", "ButtonChangeSet");
    ButtonRemoveSet = button("&Remove", "ButtonRemoveSet");
    ButtonAddReset = button("&Add...", "ButtonAddReset");
    ButtonChangeReset = button("&Change...", "ButtonChangeReset");
    ButtonRemoveReset = button("&Remove", "ButtonRemoveReset");
    grid->addWidget(Label3, 0, 0, 1, 4);
    grid->addWidget(PanelSetCondition, 1, 0, 1, 4);
    grid->addWidget(ButtonAddSet, 2, 0);
    grid->addWidget(ButtonChangeSet, 2, 1);
    grid->addWidget(ButtonRemoveSet, 2, 2);
    grid->addWidget(Label1, 3, 0, 1, 4);
    grid->addWidget(PanelResetCondition, 4, 0, 1, 4);
    grid->addWidget(ButtonAddReset, 5, 0);
    grid->addWidget(ButtonChangeReset, 5, 1);
    grid->addWidget(ButtonRemoveReset, 5, 2);
    grid->addWidget(LabelRemaining, 6, 0, 1, 4);
    // Runs while the placeholders with their minimum sizes are still in the grid, so the panel
    // gets room for both lists.
    adjustSize();

    SetBox = new SetResetConditionScrollBox(owner, capacity, PanelSetCondition, config, this);
    SetBox->setObjectName(QStringLiteral("SetBox"));
    SetBox->SetControls(ButtonAddSet, ButtonChangeSet, ButtonRemoveSet, LabelRemaining);
    SetBox->OnRefresh = [this] { RefreshBoxes(); };
    ResetBox = new SetResetConditionScrollBox(owner, capacity, PanelResetCondition, config, this);
    ResetBox->setObjectName(QStringLiteral("ResetBox"));
    // Both boxes share LabelRemaining, which fits because they have the same capacity and count
    // the same total.
    ResetBox->SetControls(ButtonAddReset, ButtonChangeReset, ButtonRemoveReset, LabelRemaining);
    ResetBox->OnRefresh = [this] { RefreshBoxes(); };
    SetBox->SetPartner(ResetBox);
    ResetBox->SetPartner(SetBox);
    // The boxes take the place of their panels.
    for (auto [box, panel] : {std::pair {SetBox, PanelSetCondition}, std::pair {ResetBox, PanelResetCondition}}) {
        // Makes the box a child of this panel, which then destroys it. Changing the parent also
        // hides a widget, hence the show() below.
        box->setParent(this);
        // replaceWidget hands back the old layout item, which the caller must delete. The
        // placeholder widget itself survives as a hidden child.
        delete grid->replaceWidget(panel, box);
        panel->hide();
        box->show();
    }
    connect(ButtonAddSet, &QPushButton::clicked, SetBox, &ConditionScrollBox::AddComparison);
    connect(ButtonChangeSet, &QPushButton::clicked, SetBox, &ConditionScrollBox::ChangeComparison);
    connect(ButtonRemoveSet, &QPushButton::clicked, SetBox, &ConditionScrollBox::RemoveComparison);
    connect(ButtonAddReset, &QPushButton::clicked, ResetBox, &ConditionScrollBox::AddComparison);
    connect(ButtonChangeReset, &QPushButton::clicked, ResetBox, &ConditionScrollBox::ChangeComparison);
    connect(ButtonRemoveReset, &QPushButton::clicked, ResetBox, &ConditionScrollBox::RemoveComparison);
}

void TFormConditionPanelSetReset::UpdateBoxes()
{
    // UpdateState may ask a box for its available count, which leads back here; the flag ends that
    // second round at once.
    if (m_busy)
        return;
    m_busy = true;
    SetBox->UpdateState();
    ResetBox->UpdateState();
    m_busy = false;
}

// An edit in one list changes the shared total, so both are redrawn before the panel's own
// listener is told.
void TFormConditionPanelSetReset::RefreshBoxes()
{
    SetBox->Refresh();
    ResetBox->Refresh();
    if (OnRefresh)
        OnRefresh();
}

// Splits the record's entries by the set count, whose top bit marks the record as holding a
// set/reset pair. Without that bit both lists are loaded empty, whatever the count says. The
// counts are copied with memcpy because the byte pointer need not be aligned.
void TFormConditionPanelSetReset::LoadComparisons(const std::uint8_t* record)
{
    COMPARISON set[kRecordComparisons] = {};
    COMPARISON reset[kRecordComparisons] = {};
    std::int16_t count = 0;
    std::int16_t setCount = 0;
    std::memcpy(&count, record + kCountOffset, 2);
    std::memcpy(&setCount, record + kSetCountOffset, 2);
    if (static_cast<std::uint16_t>(setCount) & 0x8000) {
        // Counts from the image are held to the record before any entry is read.
        const int total = std::clamp<int>(count, 0, kRecordComparisons);
        // Masks off the marker bit and keeps the set part within the total. With a count of 5 and
        // a set count of 0x8002, entries 0 and 1 go to the set list and entries 2 to 4, from byte
        // 56 on, to the reset list.
        const int setNumber = std::clamp<int>(setCount & 0x7FFF, 0, total);
        std::memcpy(set, record, sizeof(COMPARISON) * static_cast<std::size_t>(setNumber));
        std::memcpy(reset, record + sizeof(COMPARISON) * static_cast<std::size_t>(setNumber),
                    sizeof(COMPARISON) * static_cast<std::size_t>(total - setNumber));
    }
    SetBox->LoadComparisons(set);
    ResetBox->LoadComparisons(reset);
}

// Writes the layout that LoadComparisons reads. Both lists are collected in local arrays before
// the record is touched, and the four bytes between the two counts keep their contents.
void TFormConditionPanelSetReset::SaveComparisons(std::uint8_t* record) const
{
    COMPARISON set[kRecordComparisons] = {};
    COMPARISON reset[kRecordComparisons] = {};
    std::int16_t setNumber = 0;
    std::int16_t resetNumber = 0;
    SetBox->SaveComparisons(set, &setNumber);
    ResetBox->SaveComparisons(reset, &resetNumber);
    setNumber = std::min<std::int16_t>(setNumber, kRecordComparisons);
    // If the two lists together exceed the record, the set entries take precedence: 6 set and 4
    // reset entries are stored as 6 and 2.
    if (setNumber + resetNumber > kRecordComparisons)
        resetNumber = static_cast<std::int16_t>(kRecordComparisons - setNumber);
    // The entries after the counted ones are zeroed, as the single list does.
    std::memset(record, 0, sizeof(COMPARISON) * kRecordComparisons);
    std::memcpy(record, set, sizeof(COMPARISON) * static_cast<std::size_t>(setNumber));
    std::memcpy(record + sizeof(COMPARISON) * static_cast<std::size_t>(setNumber), reset,
                sizeof(COMPARISON) * static_cast<std::size_t>(resetNumber));
    const std::int16_t count = static_cast<std::int16_t>(setNumber + resetNumber);
    // The marker bit is set even when there are no set entries, giving 0x8000; otherwise the next
    // load would drop the reset entries. Two set entries give 0x8002.
    const auto flagged = static_cast<std::int16_t>(static_cast<std::uint16_t>(setNumber) | 0x8000);
    std::memcpy(record + kCountOffset, &count, 2);
    std::memcpy(record + kSetCountOffset, &flagged, 2);
}
