// The discovery engine with the real QCB interface manager over the fake USB
// library, for the namespace tests: one interface whose CAN bus holds the
// simulated logger as device 0E:1234. Prints "ready <route>", then answers
// "enable" and "disable" (QCB discovery) with "ok <records held>"; ends when
// its standard input ends.
#include "service/engine/discovery_engine.h"
#include "service/qcb/interface_manager.h"
#include "tests/service/qcb/support/fake_usb.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    qrn::EngineOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--allow-interfaces=", 0) == 0)
            options.routes.allowInterfaces = {argument.substr(19)};
    }
    qrntest::qcb::CFakeUsb usb;
    const auto interface = usb.Attach();
    usb.With(interface, [](qrntest::qcb::CQcbDevice& side) {
        return side.Logger().AddCanDevice(qrntest::qcb::AnnouncingCanDevice(0x0E, 1234));
    });
    QCB::Manager::InstallInterfaceManager();

    auto* engine = new qrn::CQrnDiscovery(options);
    engine->AddRef();
    if (!engine->StartServer()) {
        std::printf("failed start\n");
        return 1;
    }
    qrn::CFunctionAction started([](qrn::CQrnDiscovery*) { return true; });
    engine->PostAction(started);
    std::printf("ready %s\n", engine->RouteName().c_str());
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "enable" || line == "disable")
            engine->EnableQCBDiscovery(line == "enable");
        std::printf("ok %zu\n", engine->GetQCBDevices().Count());
        std::fflush(stdout);
    }
    engine->Release();
    return 0;
}
