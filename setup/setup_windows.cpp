#include "setup/setup_windows.h"

#include "device/auxiliary_mode.h"
#include "setup/alarms/alarm_setup.h"
#include "setup/bitcombine/bit_combine_form.h"
#include "setup/calculations/calculated_speeds_form.h"
#include "setup/calculations/fuel_prediction_form.h"
#include "setup/calculations/gear_detection_form.h"
#include "setup/calculations/lap_gain_loss_form.h"
#include "setup/calculations/lap_time_number_form.h"
#include "setup/diaglogs/diagnostic_logs.h"
#include "setup/enginelog/engine_log_form.h"
#include "setup/minmax/min_max_list_form.h"
#include "setup/pid/pid_setup.h"
#include "setup/preserves/preserves.h"
#include "setup/preserves/preserves_set.h"
#include "setup/pullup/pullup_resistance.h"
#include "setup/minmax/speed_min_max.h"
#include "setup/outputs/auxiliary_mode_factory.h"
#include "setup/tables/aux_table_form.h"
#include "setup/tables/table_graph_forms.h"
#include "setup/timers/timers.h"
#include "setup/userconditions/user_conditions.h"

std::unique_ptr<QDialog> SetupSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    switch (kind) {
    case SubsystemWindow::MinMax:
        return std::make_unique<TFormMinMax>(args.Owner, args.Config);
    case SubsystemWindow::SetupTelltales:
        return std::make_unique<TFormSetupTelltales>(args.Owner, args.Config);
    case SubsystemWindow::UserConditions:
        return std::make_unique<TFormUserConditions>(args.Config, args.Owner);
    case SubsystemWindow::SpeedMinMax:
        return std::make_unique<TFormSpeedMinMax>(args.Owner, args.Config);
    case SubsystemWindow::LapTimeNumber:
        return std::make_unique<TFormLapTimeNumber>(args.Owner, args.Config);
    case SubsystemWindow::CalculatedSpeeds:
        return std::make_unique<TFormCalculatedSpeeds>(args.Config, args.Owner);
    case SubsystemWindow::LapGainLoss:
        return std::make_unique<TFormLapGainLoss>(args.Config, args.Owner);
    case SubsystemWindow::FuelPrediction:
        return std::make_unique<TFormFuelPrediction>(args.Config, args.Owner);
    case SubsystemWindow::GearDetection:
        return std::make_unique<TFormGearDetection>(args.Config, args.Owner);
    case SubsystemWindow::AuxTable:
        return std::make_unique<TFormAuxTable>(args.Owner, args.Config);
    case SubsystemWindow::BitCombine:
        return std::make_unique<TFormBitCombine>(args.Config, args.Owner);
    case SubsystemWindow::AlarmSetup:
        return std::make_unique<TFormAlarmSetup>(args.Config, args.Owner);
    case SubsystemWindow::Timers:
        return std::make_unique<TFormTimers>(args.Config, args.Owner);
    case SubsystemWindow::EngineLog:
        return std::make_unique<TFormEngineLog>(args.Owner, args.Config);
    case SubsystemWindow::DiagnosticLogs:
        return std::make_unique<TFormDiagnosticLogs>(args.Owner, args.Config);
    case SubsystemWindow::PIDSetup:
        return std::make_unique<TFormPIDSetup>(args.Config, args.Owner);
    case SubsystemWindow::Preserves:
        return std::make_unique<TFormPreserves>(args.Config, args.Owner);
    case SubsystemWindow::PreservesSet:
        return std::make_unique<TFormPreservesSet>(args.Owner);
    default:
        return m_others.CreateWindow(kind, args);
    }
}

void InstallSetupWindows()
{
    SetAuxiliaryModeMaker(&MakeAuxiliaryModeByName);
    InstallPullupResistanceWindow();
    InstallTableGraphViews();
    static SetupSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
