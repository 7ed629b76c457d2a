/*
 * Turns the ticked boxes into levels in a test block and writes that block to the logger on Start,
 * on Stop and on each click of a box while a test runs. A successful Start or Stop changes
 * m_running, which also selects the button's caption. A successful write from either click handler
 * sets m_written, and closing uses that flag to decide whether a final clearing write is needed.
 */
#include "online/windows/form_test_display.h"

#include "app/help/html_help.h"
#include "comms/dash_comms.h"
#include "foundation/vclfunc.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Test Display");

QCheckBox* Element(const char* caption, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(name);
    return box;
}

} // namespace

TFormTestDisplay::TFormTestDisplay(QWidget* owner)
    : TSetupDialog(owner), m_access(kCaption.toStdString(), ConfigAndDisabledHaltReasons())
{
    setObjectName("FormTestDisplay");
    setWindowTitle(kCaption);
    GroupBox1 = new QGroupBox(QStringLiteral("Select display elements to test"), this);
    GroupBox1->setObjectName("GroupBox1");
    CheckBoxBarGraph = Element("Bar Graph", "CheckBoxBarGraph", GroupBox1);
    CheckBoxBarGraphTicks = Element("Bar Graph Ticks", "CheckBoxBarGraphTicks", GroupBox1);
    CheckBoxAlpha = Element("Bottom", "CheckBoxAlpha", GroupBox1);
    CheckBoxLeftNum = Element("Left", "CheckBoxLeftNum", GroupBox1);
    CheckBoxRightNum = Element("Right", "CheckBoxRightNum", GroupBox1);
    CheckBoxTopNum = Element("Top", "CheckBoxTopNum", GroupBox1);
    CheckBoxGear = Element("Centre", "CheckBoxGear", GroupBox1);
    CheckBoxMode = Element("Mode", "CheckBoxMode", GroupBox1);
    auto* elements = new QVBoxLayout(GroupBox1);
    // Elements() reads the member pointers, so this loop must stay below the creation of all the
    // boxes.
    for (QCheckBox* box : Elements()) {
        elements->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &TFormTestDisplay::CheckBoxClick);
    }

    ButtonToggle = new QPushButton(QStringLiteral("&Start"), this);
    ButtonToggle->setObjectName("ButtonToggle");
    ButtonToggle->setDefault(true);
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 1);
    auto* toggle = new QVBoxLayout;
    toggle->addWidget(ButtonToggle);
    toggle->addStretch();
    top->addLayout(toggle);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonToggle, &QPushButton::clicked, this, &TFormTestDisplay::ButtonToggleClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });
}

// The position in this array is the index into DisplayLevels and also the order of the boxes on
// screen. The bar graph must stay first, because FillTestBlock gives index 0 its own level.
std::array<QCheckBox*, TFormTestDisplay::kElementCount> TFormTestDisplay::Elements() const
{
    return {CheckBoxBarGraph, CheckBoxBarGraphTicks, CheckBoxAlpha, CheckBoxLeftNum,
            CheckBoxRightNum, CheckBoxTopNum,        CheckBoxGear,  CheckBoxMode};
}

void TFormTestDisplay::FillTestBlock(TestBlock& block) const
{
    // Starting from a fresh block gives unchecked elements level 0. With Bar Graph and Centre
    // ticked, level 0 becomes 100, level 6 becomes 800 and the rest stay 0.
    block = TestBlock {};
    block.DisplayEnable = TestControl::DisplayTestEnable;
    const auto elements = Elements();
    for (int i = 0; i < kElementCount; ++i) {
        if (elements[static_cast<std::size_t>(i)]->isChecked())
            block.DisplayLevels[i] = i == 0 ? kBarGraphLevel : kElementLevel;
    }
}

bool TFormTestDisplay::WriteTestBlock(const TestBlock& block)
{
    const bool written = m_access.Retry([this, &block] {
        // Every try talks to the logger over a comms object of its own.
        m_access.Release();
        // The wait cursor belongs to one try, so it is gone before a failure leaves the lambda.
        AppWaitCursor wait;
        m_access.Comms().WriteSwapped(block.Bytes(), static_cast<int>(TestControl::BlockBytes), TestControl::Area, 0);
    });
    // Runs after success and after giving up alike, so no comms object is held between writes.
    m_access.Release();
    return written;
}

void TFormTestDisplay::ButtonToggleClick()
{
    TestBlock block;
    // The state wanted after this click. It is copied to m_running only if the write succeeds, so
    // a failed Start still offers Start and a failed Stop still offers Stop.
    const bool aim = !m_running;
    if (aim)
        FillTestBlock(block);
    if (WriteTestBlock(block)) {
        m_running = aim;
        m_written = true;
    }
    ButtonToggle->setText(m_running ? QStringLiteral("St&op") : QStringLiteral("&Start"));
}

void TFormTestDisplay::CheckBoxClick()
{
    // While stopped, a click only changes the box; the next Start reads it.
    if (!m_running)
        return;
    TestBlock block;
    FillTestBlock(block);
    if (WriteTestBlock(block))
        m_written = true;
}

// The argument is ignored, so the clearing write does not depend on how the dialog was closed. If
// no write ever succeeded, the logger is not contacted.
void TFormTestDisplay::FormClose(bool)
{
    // Ends a test still running; written again after a Stop as well.
    if (m_written)
        WriteTestBlock(TestBlock {});
}
