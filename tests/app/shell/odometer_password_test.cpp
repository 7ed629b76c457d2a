/*
 * Drives the odometer password dialog, which takes a reset code and a preset value, and pins the
 * function that makes reset codes. While it is being built, the dialog asks a shared units lookup
 * about channel 7430, and the answer decides the unit label and how the preset is shown and read.
 * List installs a recording lookup, so it has to run before the form is created. OK writes into
 * the caller's OdometerPasswordResult, while a bad entry or Cancel leaves it alone. One test uses
 * the program's own lookup instead of the fake.
 */
#include "app/dialogs/odometer_password.h"

#include "app/shell/program_services.h"
#include "channels/units/data_types.h"
#include "foundation/missing_wiring.h"
#include "platform/exception.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <set>

namespace {

// The channel dictionary as the dialog sees it: channel 7430 listed in the
// given units, or not listed.
class OdometerDialog : public ::testing::Test {
protected:
    // Call this at most once in a test: a second call would save the fake itself as the previous
    // lookup. The lambda keeps this, so the lookup must not outlive the fixture.
    void List(std::optional<DisplayUnits> units)
    {
        m_previous = SetOdometerUnitsLookup(
            [this, units](const CDeviceConfig* config, std::int32_t channel) {
                m_askedConfig = config;
                m_askedChannel = channel;
                return units;
            });
    }
    // In a test that never called List, m_previous is still empty, so this leaves no lookup
    // installed.
    ~OdometerDialog() override { SetOdometerUnitsLookup(m_previous); }

    // findChild gives null for an unknown name and callers use the result directly, so the name
    // must match the form's object name.
    static QLineEdit* Edit(QWidget& form, const char* name) { return form.findChild<QLineEdit*>(name); }
    static void Click(QWidget& form, const char* name) { form.findChild<QPushButton*>(name)->click(); }

    ChannelUnitsLookup m_previous;
    const CDeviceConfig* m_askedConfig = nullptr;
    std::int32_t m_askedChannel = 0;
};

// The dialog shows these units as "(km)". The dictionary entry added in the program test uses the
// same data type and the same pair of 3s, so the two can be compared.
const DisplayUnits kKilometres(dtLength, 3, 3, -1);

} // namespace

TEST_F(OdometerDialog, UnlistedChannelGivesAUnitlessPreset)
{
    List(std::nullopt);
    OdometerPasswordResult result;
    TFormOdometerPassword form(result, nullptr, nullptr);
    // Already recorded before show(), which proves that the question is asked by the constructor.
    EXPECT_EQ(m_askedChannel, 7430);
    EXPECT_EQ(m_askedConfig, nullptr);
    EXPECT_EQ(form.windowTitle(), "Password Required");
    EXPECT_EQ(form.findChild<QLabel*>("LabelPresetValueUnits")->text(), "");
    EXPECT_EQ(Edit(form, "EditPresetValue")->text(), "0");
    EXPECT_EQ(Edit(form, "EditPassword")->echoMode(), QLineEdit::Password);

    form.show();
    Edit(form, "EditPassword")->setText("1A2B3C4D");
    // 4294967295 is 2^32 - 1, the largest value accepted. It does not fit a signed 32-bit integer,
    // so the text has to be read as unsigned.
    Edit(form, "EditPresetValue")->setText("4294967295");
    Click(form, "ButtonOk");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(result.ResetCode, "1A2B3C4D");
    EXPECT_EQ(result.PresetValue, 4294967295u);
}

TEST_F(OdometerDialog, ListedChannelGivesItsUnits)
{
    List(kKilometres);
    // Just the address of this byte matters: the fake lookup records the pointer and never reads
    // through it. Code that used the configuration's contents could not be tested this way.
    static const char configTag = 0;
    const auto* config = reinterpret_cast<const CDeviceConfig*>(&configTag);
    OdometerPasswordResult result;
    TFormOdometerPassword form(result, config, nullptr);
    EXPECT_EQ(m_askedConfig, config) << "the configuration's own dictionary is asked";
    EXPECT_EQ(form.findChild<QLabel*>("LabelPresetValueUnits")->text(), "(km)");
    // The field opens with raw 0 formatted by the channel's own units, not with a fixed "0".
    EXPECT_EQ(Edit(form, "EditPresetValue")->text().toStdString(), kKilometres.Raw16ToText(0, false));

    form.show();
    Edit(form, "EditPassword")->setText("00C0FFEE");
    Edit(form, "EditPresetValue")->setText("12500 km");
    form.grab().save(kvrtest::ArtefactPath("odometer_password.png"));
    Click(form, "ButtonOk");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The " km" typed after the number has no effect, as the result equals the conversion of
    // "12500" alone.
    EXPECT_EQ(result.PresetValue, kKilometres.TextToRawU32("12500"));
    EXPECT_EQ(result.ResetCode, "00C0FFEE");
}

TEST_F(OdometerDialog, PresetThatIsNegativeOrNotANumberKeepsTheDialogOpen)
{
    List(std::nullopt);
    // One entry below the range, one that is no number, and 4294967296, which is 2^32 and so one
    // above the largest value.
    for (const char* entry : {"-5", "ten", "4294967296"}) {
        OdometerPasswordResult result;
        TFormOdometerPassword form(result, nullptr, nullptr);
        form.show();
        Edit(form, "EditPassword")->setText("1234");
        Edit(form, "EditPresetValue")->setText(entry);
        kvrtest::ScriptedPrompts prompts;
        // Answers the error message that the click brings up, after which the dialog must still be
        // open.
        prompts.Then(IDOK);
        Click(form, "ButtonOk");
        EXPECT_TRUE(form.isVisible()) << entry;
        EXPECT_EQ(prompts.Last().Text, QString("'%1' is not a valid entry for initial value.\n"
                                               "Please enter a value between 0 and 4294967295.")
                                           .arg(entry));
        EXPECT_EQ(result.ResetCode, "") << "nothing is handed back";
        EXPECT_EQ(result.PresetValue, 0u);
    }
}

TEST_F(OdometerDialog, CancelLeavesTheResultAsItWas)
{
    List(std::nullopt);
    OdometerPasswordResult result;
    TFormOdometerPassword form(result, nullptr, nullptr);
    form.show();
    Edit(form, "EditPassword")->setText("1234");
    Click(form, "ButtonCancel");
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(result.ResetCode, "");
}

// List is not called, so no lookup is installed and the constructor must throw. The text has to
// name the setter, which tells a developer what was left out.
TEST_F(OdometerDialog, WithoutTheUnitsLookupWiredTheDialogIsTheProgramsFault)
{
    try {
        OdometerPasswordResult result;
        TFormOdometerPassword form(result, nullptr, nullptr);
        FAIL() << "the dialog must not pretend to find units";
    } catch (const EMissingWiring& e) {
        EXPECT_NE(std::string(e.what()).find("SetOdometerUnitsLookup"), std::string::npos) << e.what();
    }
}

// The program's own wiring, with the configuration's dictionary: no fake.
TEST(OdometerDialogInTheProgram, FindsTheUnitsInTheConfigurationsDictionary)
{
    InstallProgramServices();
    kvrchan::KvrChannelConfig config;
    {
        OdometerPasswordResult result;
        // This form is built before the channel is in the dictionary and the next one after it.
        // The label changes from empty to "(km)", so each new dialog looks the units up afresh.
        TFormOdometerPassword form(result, &config.Document, nullptr);
        EXPECT_EQ(form.findChild<QLabel*>("LabelPresetValueUnits")->text(), "") << "7430 is not listed yet";
    }
    config.Filer().GetChannelList()->AddChannel(
        chanwin::Entry(kDefaultOdometerChannel, "Odometer", 2, dtLength, 3, 3));
    OdometerPasswordResult result;
    TFormOdometerPassword form(result, &config.Document, nullptr);
    EXPECT_EQ(form.findChild<QLabel*>("LabelPresetValueUnits")->text(), "(km)");
    EXPECT_EQ(form.GetPresetUnits().GetDataType(), kKilometres.GetDataType());
    EXPECT_EQ(form.GetPresetUnits().GetUnits(), kKilometres.GetUnits());
    // The real lookup would otherwise stay installed and break the test that expects none, should
    // that one run later in the same process.
    SetOdometerUnitsLookup(nullptr);
}

TEST(MakeOdometerResetCode, SameValueSameCodeAndNeighboursDiffer)
{
    // Codes handed out to users must stay valid: the mix is pinned.
    EXPECT_EQ(MakeOdometerResetCode(0), 0x224DA343u);
    EXPECT_EQ(MakeOdometerResetCode(123456789), 0xEC6BAC7Au);
    EXPECT_EQ(MakeOdometerResetCode(123456789), MakeOdometerResetCode(123456789));
    // A set drops duplicates, so 1000 entries after 1000 inserts means that no two values from 0
    // to 999 share a code.
    std::set<std::uint32_t> codes;
    for (std::uint32_t value = 0; value < 1000; ++value) {
        const std::uint32_t code = MakeOdometerResetCode(value);
        EXPECT_NE(code, value);
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), 1000u) << "neighbouring device values give different codes";
}
