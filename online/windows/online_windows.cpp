/*
 * Maps a window kind to its dialog class and returns a new instance, passing each form just the
 * arguments it takes. Kinds not listed here go to the wrapped factory, which is held by reference
 * and so has to outlive this object. Installing puts this layer over the factory that is current
 * at that moment.
 */
#include "online/windows/online_windows.h"

#include "online/windows/form_change_display_mode.h"
#include "online/windows/form_kvr_test_inputs.h"
#include "online/windows/form_kvr_zero_sensors.h"
#include "online/windows/form_set_password.h"
#include "online/windows/form_set_reference_lap.h"
#include "online/windows/form_test_display.h"
#include "online/windows/form_test_outputs.h"
#include "online/windows/form_view_diag_logs.h"
#include "online/windows/form_view_engine_log.h"
#include "online/windows/form_view_running_totals.h"
#include "online/windows/form_view_telltales.h"

std::unique_ptr<QDialog> OnlineSubsystemWindows::CreateWindow(SubsystemWindow kind, const SubsystemWindowArgs& args)
{
    if (kind == SubsystemWindow::KVRZeroSensors)
        return std::make_unique<TFormKVRZeroSensors>(args.Owner, args.ConfigHelper);
    if (kind == SubsystemWindow::KVRTestInputs)
        return std::make_unique<TFormKVRTestInputs>(args.Owner);
    if (kind == SubsystemWindow::TestOutputs)
        return std::make_unique<TFormTestOutputs>(args.Owner, args.Config, args.ConfigHelper);
    if (kind == SubsystemWindow::TestDisplay)
        return std::make_unique<TFormTestDisplay>(args.Owner);
    if (kind == SubsystemWindow::SetPassword)
        return std::make_unique<TFormSetPassword>(args.Owner);
    if (kind == SubsystemWindow::ChangeDisplayMode)
        return std::make_unique<TFormChangeDisplayMode>(args.Owner);
    if (kind == SubsystemWindow::ViewDiagLogs)
        return std::make_unique<TFormViewDiagLogs>(args.Owner);
    if (kind == SubsystemWindow::ViewEngineLog)
        return std::make_unique<TFormViewEngineLog>(args.Owner);
    if (kind == SubsystemWindow::ViewTelltales)
        return std::make_unique<TFormViewTelltales>(args.Owner);
    if (kind == SubsystemWindow::SetReferenceLap)
        return std::make_unique<TFormSetReferenceLap>(args.Owner, args.Config);
    if (kind == SubsystemWindow::ViewRunningTotals)
        return std::make_unique<TFormViewRunningTotals>(args.Owner);
    // A new online window needs its own test above this line, or its kind ends up in the wrapped
    // factory.
    return m_others.CreateWindow(kind, args);
}

void InstallOnlineWindows()
{
    // GetSubsystemWindows runs only when the static is first built, before the next line installs
    // the static itself. A repeated call therefore keeps the first fallback; taking it anew would
    // make the object forward unknown kinds to itself without end.
    static OnlineSubsystemWindows windows(GetSubsystemWindows());
    SetSubsystemWindows(&windows);
}
