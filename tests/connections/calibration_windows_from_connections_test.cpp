/*
 * Checks that the connections window opens the matching calibration editor for six kinds of pin,
 * and that an edit reaches the pin on OK but not on Cancel. The fixture installs the editor
 * windows and adds four channels to the document. The test then gives a pin a channel and a
 * default calibration, opens the window and clicks its change button, while a scripted turn
 * answers the editor. Clones of the listed pins from before and after the click are compared, so a
 * stray change to another pin shows up too.
 */
#include "connections/form_connections.h"

#include "app/channels/kvr_channel_services.h"
#include "calibration/calibration_factory.h"
#include "calibration/calibration_windows.h"
#include "calibration/editors/calibration_editor_windows.h"
#include "calibration/editors/form_kvr_calib_angle_percent.h"
#include "calibration/editors/form_kvr_calib_bool_analog.h"
#include "calibration/editors/form_kvr_calib_linear_acc.h"
#include "calibration/editors/form_kvr_calib_rotation.h"
#include "calibration/editors/form_kvr_calib_switch.h"
#include "calibration/editors/form_kvr_calib_wheel.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/connections/dialog_turns.h"
#include "tests/connections/pin_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using conntest::DialogTurns;
using conntest::PinFixture;
using List = TFormKVRConnections::PinList;

constexpr std::int16_t kAngleChannel = 110;
constexpr std::int16_t kAccelerationChannel = 111;
constexpr std::int16_t kRotationChannel = 112;
constexpr std::int16_t kWheelChannel = 113;

// One kind of pin: where it sits in the fixture, its channel, and the
// window's turn that gives it something to store on OK.
struct Kind {
    const char* Pin;
    std::size_t Position;
    std::int16_t Channel;
    std::function<int(QDialog&, bool ok)> Turn;
};

// Builds the turn for one window class. If another window opens, the cast gives null, which is
// reported and answered as Rejected. With ok false the window is rejected before the edit runs, so
// the edit belongs to the OK pass alone.
template <class Window>
std::function<int(QDialog&, bool)> TurnOf(std::function<void(Window&)> edit = {})
{
    return [edit](QDialog& dialog, bool ok) {
        auto* window = dynamic_cast<Window*>(&dialog);
        EXPECT_NE(window, nullptr) << "another window: " << dialog.objectName().toStdString();
        if (window == nullptr)
            return int(QDialog::Rejected);
        window->show();
        if (!ok) {
            window->reject();
            return int(QDialog::Rejected);
        }
        // Kinds without an edit rely on OK alone to store something: the test still expects their
        // pin to differ afterwards.
        if (edit)
            edit(*window);
        window->ButtonOkClick();
        EXPECT_EQ(window->result(), QDialog::Accepted) << dialog.objectName().toStdString();
        return window->result();
    };
}

void Type(QDialog& window, const char* field, const char* text)
{
    auto* edit = window.findChild<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr) << field;
    edit->setText(text);
}

class CalibrationWindowsFromConnections : public ::testing::Test {
protected:
    // The setter hands back the launcher it replaces. It is kept in m_previous so the destructor
    // can put it back for tests that run later in the same process.
    CalibrationWindowsFromConnections() : m_previous(SetCalibrationWindowLauncher(nullptr))
    {
        // Settings stored under this key by an earlier run are dropped before a window opens, so
        // they cannot influence the test.
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.DeleteKey(QStringLiteral("Connections Form"));
        InstallCalibrationEditorWindows();
        ChannelList& list = *Fixture.Document.GetChannelListFiler()->GetChannelList();
        list.AddChannel(conntest::TypedChannel(kAngleChannel, dtAnglePercentage, "Throttle"));
        list.AddChannel(conntest::TypedChannel(kAccelerationChannel, dtAcceleration, "Lateral G"));
        list.AddChannel(conntest::TypedChannel(kRotationChannel, dtRotationalSpeed, "Engine Speed"));
        CHANNEL_LIST_ENTRY wheel = conntest::TypedChannel(kWheelChannel, dtSpeed, "Wheel Speed");
        wheel.Spare1 = 1;
        list.AddChannel(wheel);
    }
    ~CalibrationWindowsFromConnections() override { SetCalibrationWindowLauncher(m_previous); }

    // Copies of the pins the window's input list shows, in row order.
    static std::vector<IDevicePin*> ListedPins(TFormKVRConnections& form)
    {
        // The clones belong to the caller, who must Destroy them. Clones are needed because a
        // plain pointer kept from before the click could show the pin as it is after the click,
        // and the comparison would prove nothing.
        std::vector<IDevicePin*> copies;
        QTreeWidget* view = form.PinListView(List::InputList);
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            auto* pin = reinterpret_cast<IDevicePin*>(
                view->topLevelItem(i)->data(0, TFormKVRConnections::kPinRole).value<quintptr>());
            copies.push_back(pin->Clone(pin->GetDevice()));
        }
        return copies;
    }
    // Matches on both the device column and the pin column, since the pin name alone need not be
    // unique. A miss is reported as a failure and returns null, so callers check the result.
    QTreeWidgetItem* Row(TFormKVRConnections& form, const QString& pin)
    {
        QTreeWidget* view = form.PinListView(List::InputList);
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = view->topLevelItem(i);
            if (row->text(0) == QStringLiteral("(KVR)") && row->text(1) == pin)
                return row;
        }
        ADD_FAILURE() << "no row " << pin.toStdString();
        return nullptr;
    }

    KvrChannelWindowsScope Services;
    PinFixture Fixture;
    CalibrationWindowLauncher m_previous;
};

TEST_F(CalibrationWindowsFromConnections, ChangeCalOpensEachKindsWindowOnACloneOfThePin)
{
    const std::vector<Kind> kinds {
        {"P0", 0, kAngleChannel, TurnOf<TFormKVRCalibAnglePercent>()},
        {"P8", 3, conntest::kOffOnChannel, TurnOf<TFormKVRCalibBoolAnalog>()},
        {"P0", 0, kAccelerationChannel, TurnOf<TFormKVRCalibLinearAcc>()},
        {"P4", 2, conntest::kOffOnChannel,
         TurnOf<TFormKVRCalibSwitch>([](TFormKVRCalibSwitch& window) {
             const QList<QRadioButton*> items = window.findChildren<QRadioButton*>();
             ASSERT_EQ(items.size(), 2);
             items[1]->setChecked(true);
         })},
        {"P12", 4, kRotationChannel,
         TurnOf<TFormKVRCalibRotation>([](TFormKVRCalibRotation& window) { Type(window, "EditPulsesPerRev", "4"); })},
        {"P26", 5, kWheelChannel, TurnOf<TFormKVRCalibWheel>([](TFormKVRCalibWheel& window) {
             Type(window, "EditPulsesPerRev", "4");
             Type(window, "EditCircumference", "1950");
         })},
    };
    for (const Kind& kind : kinds) {
        IInputPin* pin = Fixture.LoggerPin(kind.Position);
        // The channel must be set before the default calibration is made: P0 occurs twice, and its
        // channel is what decides whether the angle or the acceleration window opens.
        pin->SetChannelId(kind.Channel);
        ASSERT_TRUE(CCalibrationFactory::Instance()->CreateDefaultForPin(pin)) << kind.Pin;
        auto form = std::make_unique<TFormKVRConnections>(nullptr, &Fixture.Document);
        form->show();
        QTreeWidgetItem* row = Row(*form, kind.Pin);
        ASSERT_NE(row, nullptr);
        form->PinListView(List::InputList)->clearSelection();
        row->setSelected(true);
        auto* change = form->findChild<QPushButton*>(QStringLiteral("ButtonCalChange"));
        ASSERT_NE(change, nullptr);
        const int edited = form->PinListView(List::InputList)->indexOfTopLevelItem(row);
        std::vector<IDevicePin*> before = ListedPins(*form);
        // Cancel comes first because both passes compare with the same snapshot. After an OK the
        // edited pin no longer matches it, so a Cancel pass that followed would fail.
        for (const bool ok : {false, true}) {
            DialogTurns turns;
            // The turn is queued before the click, since the editor opens and closes inside
            // click().
            turns.Then([&kind, ok](QDialog& window) { return kind.Turn(window, ok); });
            change->click();
            EXPECT_EQ(turns.Opened, 1) << kind.Pin;
            std::vector<IDevicePin*> after = ListedPins(*form);
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < before.size(); ++i) {
                // With the edited row at 3, the OK pass expects pin 3 to differ and the others to
                // be equal. The Cancel pass expects equality throughout.
                const bool changed = ok && static_cast<int>(i) == edited;
                EXPECT_EQ(after[i]->IsEqual(before[i]), !changed)
                    << kind.Pin << (ok ? " OK" : " Cancel") << ", pin " << i;
            }
            for (IDevicePin* copy : after)
                copy->Destroy();
        }
        for (IDevicePin* copy : before)
            copy->Destroy();
        form->reject();
    }
}

} // namespace
