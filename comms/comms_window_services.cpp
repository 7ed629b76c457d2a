/*
 * Holds one process-wide set of shell hooks, which dialog runs and help requests look up at each
 * call.
 */
#include "comms/comms_window_services.h"

#include <QDialog>

#include <utility>

namespace {

CommsWindowServices& Installed()
{
    static CommsWindowServices services;
    return services;
}

} // namespace

CommsWindowServices SetCommsWindowServices(CommsWindowServices services)
{
    // Handing back the old set lets a caller restore it later.
    return std::exchange(Installed(), std::move(services));
}

int ExecCommsWindow(QDialog& dialog)
{
    return Installed().exec ? Installed().exec(dialog) : dialog.exec();
}

void ShowCommsHelp(int topic)
{
    if (Installed().showHelp)
        Installed().showHelp(topic);
}
