#include "firmware/firmware_waits.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace {

class ProgramWaits : public IFirmwareWaits {
public:
    void ProcessMessages() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    void Sleep(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

IFirmwareWaits*& Installed()
{
    static IFirmwareWaits* waits = nullptr;
    return waits;
}

} // namespace

std::int64_t IFirmwareWaits::Ticks()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

IFirmwareWaits& GetFirmwareWaits()
{
    static ProgramWaits program;
    return Installed() ? *Installed() : program;
}

IFirmwareWaits* SetFirmwareWaits(IFirmwareWaits* waits)
{
    IFirmwareWaits* previous = Installed();
    Installed() = waits;
    return previous;
}
