/*
 * Checks the standard controls by what can be seen from outside: the colour a field reports or
 * paints, the tab or list a key press leads to, and the height of a button. The input fields are
 * wrapped as type-erased calls in InputField, so one test body runs over the whole family. The tab
 * and combo box tests get a fresh control from a fixture and reach it through SendKey, and the tab
 * fixture also counts the OnChange reports. The last test puts the controls into one window and
 * saves its picture.
 */
#include "app/controls/std_controls.h"

#include "tests/support/test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The colour a field shows in its middle, where an empty field draws only its background.
QColor PaintedColour(QWidget& field)
{
    field.resize(120, 40);
    const QImage image = field.grab().toImage();
    // The middle comes from the image's own size, since grab scales the picture by the device
    // pixel ratio: at a ratio of 2 the image is 240 by 80 and its middle is 120, 40.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void SendKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers)
{
    // sendEvent delivers the press before it returns, straight to the target, so the caller can
    // check the effect on its next line and the target needs no focus.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&target, &press);
}

TEST(StdControlsTest, SystemColoursDiffer)
{
    // Every colour check below relies on telling these apart.
    ASSERT_NE(SystemWindowColour(), SystemButtonFaceColour());
}

// One input field of the family, reached through the operations they share.
struct InputField {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    // Goes to the family's own SetEnabled; the tests reach QWidget's setEnabled on the widget
    // itself.
    std::function<void(QWidget&, bool)> setEnabled;
    std::function<QColor(QWidget&)> color;
    std::function<void(QWidget&, const QColor&)> setColor;
};

template <class T>
InputField Field(const char* name)
{
    // The casts are unchecked, so a widget passed to these calls must come from make of the same
    // entry. Mixing entries would be undefined behaviour.
    return {name, [] { return std::make_unique<T>(); },
            [](QWidget& w, bool on) { static_cast<T&>(w).SetEnabled(on); },
            [](QWidget& w) { return static_cast<T&>(w).Color(); },
            [](QWidget& w, const QColor& c) { static_cast<T&>(w).SetColor(c); }};
}

std::vector<InputField> InputFields()
{
    return {Field<TStdEdit>("TStdEdit"), Field<TStdMemo>("TStdMemo"),
            Field<TStdComboBox>("TStdComboBox")};
}

TEST(StdControlsTest, InputFieldsTurnButtonFaceWhileDisabled)
{
    for (const InputField& f : InputFields()) {
        SCOPED_TRACE(f.name);
        auto field = f.make();
        // Yellow is not restored later: disabling replaces it with the button face, and enabling
        // sets the window colour whatever the field had before.
        f.setColor(*field, Qt::yellow);

        f.setEnabled(*field, false);
        EXPECT_FALSE(field->isEnabled());
        EXPECT_EQ(f.color(*field), SystemButtonFaceColour());

        f.setEnabled(*field, true);
        EXPECT_TRUE(field->isEnabled());
        EXPECT_EQ(f.color(*field), SystemWindowColour());
    }
}

TEST(StdControlsTest, PlainSetEnabledAlsoMovesTheColour)
{
    // Windows written against the toolkit call setEnabled directly.
    for (const InputField& f : InputFields()) {
        SCOPED_TRACE(f.name);
        auto field = f.make();
        // QWidget::setEnabled is not virtual, so a call through the base pointer bypasses
        // SetEnabled. The colour can follow only if the field reacts to the change of state
        // itself.
        field->setEnabled(false);
        EXPECT_EQ(f.color(*field), SystemButtonFaceColour());
        field->setEnabled(true);
        EXPECT_EQ(f.color(*field), SystemWindowColour());
    }
}

TEST(StdControlsTest, DisabledEditPaintsButtonFaceAndEnabledPaintsWindowColour)
{
    TStdEdit edit;
    edit.SetEnabled(false);
    EXPECT_EQ(PaintedColour(edit), SystemButtonFaceColour());
    edit.SetEnabled(true);
    EXPECT_EQ(PaintedColour(edit), SystemWindowColour());
}

TEST(StdControlsTest, FieldNeverDisabledKeepsItsDesignedColour)
{
    for (const InputField& f : InputFields()) {
        SCOPED_TRACE(f.name);
        auto field = f.make();
        f.setColor(*field, Qt::cyan);
        // Showing and hiding must not count as enabling, which would replace cyan with the window
        // colour.
        field->show();
        field->hide();
        EXPECT_EQ(f.color(*field), QColor(Qt::cyan));
    }
}

TEST(StdControlsTest, DisablingTheParentLeavesTheFieldsOwnColour)
{
    QGroupBox group;
    auto* edit = new TStdEdit(&group);
    edit->SetColor(Qt::cyan);
    // The edit becomes disabled along with its parent, without a call on the edit itself. Such an
    // inherited change must leave cyan alone in both directions, unlike the direct calls in the
    // tests above.
    group.setEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->Color(), QColor(Qt::cyan));
    group.setEnabled(true);
    EXPECT_EQ(edit->Color(), QColor(Qt::cyan));
}

TEST(StdControlsTest, CheckBoxAndRadioButtonKeepTheirColourWhenDisabled)
{
    TStdCheckBox check(QStringLiteral("&Check"));
    TStdRadioButton radio(QStringLiteral("&Radio"));
    for (QWidget* w : {static_cast<QWidget*>(&check), static_cast<QWidget*>(&radio)}) {
        SCOPED_TRACE(w->metaObject()->className());
        const QPalette before = w->palette();
        w->setEnabled(false);
        EXPECT_FALSE(w->isEnabled());
        // The whole palette is compared, so a change to a text or frame colour fails as well as
        // one to the background.
        EXPECT_EQ(w->palette(), before);
        w->setEnabled(true);
        EXPECT_EQ(w->palette(), before);
    }
}

TEST(StdControlsTest, ChannelFieldIsReadOnlyAndPaintsItsStateColourWhateverItsColourWasSet)
{
    TStdChannelField field;
    EXPECT_TRUE(field.isReadOnly());

    // Red is set again after each change of state, so the painted colour is shown to come from the
    // state and not from the order of the calls.
    field.SetColor(Qt::red);
    EXPECT_EQ(PaintedColour(field), SystemWindowColour());

    field.SetEnabled(false);
    field.SetColor(Qt::red);
    EXPECT_EQ(PaintedColour(field), SystemButtonFaceColour());

    field.setEnabled(true);
    field.SetColor(Qt::red);
    EXPECT_EQ(PaintedColour(field), SystemWindowColour());
    // Color reports the state colour too, so the red given to SetColor cannot be read back.
    EXPECT_EQ(field.Color(), SystemWindowColour());
}

TEST(StdControlsTest, ButtonsAreTwentyThreePixelsHigh)
{
    TStdButton button(QStringLiteral("OK"));
    EXPECT_EQ(button.height(), 23);
    // The hint has to agree with the actual height, because a layout goes by the hint.
    EXPECT_EQ(button.sizeHint().height(), 23);

    // A layout gives the button its hinted height.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* placed = new TStdButton(QStringLiteral("&Help"), &window);
    layout->addWidget(placed);
    // The stretch takes the spare height of the 200 pixel window, so the button is not asked to
    // grow.
    layout->addStretch();
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window.isVisible(); }));
    EXPECT_EQ(placed->height(), 23);
}

// A tab control of four tabs that records the changes it reports.
class TabControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* caption : {"One", "Two", "Three", "Four"})
            tabs.addTab(new QWidget, QString::fromLatin1(caption));
        // Set after the tabs are added, because the first addTab makes its tab current and a
        // report of that would put changes above 0 before a test begins.
        tabs.OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &tabs);
            ++changes;
        };
    }

    TStdTabControl tabs;
    // Counts the changes made by keys. A setCurrentIndex from code is not reported: the tests
    // below still expect 0 after one.
    int changes = 0;
};

TEST_F(TabControlTest, CtrlTabStepsAndWrapsAtBothEnds)
{
    struct Case {
        int from;
        int key;
        Qt::KeyboardModifiers modifiers;
        int to;
    };
    // Shift+Tab can arrive as Backtab or as Tab with Shift, so both forms are listed. With four
    // tabs a step forward from 3 wraps to 0, and a step back from 0 wraps to 3.
    const Case cases[] = {
        {0, Qt::Key_Tab, Qt::ControlModifier, 1},
        {3, Qt::Key_Tab, Qt::ControlModifier, 0},
        {0, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {0, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {2, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        tabs.setCurrentIndex(c.from);
        // Read after setCurrentIndex, so that the one added change belongs to the key.
        const int before = changes;
        SendKey(tabs, c.key, c.modifiers);
        EXPECT_EQ(tabs.currentIndex(), c.to);
        EXPECT_EQ(changes, before + 1);
    }
}

TEST_F(TabControlTest, RefusedChangeKeepsTheTab)
{
    int asked = 0;
    tabs.OnChanging = [&](QObject*, bool& allow) {
        ++asked;
        allow = false;
    };
    tabs.setCurrentIndex(2);
    SendKey(tabs, Qt::Key_Tab, Qt::ControlModifier);
    // The one question comes from the key. setCurrentIndex(2) moved the tab from 0 to 2 without
    // asking, even though the handler refuses everything.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_EQ(changes, 0);
}

TEST_F(TabControlTest, OtherKeysAndSwitchedOffHandlingChangeNothing)
{
    tabs.setCurrentIndex(1);
    // Tab without Ctrl and Ctrl with another key are both left alone, so the step needs the two
    // together.
    SendKey(tabs, Qt::Key_Tab, Qt::NoModifier);
    SendKey(tabs, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentIndex(), 1);

    tabs.HandleCtrlTab = false;
    SendKey(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_EQ(changes, 0);
}

// A shown combo box with three items, so that its list can open.
class ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        combo.addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400")});
        combo.show();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return combo.isVisible(); }));
    }
    // Closes a list that a test left open before the combo box is destroyed.
    void TearDown() override { combo.hidePopup(); }

    // The view sits inside the popup, so its visibility tells whether the list is open.
    bool ListOpen() { return combo.view()->isVisible(); }

    TStdComboBox combo;
};

TEST_F(ComboBoxTest, ExtendedUiIsTheDefaultAndDownArrowOpensTheList)
{
    EXPECT_TRUE(combo.ExtendedUI());
    // F4 is tried first, while the list is still closed; after the down arrow its lack of effect
    // could not be seen.
    SendKey(combo, Qt::Key_F4, Qt::NoModifier);
    EXPECT_FALSE(ListOpen());
    SendKey(combo, Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(kvrtest::WaitFor([&] { return ListOpen(); }));
    // The down arrow opened the list without also moving on from the first item.
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(ComboBoxTest, WithoutExtendedUiF4OpensTheListAndDownArrowMoves)
{
    combo.SetExtendedUI(false);
    EXPECT_FALSE(combo.ExtendedUI());
    SendKey(combo, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(ListOpen());
    // Here the same key moves from 9600 to 19200 and leaves the list closed.
    EXPECT_EQ(combo.currentIndex(), 1);
    SendKey(combo, Qt::Key_F4, Qt::NoModifier);
    EXPECT_TRUE(kvrtest::WaitFor([&] { return ListOpen(); }));
}

TEST(StdControlsTest, Screenshot)
{
    QWidget window;
    window.setObjectName(QStringLiteral("StdControls"));
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TStdEdit(&window);
    edit->setText(QStringLiteral("Enabled edit"));
    auto* disabledEdit = new TStdEdit(&window);
    disabledEdit->setText(QStringLiteral("Disabled edit"));
    disabledEdit->SetEnabled(false);
    auto* memo = new TStdMemo(&window);
    memo->setPlainText(QStringLiteral("Disabled memo"));
    memo->SetEnabled(false);
    auto* combo = new TStdComboBox(&window);
    combo->addItem(QStringLiteral("Disabled combo box"));
    combo->SetEnabled(false);
    auto* channel = new TStdChannelField(&window);
    channel->setText(QStringLiteral("Engine Speed"));
    // The red must not appear in the picture, since a channel field paints the colour of its
    // state.
    channel->SetColor(Qt::red);
    auto* disabledChannel = new TStdChannelField(&window);
    disabledChannel->setText(QStringLiteral("Disabled channel field"));
    disabledChannel->SetEnabled(false);
    auto* check = new TStdCheckBox(QStringLiteral("Disabled check box"), &window);
    check->setEnabled(false);
    auto* radio = new TStdRadioButton(QStringLiteral("Radio button"), &window);
    auto* tabs = new TStdTabControl(&window);
    tabs->addTab(new QLabel(QStringLiteral("Ctrl+Tab steps the tabs")), QStringLiteral("First"));
    tabs->addTab(new QWidget, QStringLiteral("Second"));
    auto* button = new TStdButton(QStringLiteral("&Button"), &window);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, disabledEdit, memo, combo, channel,
                                                     disabledChannel, check, radio, tabs, button})
        layout->addWidget(w);
    window.resize(320, 420);
    window.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window.isVisible(); }));
    // The save is checked, so a folder that cannot be written to fails the test.
    EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath(QStringLiteral("std_controls.png"))));
}

} // namespace
