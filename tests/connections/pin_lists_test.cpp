/*
 * Drives the connections form through its three pin lists: what the rows show, how they sort and
 * filter, and what the buttons do to the selected pins. A test sets up pins in the fixture's
 * document, opens the form and then works on the pins behind the rows, which are the form's own
 * copies and not the document's. Windows that a command would open are answered in advance through
 * DialogTurns, ScriptedPrompts, CalibrationEditor or a replaced output settings window, so these
 * have to be in place before the click. The tests end with reject(), which leaves the form without
 * accepting its changes.
 */
#include "connections/form_connections.h"

#include "app/channels/channel_select.h"
#include "app/channels/kvr_channel_services.h"
#include "app/channels/channel_select_dialog.h"
#include "calibration/calibration_windows.h"
#include "calibration/pin_helpers.h"
#include "app/files/file_manager.h"
#include "calibration/cal_table_file.h"
#include "calibration/editors/calibration_files.h"
#include "connections/aux_output_seam.h"
#include "connections/pin_settings.h"
#include "device/auxiliary_mode.h"
#include "device/calibration_interfaces.h"
#include "device/pin_calibration_check.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/connections/dialog_turns.h"
#include "tests/connections/pin_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using conntest::DialogTurns;
using conntest::PinFixture;
using List = TFormKVRConnections::PinList;

// An output mode standing in for the output setup's modes.
class CFixtureMode : public IAuxiliaryMode {
public:
    void Load(std::istream&, int) override {}
    void Save(std::ostream&, int) override {}
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CFixtureMode"; }
    // The mode deletes itself, so it may only be created with new.
    void Destroy() override { delete this; }
    // Ties the copy to the given pin and carries the mode number over, so a change to the clone's
    // mode leaves the source as it was.
    IAuxiliaryMode* Clone(IOutputPin* pin) const override
    {
        auto* mode = new CFixtureMode;
        mode->m_pin = pin;
        mode->m_mode = m_mode;
        return mode;
    }
    // Compares the mode number and leaves the pin out, so a clone on another pin is still equal
    // until its number changes. A null or a mode of another class is unequal.
    bool IsEqual(const IAuxiliaryMode* other) const override
    {
        const auto* mode = dynamic_cast<const CFixtureMode*>(other);
        return mode != nullptr && mode->m_mode == m_mode;
    }
    // The Settings column shows this text, so a change of the number from 1 to 2 can be read in
    // the row as "Flash 1" turning into "Flash 2".
    std::string GetDescription() const override { return "Flash " + std::to_string(m_mode); }
    void WriteOutputRecord(std::span<std::uint8_t, 40>) const override {}
    IOutputPin* GetOutputPin() const override { return m_pin; }
    void SetOutputPin(IOutputPin* pin) override { m_pin = pin; }
    std::int32_t GetMode() const override { return m_mode; }
    void SetMode(std::int32_t mode) override { m_mode = mode; }
    std::string GetModeName() const override { return "Flasher"; }

private:
    IOutputPin* m_pin = nullptr;
    std::int32_t m_mode = 1;
};

// Installs a calibration window that answers as told, running the edit first.
class CalibrationEditor {
public:
    // The answer, the edit and the count are static because Launch() is a static member with no
    // object to read them from. A new editor overwrites them and starts counting at zero, so one
    // editor should live at a time.
    explicit CalibrationEditor(bool ok, std::function<void(IInputPin*)> edit = {})
    {
        s_ok = ok;
        s_edit = std::move(edit);
        s_opened = 0;
        m_previous = SetCalibrationWindowLauncher(&Launch);
    }
    // Puts the former launcher back, so the scripted window lasts no longer than the scope that
    // holds the editor.
    ~CalibrationEditor() { SetCalibrationWindowLauncher(m_previous); }
    static int Opened() { return s_opened; }

private:
    static bool Launch(CalibrationWindow, IInputPin* pin, QWidget*)
    {
        ++s_opened;
        // The edit is optional. It runs before the answer is given, as a user would change values
        // first and then press OK or Cancel, so a refused edit has really touched the pin that was
        // passed in.
        if (s_edit)
            s_edit(pin);
        return s_ok;
    }
    static inline bool s_ok = false;
    static inline std::function<void(IInputPin*)> s_edit;
    static inline int s_opened = 0;
    CalibrationWindowLauncher m_previous;
};

class PinListsTest : public ::testing::Test {
protected:
    // Removes the settings stored under the form's key before a form is opened, so that a test
    // does not start from choices an earlier form left there.
    PinListsTest()
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.DeleteKey(QStringLiteral("Connections Form"));
    }

    // The rows reflect the document as it is now. Pins, defaults and extra devices that a test
    // wants to see in the lists therefore have to be set up before this call.
    std::unique_ptr<TFormKVRConnections> Open()
    {
        auto form = std::make_unique<TFormKVRConnections>(nullptr, &Fixture.Document);
        form->show();
        return form;
    }
    static QTreeWidget* View(TFormKVRConnections& form, List list) { return form.PinListView(list); }
    // The first column's data holds the pin's address as an integer. The row does not own the pin,
    // so the pointer is good only while the form keeps that pin.
    static IDevicePin* PinOf(const QTreeWidgetItem* row)
    {
        return reinterpret_cast<IDevicePin*>(row->data(0, TFormKVRConnections::kPinRole).value<quintptr>());
    }
    // The row of the pin with that name on the device with that text.
    static QTreeWidgetItem* Row(TFormKVRConnections& form, List list, const QString& pin,
                                const QString& device = QStringLiteral("(KVR)"))
    {
        QTreeWidget* view = View(form, list);
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = view->topLevelItem(i);
            // The output list has the output's name in column 1 and its pin in column 2, while the
            // other two lists have the pin's name in column 1.
            if (row->text(0) == device && row->text(1 + (list == List::OutputList ? 1 : 0)) == pin)
                return row;
        }
        ADD_FAILURE() << "no row " << pin.toStdString() << " of " << device.toStdString();
        return nullptr;
    }
    static IInputPin* InputOf(const QTreeWidgetItem* row) { return InterfaceOf<IInputPin>(PinOf(row)); }
    // Clears the selection first, so that the buttons react to exactly the given rows and not to
    // leftovers of an earlier step.
    static void SelectOnly(TFormKVRConnections& form, List list, const std::vector<QTreeWidgetItem*>& rows)
    {
        View(form, list)->clearSelection();
        for (QTreeWidgetItem* row : rows)
            row->setSelected(true);
    }
    // Returns void because the ASSERT_ macros need that. A failed assertion leaves only this
    // helper; the calling test goes on.
    static void SelectDevice(TFormKVRConnections& form, const QString& text)
    {
        const QList<QTreeWidgetItem*> found = form.TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        form.TreeView1->setCurrentItem(found.front());
    }
    static QPushButton* Button(TFormKVRConnections& form, const char* name)
    {
        auto* button = form.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    static QStringList Column(QTreeWidget* view, int column)
    {
        QStringList texts;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            texts << view->topLevelItem(i)->text(column);
        return texts;
    }
    static std::vector<IDevicePin*> Pins(QTreeWidget* view)
    {
        std::vector<IDevicePin*> pins;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            pins.push_back(PinOf(view->topLevelItem(i)));
        return pins;
    }
    // A channel and the pin's default calibration, in the document.
    static void Calibrate(IInputPin* pin, std::int16_t channel, std::int16_t method = 0)
    {
        // The channel comes first, since the default calibration is created for a pin that already
        // has one. The method is set last so that creating the default cannot replace it; 0 leaves
        // the method alone.
        pin->SetChannelId(channel);
        ASSERT_TRUE(CCalibrationFactory::Instance()->CreateDefaultForPin(pin));
        if (method != 0)
            pin->SetMethod(method);
    }
    // The header's sort mark as the tests read it: 5 for ascending, 6 for descending and -1 for a
    // column the list is not sorted by.
    static int HeaderImage(QTreeWidget* view, int column)
    {
        return view->headerItem()->data(column, TFormKVRConnections::kImageRole).toInt();
    }

    // Declared before Fixture, so it is already there when the document is built and is still
    // there when the document is taken down.
    KvrChannelWindowsScope Services;
    PinFixture Fixture;
};

TEST_F(PinListsTest, FiltersAndColumnsOfTheThreeLists)
{
    auto form = Open();
    QComboBox* inputs = form->PinFilterCombo(List::InputList);
    EXPECT_EQ(inputs->objectName(), QStringLiteral("ComboBoxInputPinFilter"));
    QStringList names;
    for (int i = 0; i < inputs->count(); ++i)
        names << inputs->itemText(i);
    EXPECT_EQ(names, (QStringList {"All pins", "All pins in use", "All available pins", "Analog pins",
                                   "Analog Temperature pins", "Digital pins", "Lambda pins", "Switch pins",
                                   "Speed pins"}));
    EXPECT_EQ(inputs->currentIndex(), 0);
    EXPECT_EQ(form->PinFilterCombo(List::OutputList)->itemText(0), QStringLiteral("All pins"));
    EXPECT_EQ(form->PinFilterCombo(List::InternalList)->itemText(0), QStringLiteral("All pins"));

    struct Expected {
        List Which;
        const char* Name;
        // Heading and least width for each column. A width of -1 means that only the heading is
        // checked.
        std::vector<std::pair<const char*, int>> Columns;
    };
    for (const Expected& e :
         {Expected {List::InputList,
                    "ListViewInputPins",
                    {{"Connection", 96}, {"Input", 70}, {"Pin No.", 70}, {"Channel", 160}, {"Calibration", 160},
                     {"Default", 70}, {"", 17}}},
          Expected {List::OutputList,
                    "ListViewOutputPins",
                    {{"Connection", 96}, {"Output", -1}, {"Pin No.", -1}, {"Enabled", -1}, {"Mode", 160},
                     {"Settings", -1}, {"", 17}}},
          Expected {List::InternalList,
                    "ListViewInternalPins",
                    {{"Connection", 96}, {"Input", 70}, {"Channel", 160}, {"Calibration", 160}, {"Default", 70},
                     {"", 17}}}}) {
        QTreeWidget* view = View(*form, e.Which);
        EXPECT_EQ(view->objectName(), QString::fromLatin1(e.Name));
        ASSERT_EQ(view->columnCount(), static_cast<int>(e.Columns.size())) << e.Name;
        // At least their design widths: a column whose texts are cut widens
        // into the room the last column takes.
        for (int i = 0; i < view->columnCount(); ++i) {
            EXPECT_EQ(view->headerItem()->text(i), QString::fromLatin1(e.Columns[i].first)) << e.Name << i;
            if (e.Columns[i].second >= 0) {
                EXPECT_GE(view->columnWidth(i), e.Columns[i].second) << e.Name << i;
            }
        }
        EXPECT_TRUE(view->header()->stretchLastSection()) << e.Name;
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_EQ(HeaderImage(view, 0), 5) << e.Name;
    }
    // The logger's visible external pins, then the GEX's, then the J444's.
    EXPECT_EQ(View(*form, List::InputList)->topLevelItemCount(), 7 + 29 + 20);
    EXPECT_EQ(View(*form, List::OutputList)->topLevelItemCount(), 8);
    form->reject();
}

TEST_F(PinListsTest, RowsShowChannelCalibrationAndDefault)
{
    IInputPin* temperature = Fixture.LoggerPin(0);
    temperature->SetChannelId(conntest::kTemperatureChannel);
    temperature->SetChannelDefault(25);
    IInputPin* unitless = Fixture.LoggerPin(3);
    unitless->SetChannelId(conntest::kUnitlessChannel);
    // P3 gets the fixed lambda channel, a default calibration and method 7, so that one row is
    // fully calibrated.
    Calibrate(Fixture.LoggerPin(1), conntest::kLambdaChannel, 7);
    IInputPin* deleted = Fixture.LoggerPin(5);
    // No dictionary entry has this id, which leads to the "Channel Not Found" row checked below.
    deleted->SetChannelId(4321);
    auto form = Open();

    QTreeWidgetItem* row = Row(*form, List::InputList, "P0");
    EXPECT_EQ(row->text(2), QStringLiteral("10"));
    EXPECT_EQ(row->text(3), QStringLiteral("Oil Temp [C]"));
    EXPECT_EQ(row->text(4), QStringLiteral("Not Calibrated"));
    EXPECT_EQ(row->text(5), QStringLiteral("25 C"));
    // A channel without a calibration is no inconsistency; the filter is on.
    EXPECT_EQ(row->data(0, TFormKVRConnections::kImageRole).toInt(), 3);
    // The mark in the last column stands for the filter. It is there for P0 and absent for P3 and
    // P26 further down.
    EXPECT_EQ(row->data(6, TFormKVRConnections::kImageRole).toInt(), 7);

    // Data type 22 shows the unit's name.
    row = Row(*form, List::InputList, "P8");
    // The expected unit comes from the same class the program uses, so the test does not depend on
    // how that unit is spelt.
    const std::string unitName = DisplayUnits(dtUnitless, 0, 0, -1).GetUnitsName();
    ASSERT_FALSE(unitName.empty());
    EXPECT_EQ(row->text(3), QString::fromStdString("Count [" + unitName + "]"));

    row = Row(*form, List::InputList, "P3");
    ASSERT_TRUE(IsPinCalibrated(InputOf(row)));
    EXPECT_EQ(row->text(4), QString::fromStdString(InputOf(row)->GetCalibration()->GetDescription()));
    EXPECT_EQ(row->data(6, TFormKVRConnections::kImageRole).toInt(), -1);

    row = Row(*form, List::InputList, "P26");
    EXPECT_EQ(row->text(3), QStringLiteral("Channel Not Found"));
    for (int column : {4, 5, 6})
        EXPECT_EQ(row->text(column), QString()) << column;
    EXPECT_EQ(row->data(0, TFormKVRConnections::kImageRole).toInt(), -1);
    {
        // Double clicking it opens the channel picker.
        SelectOnly(*form, List::InputList, {row});
        DialogTurns turns;
        // The picker is turned down, so the unknown channel has to stay on the pin; the check
        // after the block reads it back.
        turns.ThenA<TFormChannelSelect>([](TFormChannelSelect&) { return int(QDialog::Rejected); });
        form->ListViewInputPinsDblClick(List::InputList);
    }
    EXPECT_EQ(InputOf(row)->GetChannelId(), 4321);

    // A custom calibration shows its name, or "Calibrated" without one.
    IInputPin* workingLambda = InputOf(Row(*form, List::InputList, "P3"));
    workingLambda->GetCalibration()->SetCustom(true);
    workingLambda->GetCalibration()->SetName("Bosch 4.9");
    SelectOnly(*form, List::InputList, {Row(*form, List::InputList, "P3")});
    // Emitting the signal with the current index refills the list under the same filter, which
    // makes the row read its texts from the changed calibration.
    form->PinFilterCombo(List::InputList)->activated(0);
    EXPECT_EQ(Row(*form, List::InputList, "P3")->text(4), QStringLiteral("Bosch 4.9"));
    workingLambda->GetCalibration()->SetName("");
    form->PinFilterCombo(List::InputList)->activated(0);
    EXPECT_EQ(Row(*form, List::InputList, "P3")->text(4), QStringLiteral("Calibrated"));
    // The selection survives the refill.
    EXPECT_TRUE(Row(*form, List::InputList, "P3")->isSelected());
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("connections_input_pins.png")));
    form->reject();
}

TEST_F(PinListsTest, TwoSelectedRowsLeaveOnlyClearAndLoad)
{
    Fixture.LoggerPin(0)->SetChannelId(conntest::kTemperatureChannel);
    auto form = Open();
    // P0 has a channel and P4 has none: one channel among the selected pins is enough for Clear,
    // while commands for a single pin go off.
    SelectOnly(*form, List::InputList, {Row(*form, List::InputList, "P0"), Row(*form, List::InputList, "P4")});
    for (const char* name : {"ButtonChanSelect", "ButtonCalChange", "ButtonCalSpdLevels", "ButtonSettings"})
        EXPECT_FALSE(Button(*form, name)->isEnabled()) << name;
    EXPECT_TRUE(Button(*form, "ButtonChanClear")->isEnabled());
    // Neither has a channel.
    SelectOnly(*form, List::InputList, {Row(*form, List::InputList, "P3"), Row(*form, List::InputList, "P4")});
    EXPECT_FALSE(Button(*form, "ButtonChanClear")->isEnabled());
    // One pin with a channel: all but the speed levels.
    SelectOnly(*form, List::InputList, {Row(*form, List::InputList, "P0")});
    for (const char* name : {"ButtonChanSelect", "ButtonChanClear", "ButtonCalChange", "ButtonSettings"})
        EXPECT_TRUE(Button(*form, name)->isEnabled()) << name;
    // P0 is not a speed pin, so a channel alone does not make its speed levels available.
    EXPECT_FALSE(Button(*form, "ButtonCalSpdLevels")->isEnabled());
    // The menu follows the buttons.
    QStringList enabled;
    // Separators are left out, as they are actions without a text of their own to compare.
    for (QAction* action : form->PopupMenuInputPins->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            enabled << action->text();
    }
    EXPECT_EQ(enabled, (QStringList {"Select C&hannel...", "C&lear", "&Load Calibration...", "Chan&ge Calibration...",
                                     "Pin Se&ttings..."}));
    form->reject();
}

TEST_F(PinListsTest, SortingByConnectionKeepsEachDevicesPinsTogetherInTreeOrder)
{
    // A second GEX with another serial number but the same display text, so sorting by text alone
    // could not keep the two apart.
    IQuarnDevice* second = Fixture.Add(1);
    second->SetSerialNumber(6);
    auto form = Open();
    QTreeWidget* view = View(*form, List::InputList);
    // Lists the devices in row order and folds neighbouring rows of one device into one entry. If
    // a device's pins were torn apart, it would appear twice and the count of four would fail.
    const auto devices = [&] {
        std::vector<const IQuarnDevice*> order;
        for (IDevicePin* pin : Pins(view)) {
            if (order.empty() || order.back() != pin->GetDevice())
                order.push_back(pin->GetDevice());
        }
        return order;
    };
    const auto positions = [&](const std::vector<const IQuarnDevice*>& order) {
        std::vector<int> result;
        for (const IQuarnDevice* device : order)
            result.push_back(device->GetTreePosition());
        return result;
    };
    // Ascending by text, the two GEX by their place in the tree; each device once.
    std::vector<const IQuarnDevice*> ascending = devices();
    ASSERT_EQ(ascending.size(), 4u);
    EXPECT_EQ(ascending[0]->GetDisplayText(), "(GEX)");
    EXPECT_EQ(ascending[1]->GetDisplayText(), "(GEX)");
    EXPECT_LT(ascending[0]->GetTreePosition(), ascending[1]->GetTreePosition());
    EXPECT_EQ(ascending[2]->GetDisplayText(), "(J444)");
    EXPECT_EQ(ascending[3]->GetDisplayText(), "(KVR)");
    // Within a device, pin order.
    QStringList gexPins;
    for (int i = 0; i < view->topLevelItemCount() && PinOf(view->topLevelItem(i))->GetDevice() == ascending[0]; ++i)
        gexPins << view->topLevelItem(i)->text(1);
    EXPECT_EQ(gexPins.front(), QStringLiteral("AV F1"));
    EXPECT_EQ(gexPins.back(), QStringLiteral("SPD2"));

    // The list is already sorted by this column, so the click turns the direction round instead of
    // choosing a new column.
    form->ListViewPinsColumnClick(List::InputList, 0);
    EXPECT_TRUE(form->SortDescending(List::InputList));
    EXPECT_EQ(HeaderImage(view, 0), 6);
    std::vector<const IQuarnDevice*> descending = devices();
    ASSERT_EQ(descending.size(), 4u);
    // Compares places in the tree, because the two GEX have the same text. Descending has to be
    // the exact reverse of ascending, including the order of those two.
    EXPECT_EQ(positions(descending), (std::vector<int> {positions(ascending)[3], positions(ascending)[2],
                                                        positions(ascending)[1], positions(ascending)[0]}));
    form->reject();
}

TEST_F(PinListsTest, TheDefaultColumnSortsOnlyTheInternalList)
{
    // Internal pins with defaults whose texts sort otherwise than their values.
    auto* gexPins = InterfaceOf<IPinsManager>(Fixture.Gex);
    // As numbers these would ascend as 5, 30, 100. As text, "100" comes before "30" and "30"
    // before "5", which is the order expected from the list below.
    const std::vector<std::pair<int, std::int16_t>> defaults {{26, 5}, {27, 100}, {29, 30}};
    for (const auto& [index, value] : defaults) {
        IInputPin* pin = gexPins->GetInputPinByIndex(static_cast<std::uint16_t>(index));
        pin->SetChannelId(conntest::kUnitlessChannel);
        pin->SetChannelDefault(value);
    }
    Fixture.LoggerPin(0)->SetChannelDefault(9);
    auto form = Open();

    QTreeWidget* inputs = View(*form, List::InputList);
    const std::vector<IDevicePin*> before = Pins(inputs);
    // In the input list the click moves the mark to this column and a second click flips it, but
    // the rows stay where they were.
    form->ListViewPinsColumnClick(List::InputList, 5);
    EXPECT_EQ(HeaderImage(inputs, 5), 5);
    EXPECT_EQ(HeaderImage(inputs, 0), -1);
    EXPECT_EQ(Pins(inputs), before);
    form->ListViewPinsColumnClick(List::InputList, 5);
    EXPECT_EQ(HeaderImage(inputs, 5), 6);
    EXPECT_EQ(Pins(inputs), before);

    QTreeWidget* internals = View(*form, List::InternalList);
    form->ListViewPinsColumnClick(List::InternalList, 4);
    QStringList texts = Column(internals, 4);
    // Pins without a default have a blank cell. Dropping those leaves just the three values set
    // above, in their sorted order.
    texts.removeAll(QString());
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("100"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("30")));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("5")));
    // Blank texts sort first.
    EXPECT_EQ(internals->topLevelItem(0)->text(4), QString());
    form->reject();
}

TEST_F(PinListsTest, TheFilterChoiceStaysWhenAnotherDeviceIsSelected)
{
    auto form = Open();
    QComboBox* combo = form->PinFilterCombo(List::InputList);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand. Index 8 is the last of the nine filters.
    combo->setCurrentIndex(8);
    combo->activated(8);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Speed pins"));
    // The logger's speed pin and the GEX's two.
    EXPECT_EQ(View(*form, List::InputList)->topLevelItemCount(), 3);
    // Selecting a device narrows the list to its part of the tree. The logger's own speed pin
    // drops out, and the filter goes on working on the smaller set.
    SelectDevice(*form, QStringLiteral("(GEX)"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Speed pins"));
    EXPECT_EQ(Column(View(*form, List::InputList), 1), (QStringList {"SPD1", "SPD2"}));
    SelectDevice(*form, QStringLiteral("(J444)"));
    // The J444 has no speed pins. An empty list must not make the form fall back to another
    // filter.
    EXPECT_EQ(View(*form, List::InputList)->topLevelItemCount(), 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Speed pins"));
    form->reject();
}

TEST_F(PinListsTest, TheChannelCommandRecordsTheChangeAndAppliesTheLambdaRule)
{
    Fixture.LoggerPin(0)->SetChannelId(conntest::kTemperatureChannel);
    auto form = Open();
    // Chooses a channel the way a user would: the row is selected, the picker's answer is queued,
    // and then the button is clicked. The answer comes first because the click itself opens the
    // picker.
    const auto pick = [&](QTreeWidgetItem* row, std::int16_t channel) {
        SelectOnly(*form, List::InputList, {row});
        DialogTurns turns;
        turns.ThenA<TFormChannelSelect>([channel](TFormChannelSelect& picker) {
            picker.SelectChannel(channel, -1);
            return int(QDialog::Accepted);
        });
        Button(*form, "ButtonChanSelect")->click();
    };
    // Read after the form has opened. The changes made in the form are found one level below the
    // count reported here.
    const int level = Fixture.Document.GetIdentLevel() - 1;
    QTreeWidgetItem* row = Row(*form, List::InputList, "P0");
    pick(row, conntest::kUnitlessChannel);
    EXPECT_EQ(InputOf(row)->GetChannelId(), conntest::kUnitlessChannel);
    // Replacing a channel is recorded as two facts: the old id 104 counts as removed and the new
    // id 103 as added.
    EXPECT_EQ(Fixture.Document.GetRemovedIdents(level).count(conntest::kTemperatureChannel), 1u);
    EXPECT_EQ(Fixture.Document.GetAddedIdents(level).count(conntest::kUnitlessChannel), 1u);
    EXPECT_TRUE(row->text(3).startsWith(QStringLiteral("Count [")));

    // The fixed lambda channel: method 7 and the default calibration.
    row = Row(*form, List::InputList, "P3");
    pick(row, conntest::kLambdaChannel);
    IInputPin* lambda = InputOf(row);
    EXPECT_EQ(lambda->GetMethod(), 7);
    ASSERT_NE(lambda->GetCalibration(), nullptr);
    EXPECT_FALSE(lambda->GetCalibration()->IsEditable());
    EXPECT_NE(row->text(4), QStringLiteral("Not Calibrated"));
    // A lambda channel whose calibration may be edited keeps its method.
    row = Row(*form, List::InputList, "P3");
    pick(row, conntest::kEditableLambdaChannel);
    // The pick before left this pin with method 7, so this check also shows that the 7 is not
    // carried over to the new channel.
    EXPECT_NE(InputOf(row)->GetMethod(), 7);
    // Nothing reached the document.
    EXPECT_EQ(Fixture.LoggerPin(1)->GetChannelId(), 0);
    form->reject();
}

TEST_F(PinListsTest, ClearAsksAndResetsEachSelectedPin)
{
    Calibrate(Fixture.LoggerPin(1), conntest::kLambdaChannel);
    Fixture.LoggerPin(0)->SetChannelId(conntest::kTemperatureChannel);
    auto form = Open();
    // P4 has no channel. It is selected as well to show that the command copes with a pin that has
    // nothing to clear.
    const std::vector<QTreeWidgetItem*> rows {Row(*form, List::InputList, "P0"), Row(*form, List::InputList, "P3"),
                                              Row(*form, List::InputList, "P4")};
    // No comes first, so that the same rows still have something to lose when Yes is answered.
    for (const int answer : {IDNO, IDYES}) {
        SelectOnly(*form, List::InputList, rows);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(answer);
        Button(*form, "ButtonChanClear")->click();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Warning: This action will clear all of the selected channels "
                                                      "and their calibrations.\n\nDo you want to continue ?"));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Clear Channels"));
        // One comparison serves both answers: after No the pin keeps channel 104 and both sides
        // are false, after Yes the channel is 0 and both are true.
        EXPECT_EQ(InputOf(rows[0])->GetChannelId() == 0, answer == IDYES);
    }
    // The row pointers taken before the command are still used here, as clearing changes the rows
    // in place.
    for (QTreeWidgetItem* row : rows) {
        EXPECT_EQ(InputOf(row)->GetChannelId(), 0);
        EXPECT_EQ(InputOf(row)->GetCalibration(), nullptr);
        EXPECT_EQ(row->text(3), QString());
    }
    const int level = Fixture.Document.GetIdentLevel() - 1;
    // The set holds the two channels that were really there; the pin without a channel adds no
    // entry.
    EXPECT_EQ(Fixture.Document.GetRemovedIdents(level),
              (IdentSet {conntest::kLambdaChannel, conntest::kTemperatureChannel}));
    EXPECT_FALSE(Button(*form, "ButtonChanClear")->isEnabled());
    form->reject();
}

TEST_F(PinListsTest, ChangeCalibrationEditsACloneAndOnlyOkKeepsIt)
{
    Calibrate(Fixture.LoggerPin(0), conntest::kTemperatureChannel);
    auto form = Open();
    QTreeWidgetItem* row = Row(*form, List::InputList, "P0");
    IInputPin* pin = InputOf(row);
    // A snapshot to compare against, since the pin itself is changed in place. The test owns it
    // and releases it with Destroy() at the end.
    IDevicePin* before = pin->Clone(pin->GetDevice());
    // The window has to be given another object than the row's pin; otherwise a refused edit could
    // not be undone by throwing the copy away.
    const auto rename = [pin](IInputPin* edited) {
        EXPECT_NE(edited, pin);
        edited->GetCalibration()->SetCustom(true);
        edited->GetCalibration()->SetName("Edited");
    };
    SelectOnly(*form, List::InputList, {row});
    {
        CalibrationEditor editor(false, rename);
        Button(*form, "ButtonCalChange")->click();
        EXPECT_EQ(CalibrationEditor::Opened(), 1);
    }
    // The edit did run on the clone, but the window answered false, so none of it may show on the
    // pin.
    EXPECT_TRUE(pin->IsEqual(before));
    {
        CalibrationEditor editor(true, rename);
        // With a known channel a double click leads to the calibration window, not to the channel
        // picker as it does for an unknown one.
        form->ListViewInputPinsDblClick(List::InputList);
        EXPECT_EQ(CalibrationEditor::Opened(), 1);
    }
    EXPECT_FALSE(pin->IsEqual(before));
    EXPECT_EQ(pin->GetCalibration()->GetName(), "Edited");
    // The calibration was edited on a clone. Once it is kept, it has to point back to the row's
    // pin, because the clone is not the pin that stays.
    EXPECT_EQ(pin->GetCalibration()->GetInputPin(), pin);
    before->Destroy();
    form->reject();
}

TEST_F(PinListsTest, SpeedLevelsNeedAChannelAndACalibration)
{
    auto form = Open();
    SelectDevice(*form, QStringLiteral("(GEX)"));
    QTreeWidgetItem* row = Row(*form, List::InputList, "SPD1", "(GEX)");
    IInputPin* pin = InputOf(row);
    SelectOnly(*form, List::InputList, {row});
    {
        // Without a speed calibration nothing happens.
        kvrtest::ScriptedPrompts prompts;
        form->SpeedLevels(List::InputList);
        EXPECT_TRUE(prompts.Asked().empty());
    }
    Calibrate(pin, conntest::kUnitlessChannel);
    ASSERT_NE(InterfaceOf<ISpeedCalibration>(pin->GetCalibration()), nullptr);
    // Makes the program treat any pin as uncalibrated while the speed calibration stays in place,
    // which a pin set up in the normal way would not show.
    SetPinCalibratedCheck([](const IInputPin*) { return false; });
    // Refills the list after the pin was changed behind the form's back, so that the row and the
    // buttons are worked out anew.
    form->PinFilterCombo(List::InputList)->activated(0);
    row = Row(*form, List::InputList, "SPD1", "(GEX)");
    SelectOnly(*form, List::InputList, {row});
    EXPECT_FALSE(Button(*form, "ButtonCalSpdLevels")->isEnabled());
    const QString message = QStringLiteral("You must configure a channel and calibration for this pin before "
                                           "configuring Hall/Magnetic settings for the sensor.");
    // Two causes lead to the same message. In the first round the channel is known but the check
    // reports no calibration; in the second the real check is back and the channel is unknown.
    for (const bool missingChannel : {false, true}) {
        if (missingChannel) {
            SetPinCalibratedCheck(&CheckPinCalibrated);
            // A channel the dictionary does not list, with the speed calibration kept.
            IInputPin* working = InputOf(row);
            // Cloned before the channel changes and set again afterwards, so the pin still has its
            // speed calibration whatever the change of channel does to the old one.
            ICalibration* kept = working->GetCalibration()->Clone(working);
            working->SetChannelId(4321);
            working->SetCalibration(kept);
        }
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        // The button is disabled in this state, so the handler is called directly to reach its own
        // check.
        form->SpeedLevels(List::InputList);
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, message);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Speed Sensor Calibration"));
    }
    // The check is shared by the whole program, so the real one is put back for the tests that
    // follow.
    SetPinCalibratedCheck(&CheckPinCalibrated);
    form->reject();
}

TEST_F(PinListsTest, PinSettingsOkUpdatesTheRow)
{
    Fixture.LoggerPin(0)->SetChannelId(conntest::kUnitlessChannel);
    auto form = Open();
    QTreeWidgetItem* row = Row(*form, List::InputList, "P0");
    SelectOnly(*form, List::InputList, {row});
    DialogTurns turns;
    turns.ThenA<TFormKVRPinSettings>([](TFormKVRPinSettings& settings) {
        settings.EditChanDefault->setText(QStringLiteral("42"));
        settings.ButtonOKClick();
        // Hands back what the form itself decided. Had OK refused the text, the turn would not
        // report an accepted dialog and the row would stay unchanged.
        return settings.result();
    });
    Button(*form, "ButtonSettings")->click();
    EXPECT_EQ(InputOf(row)->GetChannelDefault(), 42);
    EXPECT_TRUE(row->text(5).startsWith(QStringLiteral("42")));
    form->reject();
}

TEST_F(PinListsTest, OneFileLoadsIntoSeveralPinsAndItsProblemsShowOnce)
{
    auto* gexPins = InterfaceOf<IPinsManager>(Fixture.Gex);
    // These indices are the pins shown as AV D1, AV D2 and AV D3. They get a pressure channel to
    // match the table's output units.
    for (std::uint16_t index : {8, 9, 10})
        gexPins->GetInputPinByIndex(index)->SetChannelId(conntest::kPressureChannel);
    // A table made at an input range these pins do not offer.
    CKvrCalTable table;
    table.MeasurementMethod = 2;
    table.InputUnits = DisplayUnits(dtVoltage, 0, 0, -1);
    table.OutputUnits = DisplayUnits(dtPressure, 0, 0, -1);
    table.Points = {{0.0, 100.0}, {0.5, 400.0}};
    table.HasGain = true;
    table.Gain = 3.0;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("Sensor.C2P")).toStdString();
    {
        // The inner block closes the stream, so the whole table is on disk before the form reads
        // it.
        std::ofstream file(path, std::ios::binary);
        table.Write(file);
    }
    auto form = Open();
    SelectDevice(*form, QStringLiteral("(GEX)"));
    const std::vector<QTreeWidgetItem*> rows {Row(*form, List::InputList, "AV D1", "(GEX)"),
                                              Row(*form, List::InputList, "AV D2", "(GEX)"),
                                              Row(*form, List::InputList, "AV D3", "(GEX)")};
    for (QTreeWidgetItem* row : rows)
        EXPECT_EQ(row->text(4), QStringLiteral("Not Calibrated"));
    SelectOnly(*form, List::InputList, rows);
    ASSERT_TRUE(Button(*form, "ButtonLoadCal")->isEnabled());
    DialogTurns turns;
    turns.ThenA<TFormFileManager>([path](TFormFileManager& files) {
        // Stands in for choosing a file: the path is put where the file window leaves its result,
        // and the window counts as accepted.
        files.FileName = path;
        return int(QDialog::Accepted);
    });
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Button(*form, "ButtonLoadCal")->click();
    // Three pins are affected, but there is a single message with one line for each, so the user
    // is not stopped three times.
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("Some pins may be incompatible with the input range settings in the calibration file:\n\n"
                             "AV D1 - This calibration was designed with an input range not supported by this pin.\n"
                             "AV D2 - This calibration was designed with an input range not supported by this pin.\n"
                             "AV D3 - This calibration was designed with an input range not supported by this pin.\n"
                             "\nYou should check the loaded calibration."));
    for (QTreeWidgetItem* row : rows) {
        // The message is a warning and not a refusal: the three pins are calibrated in spite of
        // the input range they do not support.
        EXPECT_TRUE(IsPinCalibrated(InputOf(row)));
        EXPECT_EQ(row->text(4), QString::fromStdString(InputOf(row)->GetCalibration()->GetName()));
        // The test gives the table no name, and the one that arrives is the file's name without
        // its extension: "Sensor.C2P" becomes "Sensor".
        EXPECT_EQ(row->text(4), QStringLiteral("Sensor"));
    }
    form->reject();
}

TEST_F(PinListsTest, TheOutputTab)
{
    auto* pins = InterfaceOf<IPinsManager>(Fixture.J444);
    std::vector<IOutputPin*> outputs;
    pins->GetOutputPins(outputs);
    // Only the second output gets a mode, so the first can serve as the bare one. The mode has to
    // come from new, since it deletes itself.
    outputs[1]->SetAuxiliaryMode(new CFixtureMode);
    outputs[1]->SetEnabled(true);
    auto form = Open();
    form->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    QTreeWidget* view = View(*form, List::OutputList);
    QTreeWidgetItem* plain = view->topLevelItem(0);
    QTreeWidgetItem* moded = view->topLevelItem(1);
    EXPECT_EQ(moded->text(0), QStringLiteral("(J444)"));
    EXPECT_EQ(moded->text(1), QString::fromStdString(outputs[1]->GetName()));
    EXPECT_EQ(moded->text(2), QString::fromStdString(outputs[1]->GetPinName()));
    EXPECT_EQ(moded->text(3), QStringLiteral("Yes"));
    EXPECT_EQ(moded->text(4), QStringLiteral("Flasher"));
    EXPECT_EQ(moded->text(5), QStringLiteral("Flash 1"));
    EXPECT_EQ(plain->text(3), QStringLiteral("No"));
    EXPECT_EQ(plain->data(0, TFormKVRConnections::kImageRole).toInt(), -1);
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("connections_output_pins.png")));

    SelectOnly(*form, List::OutputList, {plain});
    // A bare output has nothing to clear, but a mode can still be chosen for it.
    EXPECT_FALSE(Button(*form, "BttnClearMode")->isEnabled());
    EXPECT_TRUE(Button(*form, "BttnChangeMode")->isEnabled());
    SelectOnly(*form, List::OutputList, {plain, moded});
    // One output with settings among the selected rows is enough for Clear, while Change needs a
    // single row.
    EXPECT_TRUE(Button(*form, "BttnClearMode")->isEnabled());
    EXPECT_FALSE(Button(*form, "BttnChangeMode")->isEnabled());

    // The output settings window edits a clone.
    IOutputPin* pin = InterfaceOf<IOutputPin>(PinOf(moded));
    IDevicePin* before = pin->Clone(pin->GetDevice());
    // The window makes the same change in both rounds. With false the pin must still equal its
    // snapshot, with true it must differ, so the answer alone decides.
    for (const bool ok : {false, true}) {
        SelectOnly(*form, List::OutputList, {moded});
        IOutputPin* edited = nullptr;
        const AuxOutputSettingsWindow previous =
            SetAuxOutputSettingsWindow([&edited, ok](IOutputPin* clone, QWidget*, CDeviceConfig* config) {
                EXPECT_NE(config, nullptr);
                edited = clone;
                clone->GetAuxiliaryMode()->SetMode(2);
                return ok;
            });
        Button(*form, "BttnChangeMode")->click();
        // Put back after the click in each round, because the replacement refers to a local
        // variable of this loop.
        SetAuxOutputSettingsWindow(previous);
        // Only the address is compared. The clone itself is not read after the window has closed.
        EXPECT_NE(edited, pin);
        EXPECT_EQ(pin->IsEqual(before), !ok);
    }
    EXPECT_EQ(moded->text(5), QStringLiteral("Flash 2"));
    before->Destroy();

    SelectOnly(*form, List::OutputList, {plain, moded});
    for (const int answer : {IDNO, IDYES}) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(answer);
        Button(*form, "BttnClearMode")->click();
        EXPECT_EQ(prompts.Last().Text,
                  QStringLiteral("Are you sure you wish to remove all settings for these output pins ?"));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Connections"));
        // MB_DEFBUTTON2 makes No the default button, so pressing Enter without reading does not
        // remove the settings.
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        EXPECT_EQ(pin->GetAuxiliaryMode() == nullptr, answer == IDYES);
    }
    // The output was enabled before, so clearing switches it off as well as taking its mode away.
    EXPECT_EQ(moded->text(3), QStringLiteral("No"));
    EXPECT_EQ(moded->text(4), QString());
    EXPECT_FALSE(Button(*form, "BttnClearMode")->isEnabled());
    form->reject();
}

TEST_F(PinListsTest, TheInternalTab)
{
    auto form = Open();
    // The internal pins are on the third page; its list is read after that page has been brought
    // to the front.
    form->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
    QTreeWidget* view = View(*form, List::InternalList);
    // The logger's internal pin and the GEX's five named ones.
    EXPECT_EQ(Column(view, 1),
              (QStringList {"INT BAT", "INT 6V", "INT 5V", "INT 3V3", "INT TEMP", "INT BAT"}));
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("connections_internal_pins.png")));
    form->reject();
}

} // namespace
