#include "firmware/firmware_waits.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace {

IFirmwareWaits*& Installed()
{
    static IFirmwareWaits* waits = nullptr;
    return waits;
}

} // namespace

void CProgramFirmwareWaits::ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void CProgramFirmwareWaits::Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::int64_t IFirmwareWaits::Ticks()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

IFirmwareWaits& GetFirmwareWaits()
{
    static CProgramFirmwareWaits program;
    return Installed() ? *Installed() : program;
}

IFirmwareWaits* SetFirmwareWaits(IFirmwareWaits* waits)
{
    IFirmwareWaits* previous = Installed();
    Installed() = waits;
    return previous;
}
