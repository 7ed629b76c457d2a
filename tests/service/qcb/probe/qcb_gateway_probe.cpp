// A QCB interface's gateway and UDP side over the fake USB library, for the
// namespace tests: prints "port <n>", then "log <line>" for every line the
// side writes to the discovery log, "refused <n>" when asked with a line
// "refused"; ends when its standard input ends.
#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/gateway.h"
#include "service/qcb/udp_side.h"
#include "tests/service/qcb/support/fake_usb.h"

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

int main()
{
    std::mutex printing;
    const auto print = [&](const std::string& line) {
        std::lock_guard hold(printing);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    qrntest::qcb::CFakeUsb usb;
    usb.Attach();
    if (!USB::FTDI::Load())
        return 2;
    USB::FTDI::IHandle* handle = USB::FTDI::Open(0x01010000);
    if (!handle)
        return 3;
    auto gateway = QCB::GW::CreateGateway(handle);
    QCB::UDP::UdpSettings settings;
    settings.log = [&](const std::string& line) { print("log " + line); };
    auto side = QCB::UDP::CUDP::Create(gateway.get(), 23, settings);
    gateway->AddService(side);
    print("port " + std::to_string(side->GetPort()));
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "refused")
            print("refused " + std::to_string(side->RefusedDatagrams()));
    }
    side.reset();
    gateway.reset();
    return 0;
}
