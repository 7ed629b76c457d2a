/*
 * Reads the display mode word from the logger into three radio buttons and writes it back when the
 * user clicks one. Both directions go through TransferMode, which holds a busy flag for the length
 * of the transfer and releases the connection afterwards. A transfer that fails closes the dialog
 * as rejected, so it does not stay open with a mode that was not confirmed.
 */
#include "online/windows/form_change_display_mode.h"

#include "app/help/html_help.h"
#include "comms/dash_comms.h"
#include "foundation/vclfunc.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

TFormChangeDisplayMode::TFormChangeDisplayMode(QWidget* owner)
    : TStartOnShowDialog(owner, [this] { ReadMode(); }), m_access("Change Display Mode")
{
    setObjectName("FormChangeDisplayMode");
    setWindowTitle(QStringLiteral("Change Display Mode"));
    RadioGroup1 = new QGroupBox(QStringLiteral("Mode"), this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioButtons = new QButtonGroup(this);
    auto* items = new QVBoxLayout(RadioGroup1);
    // The order is the stored value: each button's id is its index, and that id is the word
    // written, so RACE is 0, PRACTICE 1 and WARMUP 2.
    const char* captions[kModeCount] = {"&RACE", "&PRACTICE", "&WARMUP"};
    for (int i = 0; i < kModeCount; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(captions[i]), RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        RadioButtons->addButton(item, i);
        items->addWidget(item);
    }
    ButtonOk = new QPushButton(QStringLiteral("Close"), this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonHelp);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(RadioGroup1, 1);
    layout->addLayout(buttons);

    // idClicked comes from a user's click, not from setChecked, so showing a mode just read does
    // not write it back to the logger.
    connect(RadioButtons, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });
}

int TFormChangeDisplayMode::ItemIndex() const
{
    return RadioButtons->checkedId();
}

void TFormChangeDisplayMode::SetItemIndex(int index)
{
    // A mode outside 0 to 2 is shown as no selection, and ItemIndex then gives -1.
    if (index >= 0 && index < kModeCount) {
        RadioButtons->button(index)->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: let go of it first.
    RadioButtons->setExclusive(false);
    for (QAbstractButton* item : RadioButtons->buttons())
        item->setChecked(false);
    RadioButtons->setExclusive(true);
}

void TFormChangeDisplayMode::ReadMode()
{
    if (!TransferMode(false))
        reject();
}

void TFormChangeDisplayMode::RadioGroup1Click()
{
    // Checked here as well as in TransferMode, because the false returned there for a busy dialog
    // would count as a failure and close it.
    if (m_busy)
        return;
    if (!TransferMode(true))
        reject();
}

bool TFormChangeDisplayMode::TransferMode(bool write)
{
    if (m_busy)
        return false;
    // Stays set until the connection is released, so a click handled during the transfer cannot
    // start a second one.
    m_busy = true;
    const bool done = m_access.Retry([this, write] {
        AppWaitCursor wait;
        if (write) {
            const int mode = ItemIndex();
            // Nothing is selected when the logger reported a mode of its own.
            if (mode < 0 || mode >= kModeCount)
                return;
            const auto word = static_cast<std::uint16_t>(mode);
            // The word is in host order and the call swaps its bytes on the way out. The reset has
            // to follow the write, on the same connection.
            m_access.Comms().WriteSwapped(reinterpret_cast<const std::uint8_t*>(&word), 2, kModeArea, kModeOffset);
            m_access.Comms().ResetDevice();
        } else {
            std::vector<std::int16_t> word(1, 0);
            m_access.Read16(kModeArea, kModeOffset, word);
            // The word is read as signed, so a value of 0x8000 or more arrives negative and clears
            // the selection.
            SetItemIndex(word[0]);
        }
    });
    // Each transfer has its own connection.
    m_access.Release();
    m_busy = false;
    return done;
}
