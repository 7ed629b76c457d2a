// quarn-discovery: the discovery service's program.
#include "service/crash/mini_dump.h"
#include "service/context/machine_settings.h"
#include "service/process/discovery_service.h"
#include "service/qcb/interface_manager.h"

#include <malloc.h>

int main(int argc, char** argv)
{
    // The main thread keeps the program's name, which the process tables
    // (pgrep, ps -C, systemd) show for the process; the other threads name
    // themselves.
    // Large buffers (a refused huge call) go back to the system when freed,
    // instead of raising the allocator's threshold and staying in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Before anything else runs, so every fault of the process is reported.
    qrn::CQrnMiniDump::Instance().Install(qrn::kServiceSettingsKey);
    // QCB discovery, once a client enables it, brings up the USB-CAN interfaces.
    QCB::Manager::InstallInterfaceManager();
    qrn::CDiscoveryService service;
    return service.Run(argc, argv);
}
