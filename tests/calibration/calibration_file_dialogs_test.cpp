/*
 * Runs the loading, applying and saving of calibration files with the windows replaced by scripted
 * answers: DialogTurns takes the modal dialogs in order, ScriptedPrompts the message boxes and
 * FakePullupWindow the pull-up entry. Most tests write a real file into a temporary folder, choose
 * it through the file dialog, and then check the return value, the exact messages and the state of
 * the pins. Where a pin must come out unchanged it is compared with a clone taken beforehand.
 * Turns and answers are queued before the call under test, and a turn left over at the end fails
 * the test.
 */
#include "calibration_test_support.h"

#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "calibration/cal_table_file.h"
#include "calibration/calibration_model.h"
#include "calibration/editors/cal_ref_chan_select.h"
#include "calibration/editors/calibration_file_dialogs.h"
#include "calibration/editors/calibration_files.h"
#include "calibration/editors/pullup_resistance_seam.h"
#include "calibration/table_style_calibration.h"
#include "foundation/missing_wiring.h"
#include "channels/units/display_units.h"
#include "device/calibration_interfaces.h"
#include "device/interface_id.h"
#include "app/channels/channel_select_dialog.h"
#include "device/concrete_devices.h"
#include "device/pins_manager.h"
#include "tests/app/channels/channel_windows_support.h"
#include "tests/support/scripted_prompts.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

using namespace caltest;

namespace {

// Answers each modal window of a load or save in its place.
class DialogTurns : public IDialogSeam {
public:
    using Turn = std::function<int(QDialog&)>;
    // Takes over the seam on construction. Blocks that need their own script open a scope, so that
    // one set of turns is checked and removed before the next is installed.
    DialogTurns() : m_previous(SetDialogSeam(this)) {}
    ~DialogTurns() override
    {
        SetDialogSeam(m_previous);
        // A turn still queued means that an expected window never opened, which no other check
        // might notice.
        EXPECT_TRUE(m_turns.empty()) << m_turns.size() << " window(s) never opened";
    }
    // Returns the object itself so that turns can be chained in the order in which the windows
    // open.
    DialogTurns& Then(Turn turn)
    {
        m_turns.push_back(std::move(turn));
        return *this;
    }
    // The file dialog, answered with that path.
    DialogTurns& ChooseFile(const std::string& path, QString* title = nullptr)
    {
        // The path is copied into the turn, so a temporary string may be passed. The title is
        // written through the pointer when the window opens, so that string must still exist then.
        return Then([path, title](QDialog& dialog) {
            auto* files = dynamic_cast<TFormFileManager*>(&dialog);
            EXPECT_NE(files, nullptr) << "a file dialog";
            if (!files)
                return int(QDialog::Rejected);
            if (title)
                *title = files->windowTitle();
            // The name is set directly on the form and the dialog reported as accepted, so the
            // form's own buttons and file list play no part.
            files->FileName = path;
            return int(QDialog::Accepted);
        });
    }
    int Exec(QDialog& dialog) override
    {
        // An unplanned window fails the test and is answered as cancelled, so the run goes on
        // instead of waiting in a modal loop.
        if (m_turns.empty()) {
            ADD_FAILURE() << "unexpected window " << dialog.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        // The turn is taken off the list before it runs, because it may itself open a window. That
        // call comes back into Exec and must find the next turn at the front, as happens with the
        // compensation window and its channel picker.
        Turn turn = std::move(m_turns.front());
        m_turns.erase(m_turns.begin());
        return turn(dialog);
    }

private:
    IDialogSeam* m_previous;
    std::vector<Turn> m_turns;
};

// Records the pull-up window's arguments and answers from the test.
class FakePullupWindow {
public:
    // The installed function writes into this object, so it must stay alive and in place until the
    // destructor puts the earlier window back.
    FakePullupWindow()
        : m_previous(SetPullupResistanceWindow(
              [this](QWidget*, double minimum, double& value, double maximum, const DisplayUnits& units) {
                  ++Opened;
                  Minimum = minimum;
                  Initial = value;
                  Maximum = maximum;
                  DataType = units.GetDataType();
                  // An empty Answer plays the part of Cancel: false is returned and the caller's
                  // value is left as it was.
                  if (!Answer)
                      return false;
                  value = *Answer;
                  return true;
              }))
    {
    }
    ~FakePullupWindow() { SetPullupResistanceWindow(std::move(m_previous)); }

    std::optional<double> Answer;
    int Opened = 0;
    double Minimum = 0;
    double Initial = 0;
    double Maximum = 0;
    std::int32_t DataType = -1;

private:
    PullupResistanceWindow m_previous;
};

struct DestroyPin {
    void operator()(IDevicePin* pin) const { pin->Destroy(); }
};
using PinCopy = std::unique_ptr<IDevicePin, DestroyPin>;

// The start of the load error message; the tests append the line or lines expected below it.
const char* kErrorsHeading = "The following errors occured while loading the calibration file:\n\n";

class CalibrationFileDialogsTest : public ::testing::Test {
protected:
    // Installed before each test because a pin without a calibration is given its default one
    // while a file is applied.
    void SetUp() override { InstallCalibrationModel(); }

    // A named pin of the input type and method on a channel, with a two-row table.
    CCalPin& MakePin(const char* name, int inputType, std::int16_t method, std::int16_t dataType,
                     std::int16_t exponent, bool withTable = true)
    {
        // The pins are held by pointer, so the returned reference stays valid when a later call
        // makes the vector grow.
        auto& pin = *pins.emplace_back(std::make_unique<CCalPin>(inputType));
        pin.Name = name;
        pin.Method = method;
        pin.WithChannel(dataType, 0, exponent);
        if (withTable) {
            // The starting table, 100 to 0 and 3000 to 100, gives the pin something of its own to
            // lose, so a load that wrongly leaves changes behind shows up against the clone.
            auto* table = new CBasicCalTableStyleCalibration(&pin);
            table->SetRowCount(2);
            table->SetDeviceValue(0, 100);
            table->SetChannelValue(0, 0);
            table->SetDeviceValue(1, 3000);
            table->SetChannelValue(1, 100);
            pin.SetCalibration(table);
        }
        return pin;
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Writes the file with CKvrCalTable's own writer. A point is the input value followed by the
    // output value, and inputType gives the data type of the input side.
    std::string WriteTable(const std::string& name, std::int32_t method, std::int32_t outputType,
                           std::vector<CalPoint> points, std::int16_t inputType = 16)
    {
        CKvrCalTable table;
        table.MeasurementMethod = method;
        table.InputUnits = DisplayUnits(inputType, 0, 0, -1);
        table.OutputUnits = DisplayUnits(outputType, 0, 0, -1);
        table.Points = std::move(points);
        std::ostringstream out(std::ios::binary);
        table.Write(out);
        return WriteFile(name, out.str());
    }

    // For pins that carry a calibration with the table interface; the result is used without a
    // check for null.
    static ICalTableStyleCalibration& Rows(CCalPin& pin)
    {
        return *InterfaceOf<ICalTableStyleCalibration>(pin.GetCalibration());
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<CCalPin>> pins;
};

TEST_F(CalibrationFileDialogsTest, VersionOneMethodCodes)
{
    struct Case {
        std::int16_t code;
        bool loaded;
    };
    // Codes 80 and 90 both load and leave the pin at method 5, while 60 is refused and the pin
    // stays at 10.
    for (const Case c : {Case{80, true}, Case{90, true}, Case{60, false}}) {
        // A period input measured as a count, on a unitless channel.
        CCalPin& pin = MakePin("Wheel", 13, 10, 22, 0);
        // The file name matters: a successful load names the calibration "old", the name without
        // folder and extension.
        const std::string path =
            WriteFile("old.C2U", VersionOneFile(c.code, {2, -4}, {22, 0}, {{10, 0}, {100, 50}}));
        DialogTurns turns;
        turns.ChooseFile(path);
        kvrtest::ScriptedPrompts prompts;
        if (!c.loaded)
            prompts.Then(IDOK);
        EXPECT_EQ(LoadCalibrationFile(&pin, nullptr), c.loaded) << c.code;
        if (c.loaded) {
            EXPECT_EQ(pin.Method, 5) << c.code;
            // The second point of the file is 100 to 50, in place of the starting table's 3000 to
            // 100.
            EXPECT_EQ(Rows(pin).GetChannelValue(1), 50) << c.code;
            EXPECT_EQ(pin.GetCalibration()->GetName(), "old");
            EXPECT_TRUE(prompts.Asked().empty());
        } else {
            EXPECT_EQ(pin.Method, 10);
            EXPECT_EQ(prompts.Last().Text,
                      QString(kErrorsHeading) + "Wheel - An error occured while loading the file\n");
            EXPECT_EQ(prompts.Last().Caption, "Load Calibration File");
            EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
        }
    }
}

TEST_F(CalibrationFileDialogsTest, APinThatCannotTakeTheFileIsListed)
{
    struct Case {
        const char* name;
        int inputType;
        std::int16_t dataType;
        const char* line;
    };
    // A switch input cannot measure volts; a temperature channel takes no pressures.
    for (const Case c :
         {Case{"Gear", 4, 1, " - The selected file is for a measurement method which cannot be used with this input\n"},
          Case{"Water", 0, 0, " - The selected file is for a data type which cannot be used with this channel\n"}}) {
        CCalPin& pin = MakePin(c.name, c.inputType, 3, c.dataType, 0);
        // Taken before the load so that the comparison at the end covers the whole pin, its method
        // and table included.
        const PinCopy before(pin.Clone(nullptr));
        const std::string path = WriteTable("Oil Pressure.C2P", 2, 1, {{0.5, 0.0}, {4.5, 10.0}});
        DialogTurns turns;
        turns.ChooseFile(path);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(LoadCalibrationFile(&pin, nullptr));
        EXPECT_EQ(prompts.Last().Text, QString(kErrorsHeading) + c.name + c.line);
        EXPECT_TRUE(pin.IsEqual(before.get()));
    }
    // The same table loads on a pin with a fitting input and channel, so the refusals above come
    // from the pins and not from the file.
    CCalPin& oil = MakePin("Oil", 0, 2, 1, 0);
    DialogTurns turns;
    turns.ChooseFile(WriteTable("Oil Pressure.C2P", 2, 1, {{0.5, 0.0}, {4.5, 10.0}}));
    EXPECT_TRUE(LoadCalibrationFile(&oil, nullptr));
    EXPECT_EQ(oil.GetCalibration()->GetName(), "Oil Pressure");
    // The channel has exponent 0, so the file's 10.0 is stored as 10.
    EXPECT_EQ(Rows(oil).GetChannelValue(1), 10);
    EXPECT_TRUE(oil.GetCalibration()->IsCustom());
}

TEST_F(CalibrationFileDialogsTest, AdjustmentsAreReportedOncePerKindNamingThePins)
{
    // Fine's channel has hundredths: 400 does not fit. Range's pin has
    // ranges 1, 2, 4 ... and the table was made at 3.
    CCalPin& fine = MakePin("Fine", 8, 2, 1, -2);
    CCalPin& coarse = MakePin("Coarse", 8, 2, 1, 0);
    CKvrCalTable table;
    table.MeasurementMethod = 2;
    table.InputUnits = DisplayUnits(16, 0, 0, -1);
    table.OutputUnits = DisplayUnits(1, 0, 0, -1);
    // On Fine, with exponent -2, 100 becomes 10000 and fits, but 400 becomes 40000 and is cut to
    // 32767. Coarse, with exponent 0, stores 400 as it is.
    table.Points = {{0.0, 100.0}, {0.5, 400.0}};
    table.HasGain = true;
    table.Gain = 3.0;
    std::ostringstream out(std::ios::binary);
    table.Write(out);
    const std::string path = WriteFile("t.C2P", out.str());
    DialogTurns turns;
    turns.ChooseFile(path);
    kvrtest::ScriptedPrompts prompts;
    // Two answers for two kinds of notice, although two pins are loaded. The first names only
    // Fine, the second both pins.
    prompts.Then(IDOK).Then(IDOK);
    // Both notices are warnings: the values are loaded and the call still returns true.
    EXPECT_TRUE(ApplyCalibrationFile({&fine, &coarse}, nullptr));
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Asked()[0].Text,
              "The selected calibration was designed for a channel with lower resolution than the selected "
              "channel on the following pins:\n\nFine\n\nSome calibrated values have been truncated.\n\n"
              "You should check the loaded calibration, or choose another calibration which is suitable for "
              "this channel resolution.");
    EXPECT_EQ(prompts.Asked()[1].Text,
              "Some pins may be incompatible with the input range settings in the calibration file:\n\n"
              "Fine - This calibration was designed with an input range not supported by this pin.\n"
              "Coarse - This calibration was designed with an input range not supported by this pin.\n"
              "\nYou should check the loaded calibration.");
    for (const PromptRequest& asked : prompts.Asked()) {
        EXPECT_EQ(asked.Caption, "Load Calibration File");
        EXPECT_EQ(asked.Flags, MB_OK | MB_ICONINFORMATION);
    }
    EXPECT_EQ(Rows(fine).GetChannelValue(1), 32767);
    EXPECT_EQ(Rows(coarse).GetChannelValue(1), 400);
}

TEST_F(CalibrationFileDialogsTest, APinWhoseApplyFailsIsPutBackAsItWas)
{
    // Without a calibration the pin takes its default one before the row
    // count is checked.
    CCalPin& pin = MakePin("Boost", 0, 2, 1, 0, false);
    // Differs from the file's method 2, so a method changed by the failing load would be noticed.
    pin.Method = 1;
    const PinCopy before(pin.Clone(nullptr));
    std::vector<CalPoint> points;
    // Twenty-two points, with inputs from 0 to 4.2, are more rows than a calibration table takes.
    for (int i = 0; i < 22; ++i)
        points.emplace_back(i * 0.2, i);
    const std::string path = WriteTable("long.C2P", 2, 1, points);

    CKvrCalTable table;
    std::ifstream stream(path, std::ios::binary);
    ReadCalTableFile(stream, table);
    bool clipped = false;
    bool truncated = false;
    std::string warnings;
    // The table is first applied to a copy, without the loading function around it. This shows
    // that the failure comes after the pin has been touched; otherwise finding the real pin
    // unchanged later would prove nothing about it being put back.
    std::unique_ptr<CCalPin> scratch(dynamic_cast<CCalPin*>(pin.Clone(nullptr)));
    try {
        table.ApplyToPin(scratch.get(), clipped, truncated, warnings);
        ADD_FAILURE() << "22 rows taken";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Calibration table contains too many rows.");
    }
    EXPECT_FALSE(scratch->IsEqual(before.get())) << "the failing apply changes the pin";

    DialogTurns turns;
    turns.ChooseFile(path);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // Now the same file goes through the full load, which has to report the error and undo what
    // the copy showed.
    EXPECT_FALSE(LoadCalibrationFile(&pin, nullptr));
    EXPECT_EQ(prompts.Last().Text, QString(kErrorsHeading) + "Boost - An error occured while loading the file\n");
    EXPECT_TRUE(pin.IsEqual(before.get()));
    // The default calibration taken on during the failed apply is gone again.
    EXPECT_EQ(pin.GetCalibration(), nullptr);
}

TEST_F(CalibrationFileDialogsTest, VariableResistanceAsksForThePullup)
{
    struct Case {
        int answer;
        std::optional<double> entered;
        double pullup;
    };
    // The user says no, says yes but cancels the entry, or says yes and enters 2200. In the first
    // two the pin keeps its 1000.
    for (const Case c : {Case{IDNO, std::nullopt, 1000}, Case{IDYES, std::nullopt, 1000},
                         Case{IDYES, 2200.0, 2200}}) {
        CCalPin& pin = MakePin("Oil Temp", 0, 2, 0, -1);
        const std::string path = WriteTable("ntc.C2T", 6, 0, {{100.0, 120.0}, {5000.0, 20.0}}, 18);
        DialogTurns turns;
        turns.ChooseFile(path);
        FakePullupWindow window;
        // In the case with IDYES and no value, this makes the fake window cancel.
        window.Answer = c.entered;
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(c.answer);
        EXPECT_TRUE(LoadCalibrationFile(&pin, nullptr));
        EXPECT_EQ(prompts.Last().Text, "The selected calibration requires an external pullup resistor.\n"
                                       "The current setting is 1000 ohms. If this is not correct you will "
                                       "need to enter a new value.\n\nDo you want to enter a new value now ?");
        EXPECT_EQ(prompts.Last().Caption, "Pullup Value");
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION);
        // The entry window opens after a yes and stays closed after a no.
        EXPECT_EQ(window.Opened, c.answer == IDYES ? 1 : 0);
        if (window.Opened) {
            EXPECT_EQ(window.Minimum, 100);
            EXPECT_EQ(window.Initial, 1000);
            EXPECT_EQ(window.Maximum, 1000000);
            EXPECT_EQ(window.DataType, 18) << "ohms";
        }
        EXPECT_EQ(pin.PullUp, c.pullup);
        // The table is loaded in all three cases: declining or cancelling the pull-up entry does
        // not undo the load.
        EXPECT_EQ(pin.Method, 6);
    }
}

TEST_F(CalibrationFileDialogsTest, ANewPullupKeepsTheTableInOhms)
{
    CCalPin& a = MakePin("A", 0, 2, 0, -1);
    CCalPin& b = MakePin("B", 0, 2, 0, -1);
    // The pins start with different pull-ups, 1000 on the first and 2200 here, yet both must end
    // with the same table.
    b.PullUp = 2200;
    const std::string path = WriteTable("ntc.C2T", 6, 0, {{100.0, 120.0}, {5000.0, 20.0}}, 18);
    // What the pins hold when loaded at 2200 ohms from the start.
    CCalPin& reference = MakePin("R", 0, 2, 0, -1);
    reference.PullUp = 2200;
    {
        // A scope of its own, so that these turns and prompts are finished before the second load
        // installs others.
        DialogTurns turns;
        turns.ChooseFile(path);
        kvrtest::ScriptedPrompts prompts;
        // Answering no keeps the 2200 set above.
        prompts.Then(IDNO);
        ASSERT_TRUE(LoadCalibrationFile(&reference, nullptr));
    }
    DialogTurns turns;
    turns.ChooseFile(path);
    FakePullupWindow window;
    window.Answer = 2200.0;
    kvrtest::ScriptedPrompts prompts;
    // One question covers both pins, and its wording differs from that for a single pin.
    prompts.Then(IDYES);
    EXPECT_TRUE(ApplyCalibrationFile({&a, &b}, nullptr));
    EXPECT_EQ(prompts.Last().Text, "The selected calibration requires an external pullup resistor.\n"
                                   "You can choose to enter a new value for all selected pins,\n"
                                   "or leave the current setting unchanged.\n\nDo you want to enter a new value now ?");
    EXPECT_EQ(window.Initial, 1000) << "the first pin's";
    for (CCalPin* pin : {&a, &b}) {
        EXPECT_EQ(pin->PullUp, 2200);
        // The device values depend on the pull-up, so a new one means converting the file's ohms
        // again. Keeping the values worked out at 1000 would leave the first pin with a table that
        // no longer stands for those ohms. A difference of 1 is allowed for rounding.
        for (int row = 0; row < 2; ++row)
            EXPECT_NEAR(Rows(*pin).GetDeviceValue(row), Rows(reference).GetDeviceValue(row), 1) << pin->Name;
    }
    // Guards the comparison above, which would also hold if the tables were all zero.
    EXPECT_NE(Rows(reference).GetDeviceValue(0), 0);
}

TEST_F(CalibrationFileDialogsTest, ThermocoupleAsksForTheCompensationChannel)
{
    const std::string path = WriteTable("k.C2T", 8, 0, {{0.0, 0.0}, {0.04, 1000.0}});
    {
        // Cancel puts both pins back, method and table included.
        CCalPin& a = MakePin("EGT 1", 8, 2, 0, -1);
        CCalPin& b = MakePin("EGT 2", 8, 2, 0, -1);
        // The two pins are on different channels. The pin's id and that of its channel object are
        // changed together so that they still agree.
        b.ChannelId = 501;
        b.Channel->Id = 501;
        const PinCopy beforeA(a.Clone(nullptr));
        const PinCopy beforeB(b.Clone(nullptr));
        DialogTurns turns;
        // The windows come in this order: first the file dialog, then the compensation window.
        turns.ChooseFile(path).Then([](QDialog& dialog) {
            auto* form = qobject_cast<TFormKVRCalRefChanSelect*>(&dialog);
            EXPECT_NE(form, nullptr);
            // If another window turned up, form would be null; -1 then fails the check instead of
            // the pointer being used.
            EXPECT_EQ(form ? form->GetChannelId() : -1, 0) << "several pins start without a channel";
            return int(QDialog::Rejected);
        });
        kvrtest::ScriptedPrompts prompts;
        // True is returned although the user cancelled and neither pin changed, so the result
        // alone does not tell whether a table was loaded.
        EXPECT_TRUE(ApplyCalibrationFile({&a, &b}, nullptr));
        EXPECT_TRUE(prompts.Asked().empty());
        EXPECT_TRUE(a.IsEqual(beforeA.get()));
        EXPECT_TRUE(b.IsEqual(beforeB.get()));
    }
    {
        // OK takes the window's channel.
        CCalPin& pin = MakePin("EGT", 8, 2, 0, -1);
        pin.Compensation = 77;
        DialogTurns turns;
        turns.ChooseFile(path).Then([](QDialog& dialog) {
            auto* form = qobject_cast<TFormKVRCalRefChanSelect*>(&dialog);
            EXPECT_EQ(form ? form->GetChannelId() : -1, 77) << "one pin starts at its own";
            // Accepts without touching the channel, so the 77 the window started with must come
            // back to the pin.
            dialog.accept();
            return dialog.result();
        });
        EXPECT_TRUE(LoadCalibrationFile(&pin, nullptr));
        EXPECT_EQ(pin.Method, 8);
        EXPECT_EQ(pin.Compensation, 77);
        EXPECT_EQ(pin.GetCalibration()->GetName(), "k");
    }
    {
        // A temperature in whole degrees cannot take it: no window, the pin put back.
        CCalPin& pin = MakePin("EGT", 8, 2, 0, 0);
        const PinCopy before(pin.Clone(nullptr));
        DialogTurns turns;
        // Only the file dialog is queued, so a compensation window would fail the test as
        // unexpected.
        turns.ChooseFile(path);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        // This refusal also returns true, although an error is shown; the comparison with the
        // clone shows that nothing stayed loaded.
        EXPECT_TRUE(LoadCalibrationFile(&pin, nullptr));
        EXPECT_EQ(prompts.Last().Text,
                  QString(kErrorsHeading) + "Thermocouple calibrations can only be used with 1dp temperature channels.\n");
        EXPECT_TRUE(pin.IsEqual(before.get()));
    }
}

TEST_F(CalibrationFileDialogsTest, TheChosenCompensationChannelGoesToEveryPin)
{
    using namespace chanwin;
    // Two temperature channels, 50 and 51. Both are offered as outputs, so leaving 51 out of the
    // picker must come from the pins using it.
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(50, "Oil Temp", 1, 0, 0, -1));
    list.AddChannel(Entry(51, "Exhaust Temp", 1, 0, 0, -1));
    ChannelTestConfig config(list);
    FakeChannelWorld world;
    world.KvrConfigs.push_back(&config);
    world.OutputChannels = {50, 51};
    // Declared after the configuration it points to, so it is destroyed first.
    CConcreteQuarnDeviceImpl<CPinsManagerImpl<6, 1, 0>, qrn::CNullTypeChild2, 6> logger(&config, nullptr);
    CCalPin& a = MakePin("EGT 1", 8, 2, 0, -1);
    CCalPin& b = MakePin("EGT 2", 8, 2, 0, -1);
    // Puts this pin on channel 51 and keeps the pin's id and its channel object's id the same.
    a.ChannelId = a.Channel->Id = 51;
    a.Device = b.Device = &logger;
    DialogTurns turns;
    turns.ChooseFile(WriteTable("k.C2T", 8, 0, {{0.0, 0.0}, {0.04, 1000.0}}))
        .Then([](QDialog& dialog) {
            auto* form = qobject_cast<TFormKVRCalRefChanSelect*>(&dialog);
            if (!form) {
                ADD_FAILURE() << "the compensation window";
                return int(QDialog::Rejected);
            }
            // This click opens the channel picker, so the next turn runs to its end inside this
            // call. OK is pressed only after the picker has handed back its channel.
            form->ButtonSelectJunctionTempClick();
            form->ButtonOkClick();
            return form->result();
        })
        .Then([](QDialog& dialog) {
            auto* picker = qobject_cast<TFormChannelSelect*>(&dialog);
            if (!picker) {
                ADD_FAILURE() << "the channel picker";
                return int(QDialog::Rejected);
            }
            // The pins' own channel 51 is not offered.
            EXPECT_EQ(PickerNodes(*picker->ChannelSelect, true).size(), 1u);
            // Selects channel 50, the one left in the list; one choice must reach both pins.
            picker->SelectChannel(50, 1);
            return int(QDialog::Accepted);
        });
    EXPECT_TRUE(ApplyCalibrationFile({&a, &b}, nullptr));
    EXPECT_EQ(a.Compensation, 50);
    EXPECT_EQ(b.Compensation, 50);
    EXPECT_EQ(a.Method, 8);
}

TEST_F(CalibrationFileDialogsTest, NothingHappensWithoutAFile)
{
    CCalPin& pin = MakePin("Oil", 0, 2, 1, 0);
    const PinCopy before(pin.Clone(nullptr));
    {
        DialogTurns turns;
        QString title;
        // Cancels the file dialog but notes its title first, which names the kind of data the
        // pin's channel holds.
        turns.Then([&title](QDialog& dialog) {
            title = dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        kvrtest::ScriptedPrompts prompts;
        // Cancelling gives false and shows no message, as it is not an error.
        EXPECT_FALSE(LoadCalibrationFile(&pin, nullptr));
        EXPECT_EQ(title, "Select Pressure & Stress Calibration");
        EXPECT_TRUE(prompts.Asked().empty());
    }
    EXPECT_TRUE(pin.IsEqual(before.get()));
    // No dialog at all for pins that cannot share a file.
    DialogTurns none;
    CCalPin& other = MakePin("Water", 0, 2, 0, 0);
    // The pins' data types are 1 and 0, so no single file suits both. An empty list is turned away
    // in the same manner, and with no turns queued a dialog would fail the test.
    EXPECT_FALSE(ApplyCalibrationFile({&pin, &other}, nullptr));
    EXPECT_FALSE(ApplyCalibrationFile({}, nullptr));
}

TEST_F(CalibrationFileDialogsTest, SavingOffersTheDataTypeAndReportsFailures)
{
    CCalPin& pin = MakePin("Water", 0, 2, 0, -1);
    const std::string path = dir.filePath("Water Temp.C2T").toStdString();
    {
        DialogTurns turns;
        QString title;
        turns.ChooseFile(path, &title);
        EXPECT_TRUE(SaveCalibrationFile(&pin, "Water Temp", nullptr));
        EXPECT_EQ(title, "Save Temperature Calibration");
        // The file is 400 bytes plus 16 for each row, so the pin's two rows make 432.
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), 400 + 16 * 2);
        EXPECT_EQ(pin.GetCalibration()->GetName(), "Water Temp");
    }
    {
        DialogTurns turns;
        // The dialog is accepted, but the folder does not exist, so opening the file fails and the
        // reason ends up in the message.
        turns.ChooseFile("/nonexistent/x.C2T");
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(SaveCalibrationFile(&pin, "x", nullptr));
        EXPECT_EQ(prompts.Last().Text,
                  "An error occured while saving the file.\n\nCould not open file \"/nonexistent/x.C2T\"");
        EXPECT_EQ(prompts.Last().Caption, "Error");
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    }
    {
        // Cancelling the save also gives false, with no prompt expected.
        DialogTurns turns;
        turns.Then([](QDialog&) { return int(QDialog::Rejected); });
        EXPECT_FALSE(SaveCalibrationFile(&pin, "x", nullptr));
    }
    // Without a channel there is no data type to offer, so false is returned before a file dialog
    // opens.
    pin.Channel.reset();
    DialogTurns none;
    EXPECT_FALSE(SaveCalibrationFile(&pin, "x", nullptr));
}

// No fake window is installed here. The tests that use one put the earlier function back, which is
// what leaves the pull-up window unset for this test whatever ran before it.
TEST_F(CalibrationFileDialogsTest, AnUnwiredPullupWindowIsTheProgramsFaultAndChangesNothing)
{
    kvrtest::ScriptedPrompts prompts;
    double value = 1000;
    // A window that was never connected is raised as an exception and not shown to the user as a
    // message; the 1000 passed in is left untouched.
    EXPECT_THROW(ShowPullupResistanceWindow(nullptr, 100, value, 1000000, DisplayUnits(18, 0, 0, -1)), EMissingWiring);
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(value, 1000);
}

} // namespace
