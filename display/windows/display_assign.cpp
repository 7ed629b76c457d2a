/*
 * Turns a choice of source mode and a set of ticked boxes into byte copies between two mode blocks
 * of the same display section. The constructor disables the target mode's button and ticks the
 * item boxes, and UpdateCaption keeps the title in step with the chosen source. Nothing is written
 * until OkButtonClick, which looks up the ranges behind each ticked box and passes them to
 * CopyRange. Offsets are relative to the start of a mode, so one range serves both source and
 * target.
 */
#include "display/windows/display_assign.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "channels/references/image_sections.h"
#include "display/display_records.h"
#include "display/display_section.h"
#include "display/windows/display_pictures.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <vector>

namespace {

using namespace display_records;

// A run of bytes inside one mode block; Offset counts from the start of the mode, not of the
// section.
struct Range {
    std::size_t Offset;
    std::size_t Bytes;
};

template <class Control>
Control* Named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// The section is kept by reference and must outlive the dialog. The mode buttons have to exist
// before the loop, since ModeButton returns the members.
TFormDisplayAssign::TFormDisplayAssign(CDisplaySection& section, QWidget* owner, int targetMode)
    : QDialog(owner), m_section(section), m_target(targetMode)
{
    setObjectName(QStringLiteral("TFormDisplayAssign"));
    setWindowTitle(QStringLiteral("Copy Items from"));
    auto* modes = new QGroupBox(QStringLiteral("Select mode to copy from"), this);
    RaceRadioButton = Named(new TStdRadioButton(QStringLiteral("RACE"), modes), "RaceRadioButton");
    PracticeRadioButton = Named(new TStdRadioButton(QStringLiteral("PRACTICE"), modes), "PracticeRadioButton");
    WarmupRadioButton = Named(new TStdRadioButton(QStringLiteral("WARMUP"), modes), "WarmupRadioButton");
    auto* modeLayout = new QHBoxLayout(modes);
    for (int mode = 0; mode < kModeCount; ++mode) {
        // OkButtonClick reads this number back to learn the source mode.
        ModeButton(mode)->setProperty("Tag", mode);
        modeLayout->addWidget(ModeButton(mode));
        connect(ModeButton(mode), &QRadioButton::clicked, this, [this] { UpdateCaption(); });
    }
    modeLayout->addStretch();

    Items = Named(new QGroupBox(QStringLiteral("Select items to copy"), this), "Items");
    ItemsImage = new QLabel(Items);
    ItemsImage->setPixmap(DisplayPicture(DisplayPart::None));
    BarCheckBox = Named(new TStdCheckBox(QStringLiteral("Bar Graph"), Items), "BarCheckBox");
    GearCheckBox = Named(new TStdCheckBox(QStringLiteral("Centre"), Items), "GearCheckBox");
    TopCheckBox = Named(new TStdCheckBox(QStringLiteral("Top"), Items), "TopCheckBox");
    LeftCheckBox = Named(new TStdCheckBox(QStringLiteral("Left"), Items), "LeftCheckBox");
    RightCheckBox = Named(new TStdCheckBox(QStringLiteral("Right"), Items), "RightCheckBox");
    BottomCheckBox = Named(new TStdCheckBox(QStringLiteral("Bottom"), Items), "BottomCheckBox");
    TopOverCheckBox = Named(new TStdCheckBox(QStringLiteral("Top Override"), Items), "TopOverCheckBox");
    LeftOverCheckBox = Named(new TStdCheckBox(QStringLiteral("Left Override"), Items), "LeftOverCheckBox");
    RightOverCheckBox = Named(new TStdCheckBox(QStringLiteral("Right Override"), Items), "RightOverCheckBox");
    BottomOverCheckBox = Named(new TStdCheckBox(QStringLiteral("Bottom Override"), Items), "BottomOverCheckBox");
    GainLossCheckBox = Named(new TStdCheckBox(QStringLiteral("Gain / Loss Bar"), Items), "GainLossCheckBox");
    auto* items = new QGridLayout(Items);
    items->addWidget(ItemsImage, 0, 0, 1, 2, Qt::AlignHCenter);
    // Laid out two to a row, with each item beside its override: Top is slot 2 and goes to row 2,
    // column 0, and Top Override is slot 3 and goes to row 2, column 1. The gain / loss bar comes
    // last, so hiding it leaves no gap between the others.
    const QCheckBox* order[] = {BarCheckBox,    GearCheckBox,     TopCheckBox,       TopOverCheckBox,
                                LeftCheckBox,   LeftOverCheckBox, RightCheckBox,     RightOverCheckBox,
                                BottomCheckBox, BottomOverCheckBox, GainLossCheckBox};
    int slot = 0;
    for (const QCheckBox* box : order) {
        items->addWidget(const_cast<QCheckBox*>(box), 1 + slot / 2, slot % 2);
        ++slot;
    }

    OkButton = MakeDialogButton(QStringLiteral("OK"), "OkButton", this);
    OkButton->setDefault(true);
    CancelButton = MakeDialogButton(QStringLiteral("Cancel"), "CancelButton", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {OkButton, CancelButton, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(modes);
    layout->addWidget(Items);
    layout->addLayout(buttons);
    // The dialog keeps the size its contents need and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // The gain / loss bar is not offered.
    GainLossCheckBox->hide();

    // ModeButton gives null for a mode outside 0 to 2, and then no button is disabled. The source
    // preselected next is RACE, or PRACTICE when RACE is the target, so it is not the disabled
    // one.
    if (QRadioButton* target = ModeButton(m_target))
        target->setEnabled(false);
    (m_target == 0 ? PracticeRadioButton : RaceRadioButton)->setChecked(true);
    // Checking a button from code sends no clicked signal, so the title has to be set here once.
    UpdateCaption();
    for (QCheckBox* box : {BarCheckBox, GearCheckBox, TopCheckBox, LeftCheckBox, RightCheckBox, BottomCheckBox,
                           TopOverCheckBox, LeftOverCheckBox, RightOverCheckBox, BottomOverCheckBox, GainLossCheckBox})
        box->setChecked(true);
}

// Maps a mode number to its button: 0 is RACE, 1 is PRACTICE, 2 is WARMUP. Other numbers give
// null, which callers outside the 0 to kModeCount loops must check.
QRadioButton* TFormDisplayAssign::ModeButton(int mode) const
{
    switch (mode) {
    case 0:
        return RaceRadioButton;
    case 1:
        return PracticeRadioButton;
    case 2:
        return WarmupRadioButton;
    default:
        return nullptr;
    }
}

// Builds the title from the mode names held in the section. Edit is used here just to reach the
// bytes, and it hands back the string the lambda returns. With no source selected the first name
// is left empty.
void TFormDisplayAssign::UpdateCaption()
{
    int source = -1;
    for (int mode = 0; mode < kModeCount; ++mode)
        if (ModeButton(mode)->isEnabled() && ModeButton(mode)->isChecked()) {
            source = mode;
            break;
        }
    const QString title = m_section.Edit([this, source](CDisplayBytes section) {
        const std::string from = source >= 0 ? GetDisplayModeName(section.Data(), source, true) : std::string();
        return QStringLiteral("Copy items from ") + AnsiToUnicode(from) + QStringLiteral(" to ")
               + AnsiToUnicode(GetDisplayModeName(section.Data(), m_target, true));
    });
    setWindowTitle(title);
}

// Copies one range from the source mode to the same place in the target mode. A range that does
// not fit in a mode block is skipped without a message.
void TFormDisplayAssign::CopyRange(int source, std::size_t offset, std::size_t bytes)
{
    m_section.Edit([&](CDisplayBytes section) {
        const CDisplayBytes from = section.Part(ModeOffset(source), kModeSize);
        const CDisplayBytes to = section.Part(ModeOffset(m_target), kModeSize);
        if (from.Fits(offset, bytes) && to.Fits(offset, bytes))
            to.CopyIn(offset, from.Data() + offset, bytes);
    });
}

void TFormDisplayAssign::OkButtonClick()
{
    int source = -1;
    for (int mode = 0; mode < kModeCount; ++mode)
        if (ModeButton(mode)->isChecked())
            source = ModeButton(mode)->property("Tag").toInt();
    // The source is never the target: its button is disabled.
    if (source >= 0 && source != m_target && m_target >= 0 && m_target < kModeCount) {
        // The three numeric blocks follow one another, kNumericSize apart, for top, left and
        // right. Within a block the normal item comes first and its two override items follow at
        // one and two times kNumericItemSize.
        const std::size_t numeric[] = {kNumerics, kNumerics + kNumericSize, kNumerics + 2 * kNumericSize};
        // Ties each box to the bytes it stands for. The bottom lines and the bottom override lines
        // each have a second range of two bytes, stored apart from the lines, which has to be
        // copied with them.
        const struct {
            QCheckBox* Box;
            std::vector<Range> Ranges;
        } copies[] = {
            {BarCheckBox, {{kBarGraph, kBarGraphSize}}},
            {GearCheckBox, {{kGear, kGearSize}}},
            {GainLossCheckBox, {{kGainLoss, kGainLossSize}}},
            {TopCheckBox, {{numeric[0], kNumericItemSize}}},
            {LeftCheckBox, {{numeric[1], kNumericItemSize}}},
            {RightCheckBox, {{numeric[2], kNumericItemSize}}},
            {BottomCheckBox,
             {{kAlphaLines, kAlphaLineSize * kAlphaLineCount}, {kAlphaLinesUsed, 2}}},
            {LeftOverCheckBox,
             {{numeric[1] + kNumericItemSize, kNumericItemSize}, {numeric[1] + 2 * kNumericItemSize, kNumericItemSize}}},
            {RightOverCheckBox,
             {{numeric[2] + kNumericItemSize, kNumericItemSize}, {numeric[2] + 2 * kNumericItemSize, kNumericItemSize}}},
            {TopOverCheckBox,
             {{numeric[0] + kNumericItemSize, kNumericItemSize}, {numeric[0] + 2 * kNumericItemSize, kNumericItemSize}}},
            {BottomOverCheckBox,
             {{kOverrideLines, kOverrideLineSize * kOverrideLineCount}, {kOverrideLinesUsed, 2}}},
        };
        // The gain / loss box is ticked but hidden, so the hidden test is what keeps its bytes
        // from being copied. isHidden reports an explicit hide and does not depend on the dialog
        // being on screen, as isVisible would.
        for (const auto& copy : copies)
            if (!copy.Box->isHidden() && copy.Box->isChecked())
                for (const Range& range : copy.Ranges)
                    CopyRange(source, range.Offset, range.Bytes);
    }
    // The dialog closes as accepted even when no box was ticked and nothing was copied.
    accept();
}

void TFormDisplayAssign::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormDisplayAssign::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Skipping them leaves the dialog where the user moved it.
    if (!event->spontaneous())
        CenterFormOnOwner(this);
}
