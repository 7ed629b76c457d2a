/*
 * Fills the "Functions" branch by cutting the configuration image into one area per function block
 * and handing each area to its builder. The builders get only their own slice, so the offsets
 * inside them count from the start of that slice and not from the image. It is also the place
 * where the builder templates from the included headers are instantiated for the four device
 * kinds.
 */
#include "config/tree/device_config_tree.h"
#include "config/tree/function_sections.h"

// Each function block builder is defined in its own header.
#include "config/tree/build_logging.h"
#include "config/tree/build_display.h"
#include "config/tree/build_alarms.h"
#include "config/tree/build_shift_lights.h"
#include "config/tree/build_pid_control.h"
#include "config/tree/build_telemetry.h"
#include "config/tree/build_engine_logs.h"
#include "config/tree/build_preserve.h"
#include "config/tree/build_shift_light_modules.h"
#include "config/tree/build_panel_studio.h"

// The function blocks in the order they appear under "Functions"; every
// builder runs, each over its own settings area.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildFunctionSystems(System* functions)
{
    using namespace function_sections;
    // One view of the image serves all builders; each offset and size pair below must name the
    // same block.
    const CTreeImageView image = GetImageView();
    // The call order sets the order in the tree and is independent of where the areas lie in the
    // image. The results are not checked: a builder such as the display or engine log one simply
    // returns when its view tests false, and the next one still runs.
    BuildLoggingSystems(functions, image.Area(kLogging, kLoggingBytes));
    BuildDisplaySystems(functions, image.Area(kDisplay, kDisplayBytes));
    BuildAlarmSystems(functions, image.Area(kAlarms, kAlarmsBytes));
    BuildShiftLightSystems(functions, image.Area(kShiftLights, kShiftLightsBytes));
    BuildPidControlSystems(functions, image.Area(kPidControllers, kPidControllersBytes));
    BuildTelemetrySystems(functions, image.Area(kTelemetryOffset, kTelemetryBytes));
    BuildTelemetryV2Systems(functions, image.Area(kTelemetry2Offset, kTelemetry2Bytes));
    BuildEngineLogSystems(functions, image.Area(kEngineLogs, kEngineLogsBytes));
    BuildPreserveSystems(functions, image.Area(kPreserved, kPreservedBytes));
    // Diagnostic logs have their own area and call, although their builder shares a header with
    // the engine logs.
    BuildDiagnosticLogSystems(functions, image.Area(kDiagnosticLogs, kDiagnosticLogsBytes));
    BuildBitCombineSystems(functions, image.Area(kBitCombine, kBitCombineBytes));
    BuildShiftLightModuleSystems(functions, image.Area(kShiftLightModules, kShiftLightModulesBytes));
    BuildPanelStudioChannelSystems(functions, image.Area(kPanelStudio, kPanelStudioBytes));
}

// Explicit instantiation needs the template bodies in view, which is why the headers are included
// above. A new function block needs its header included, a call in BuildFunctionSystems and a line
// here, so that its builder can also be linked from other source files. The last line brings its
// own semicolon.
#define KVR_INSTANTIATE_FUNCTION_BUILDERS(Kind)                                                           \
    template void CDeviceConfigTree<Kind>::BuildFunctionSystems(System*);                                 \
    template void CDeviceConfigTree<Kind>::BuildLoggingSystems(System*, const CTreeImageView&);           \
    template void CDeviceConfigTree<Kind>::BuildDisplaySystems(System*, const CTreeImageView&);           \
    template void CDeviceConfigTree<Kind>::BuildAlarmSystems(System*, const CTreeImageView&);             \
    template void CDeviceConfigTree<Kind>::BuildShiftLightSystems(System*, const CTreeImageView&);        \
    template void CDeviceConfigTree<Kind>::BuildPidControlSystems(System*, const CTreeImageView&);        \
    template void CDeviceConfigTree<Kind>::BuildTelemetrySystems(System*, const CTreeImageView&);         \
    template void CDeviceConfigTree<Kind>::BuildTelemetryV2Systems(System*, const CTreeImageView&);       \
    template void CDeviceConfigTree<Kind>::BuildEngineLogSystems(System*, const CTreeImageView&);         \
    template void CDeviceConfigTree<Kind>::BuildPreserveSystems(System*, const CTreeImageView&);          \
    template void CDeviceConfigTree<Kind>::BuildDiagnosticLogSystems(System*, const CTreeImageView&);     \
    template void CDeviceConfigTree<Kind>::BuildBitCombineSystems(System*, const CTreeImageView&);        \
    template void CDeviceConfigTree<Kind>::BuildShiftLightModuleSystems(System*, const CTreeImageView&);  \
    template void CDeviceConfigTree<Kind>::BuildPanelStudioChannelSystems(System*, const CTreeImageView&);

// A further device kind needs one more line here, as well as in the other source files that
// instantiate their builders per kind.
KVR_INSTANTIATE_FUNCTION_BUILDERS(Dev_WFT)
KVR_INSTANTIATE_FUNCTION_BUILDERS(Dev_RQV3)
KVR_INSTANTIATE_FUNCTION_BUILDERS(Dev_NQV3)
KVR_INSTANTIATE_FUNCTION_BUILDERS(Dev_HQV3)
