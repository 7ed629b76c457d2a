// quarn-discovery: the discovery service's program.
#include "service/crash/mini_dump.h"
#include "service/common/thread_name.h"
#include "service/context/machine_settings.h"
#include "service/process/discovery_service.h"
#include "service/qcb/interface_manager.h"

int main(int argc, char** argv)
{
    qrn::SetCurrentThreadName("Main Thread");
    // Before anything else runs, so every fault of the process is reported.
    qrn::CQrnMiniDump::Instance().Install(qrn::kServiceSettingsKey);
    // QCB discovery, once a client enables it, brings up the USB-CAN interfaces.
    QCB::Manager::InstallInterfaceManager();
    qrn::CDiscoveryService service;
    return service.Run(argc, argv);
}
