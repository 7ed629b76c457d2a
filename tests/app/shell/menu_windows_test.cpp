// The windows the main window's menus make, each over what it needs.
#include "app/shell/menu_windows.h"

#include "app/channels/kvr_channel_services.h"
#include "app/channels/channel_options.h"
#include "app/channels/view_channels.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "comms/windows/form_dash_connections.h"
#include "comms/windows/form_ip_discover.h"
#include "commssetup/windows/form_comms_template.h"
#include "config/document/device_config_t.h"
#include "connections/can_bus_channels.h"
#include "connections/form_connections.h"
#include "details/windows/form_details.h"
#include "display/windows/form_display.h"
#include "firmware/form_kvr_serial_number.h"
#include "logging/windows/form_logging.h"
#include "maths/editors/advanced_maths_channels_editor.h"
#include "maths/editors/setup_channel_assigns.h"
#include "online/windows/form_change_display_mode.h"
#include "online/windows/form_kvr_test_inputs.h"
#include "online/windows/form_set_password.h"
#include "online/windows/form_set_reference_lap.h"
#include "online/windows/form_test_display.h"
#include "online/windows/form_test_outputs.h"
#include "online/windows/form_view_diag_logs.h"
#include "online/windows/form_view_engine_log.h"
#include "online/windows/form_view_running_totals.h"
#include "online/windows/form_view_telltales.h"
#include "setup/alarms/alarm_setup.h"
#include "setup/bitcombine/form_bit_combine.h"
#include "setup/calculations/form_calculated_speeds.h"
#include "setup/calculations/form_fuel_prediction.h"
#include "setup/calculations/form_gear_detection.h"
#include "setup/calculations/form_lap_gain_loss.h"
#include "setup/calculations/form_lap_time_number.h"
#include "setup/diaglogs/diagnostic_logs.h"
#include "setup/enginelog/form_engine_log.h"
#include "setup/minmax/form_min_max_list.h"
#include "setup/minmax/speed_min_max.h"
#include "setup/pid/pid_setup.h"
#include "setup/preserves/preserves.h"
#include "setup/preserves/preserves_set.h"
#include "setup/tables/form_aux_table.h"
#include "setup/timers/timers.h"
#include "setup/userconditions/user_conditions.h"
#include "shiftlights/shift_light_modules.h"
#include "shiftlights/form_shift_lights.h"
#include "telemetry/form_telemetry_main.h"
#include "tests/comms/fake_discovery.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Turns a window type into a plain function pointer that a table row can hold. A null window gives
// false, and a class derived from Form also counts as a match.
template <class Form>
bool Is(QDialog* window)
{
    return dynamic_cast<Form*>(window) != nullptr;
}

// One row of the table: the text for the failure trace, the maker to call and the check for the
// type of window it must return.
struct MakerCase {
    const char* name;
    WindowMaker make;
    bool (*is)(QDialog*);
};

// Every window of the menus over a blank KVR document.
const MakerCase kKvrCases[] = {
    {"KVRConnections", &menuwindows::KVRConnections, &Is<TFormKVRConnections>},
    {"CanBusDiagnosticChannels", &menuwindows::CanBusDiagnosticChannels, &Is<TTCanBusDiagnosticChannels>},
    {"CommsTemplate", &menuwindows::CommsTemplate, &Is<TFormCommsTemplate>},
    {"LapTimeNumber", &menuwindows::LapTimeNumber, &Is<TFormLapTimeNumber>},
    {"CalculatedSpeeds", &menuwindows::CalculatedSpeeds, &Is<TFormCalculatedSpeeds>},
    {"LapGainLoss", &menuwindows::LapGainLoss, &Is<TFormLapGainLoss>},
    {"GearDetection", &menuwindows::GearDetection, &Is<TFormGearDetection>},
    {"FuelPrediction", &menuwindows::FuelPrediction, &Is<TFormFuelPrediction>},
    {"MinMax", &menuwindows::MinMax, &Is<TFormMinMax>},
    {"SpeedMinMax", &menuwindows::SpeedMinMax, &Is<TFormSpeedMinMax>},
    {"AuxTable", &menuwindows::AuxTable, &Is<TFormAuxTable>},
    {"Timers", &menuwindows::Timers, &Is<TFormTimers>},
    {"UserConditions", &menuwindows::UserConditions, &Is<TFormUserConditions>},
    {"SetupChannelAssigns", &menuwindows::SetupChannelAssigns, &Is<TFormSetupChannelAssigns>},
    {"AdvancedMathsChannelsEditor", &menuwindows::AdvancedMathsChannelsEditor, &Is<TFormAdvancedMathsChannelsEditor>},
    {"BitCombine", &menuwindows::BitCombine, &Is<TFormBitCombine>},
    {"PIDSetup", &menuwindows::PIDSetup, &Is<TFormPIDSetup>},
    {"Logging", &menuwindows::Logging, &Is<TFormLogging>},
    {"Display", &menuwindows::Display, &Is<TFormDisplay>},
    {"AlarmSetup", &menuwindows::AlarmSetup, &Is<TFormAlarmSetup>},
    {"ShiftLights", &menuwindows::ShiftLights, &Is<TFormShiftLights>},
    {"ShiftLightModules", &menuwindows::ShiftLightModules, &Is<TFormShiftLightModules>},
    {"TelemetryMain", &menuwindows::TelemetryMain, &Is<TFormTelemetryMain>},
    {"SetupTelltales", &menuwindows::SetupTelltales, &Is<TFormSetupTelltales>},
    {"EngineLog", &menuwindows::EngineLog, &Is<TFormEngineLog>},
    {"DiagnosticLogs", &menuwindows::DiagnosticLogs, &Is<TFormDiagnosticLogs>},
    {"Preserves", &menuwindows::Preserves, &Is<TFormPreserves>},
    {"ViewChannels", &menuwindows::ViewChannels, &Is<TFormViewChannels>},
    {"ChannelOptions", &menuwindows::ChannelOptions, &Is<TFormChannelOptions>},
    {"Details", &menuwindows::Details, &Is<TFormDetails>},
    {"SetReferenceLap", &menuwindows::SetReferenceLap, &Is<TFormSetReferenceLap>},
    {"ViewTelltales", &menuwindows::ViewTelltales, &Is<TFormViewTelltales>},
    {"ViewEngineLog", &menuwindows::ViewEngineLog, &Is<TFormViewEngineLog>},
    {"ViewDiagLogs", &menuwindows::ViewDiagLogs, &Is<TFormViewDiagLogs>},
    {"PreservesSet", &menuwindows::PreservesSet, &Is<TFormPreservesSet>},
    {"ViewRunningTotals", &menuwindows::ViewRunningTotals, &Is<TFormViewRunningTotals>},
    {"KVRTestInputs", &menuwindows::KVRTestInputs, &Is<TFormKVRTestInputs>},
    {"TestOutputs", &menuwindows::TestOutputs, &Is<TFormTestOutputs>},
    {"TestDisplay", &menuwindows::TestDisplay, &Is<TFormTestDisplay>},
    {"KVRSerialNumber", &menuwindows::KVRSerialNumber, &Is<TFormKVRSerialNumber>},
    {"ChangeDisplayMode", &menuwindows::ChangeDisplayMode, &Is<TFormChangeDisplayMode>},
    {"SetPassword", &menuwindows::SetPassword, &Is<TFormSetPassword>},
    {"DashConnections", &menuwindows::DashConnections, &Is<TFormDashConnections>},
    {"DeviceConnectionIPDiscover", &menuwindows::DeviceConnectionIPDiscover, &Is<TFormDeviceConnectionIPDiscover>},
};

// Quiet before the document is made: its channel dictionary would otherwise ask for a master file.
struct QuietFilers {
    // The first hook answers that quiet mode is on, the second takes a message and drops it.
    QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    // Both hooks are cleared, not set back to earlier ones, so two of these objects must not
    // overlap.
    ~QuietFilers() { SetFilerQuietMode(nullptr, nullptr); }
};

// Supplies a blank document with its own channel dictionary. The order of the members matters,
// since each is built before the ones below it and destroyed after them.
class MenuWindows : public ::testing::Test {
protected:
    // m_defaults has no parent of its own and serves as the parent of the document's filer.
    // Resetting to that parent gives the document its starting channel list without a file being
    // chosen.
    MenuWindows() : m_defaults(nullptr)
    {
        m_document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        m_document.GetChannelListFiler()->ResetToParent();
    }

    // First member, so quiet mode is on before the filers and the document are built and stays on
    // until they are gone.
    QuietFilers m_quiet;
    // The network discovery window lists what discovery finds.
    kvrtest::FakeDiscovery m_discovery;
    // Stands before the document, so it is in force for as long as the document and the windows
    // made over it exist.
    KvrChannelWindowsScope m_channels;
    // The document's filer keeps the address of this one as its parent, so it has to be declared
    // before m_document and outlive it.
    CChannelListFiler m_defaults;
    CDeviceConfigT<Dev_WFT> m_document;
};

// Builds each window without showing it, which checks that construction works over a document that
// has nothing set up. The one document serves all rows, so a maker that changed it would affect
// the rows after it.
TEST_F(MenuWindows, EachMakerMakesItsWindowOverAKvrDocument)
{
    // No answers are scripted. The check after the loop shows that building the windows put no
    // question to the user.
    kvrtest::ScriptedPrompts prompts;
    for (const MakerCase& c : kKvrCases) {
        SCOPED_TRACE(c.name);
        // Of the three things a maker can be given, just the document is set here, so each listed
        // maker has to cope with null for the other two. The window is destroyed at the end of the
        // pass, before the next one is made.
        std::unique_ptr<QDialog> window = c.make({nullptr, &m_document, nullptr});
        // A null window leaves the whole test, so the rows after it are not tried. A window of the
        // wrong type is reported and the loop goes on.
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(c.is(window.get()));
    }
    EXPECT_TRUE(prompts.Asked().empty());
}

// These makers need the document type used by the fixture. Given another one they must throw
// std::invalid_argument, with the name of the function at the start of the text, and must not show
// a message themselves.
TEST_F(MenuWindows, WindowsBoundToTheKvrImageRefuseOtherDocumentsWithoutAsking)
{
    // Same class template with another device type, so the makers receive a valid document that is
    // simply not the one they work on.
    CDeviceConfigT<Dev_RQV3> other;
    const struct {
        WindowMaker make;
        const char* function;
    } cases[] = {
        {&menuwindows::CommsTemplate, "Communications"},
        {&menuwindows::SetupChannelAssigns, "Channel Maths"},
        {&menuwindows::AdvancedMathsChannelsEditor, "Advanced Maths"},
        {&menuwindows::Logging, "Logging"},
        {&menuwindows::Display, "Display"},
        {&menuwindows::ShiftLights, "Shift Lights"},
        {&menuwindows::ShiftLightModules, "Shift Light Module"},
        {&menuwindows::RemoteControl, "Constants"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        // A new recorder for each row, so a question is reported under the row that caused it.
        kvrtest::ScriptedPrompts prompts;
        try {
            c.make({nullptr, &other, nullptr});
            // Reached when the maker returns normally. An exception of another type is not caught
            // here and fails the test by leaving it.
            ADD_FAILURE() << "made a window over another document";
        } catch (const std::invalid_argument& fault) {
            // rfind with start position 0 can match at the very beginning or not at all, so this
            // is a prefix test. For "Logging", a text starting with "Logging" gives 0, while "The
            // Logging" gives npos.
            EXPECT_EQ(std::string(fault.what()).rfind(c.function, 0), 0u) << fault.what();
        }
        EXPECT_TRUE(prompts.Asked().empty());
    }
    // The telemetry setup has nothing to say to another document.
    kvrtest::ScriptedPrompts prompts;
    // Unlike the makers above, this one answers with a null window and no exception, so its
    // callers have to check for null.
    EXPECT_EQ(menuwindows::TelemetryMain({nullptr, &other, nullptr}), nullptr);
    EXPECT_TRUE(prompts.Asked().empty());
}

} // namespace
