#pragma once

// The device side of the viewer tests: a window's comms over the simulated
// logger, its configuration given by the test, big-endian device values, the
// requests the logger saw and the text of a printed PDF.

#include "comms/dash_comms.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "device/device_config.h"
#include "online/online_device_access.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace viewertest {

// The window's comms go to the logger, its waits advance the logger's clock
// and its configuration is a copy of the document (none while it is null).
template <class Window>
void Attach(Window& window, simlogger::SimLogger& logger, const CDeviceConfig* const& document)
{
    window.SetConfigReader([&document](std::unique_ptr<CDeviceConfig>& read) {
        if (!document)
            return false;
        read = document->Clone();
        return true;
    });
    window.DeviceAccess().SetCommsMaker([&logger](const std::set<eHALT_REASON>& tolerated) {
        auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
        transport->SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
        return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
    });
    window.DeviceAccess().SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
}

inline void Put16(simlogger::Bytes& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}
inline void Put32(simlogger::Bytes& bytes, std::size_t at, std::uint32_t value)
{
    Put16(bytes, at, static_cast<std::uint16_t>(value >> 16));
    Put16(bytes, at + 2, static_cast<std::uint16_t>(value));
}
inline std::uint16_t Get16(const simlogger::Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}
inline std::uint32_t Get32(const simlogger::Bytes& bytes, std::size_t at)
{
    return (std::uint32_t {Get16(bytes, at)} << 16) | Get16(bytes, at + 2);
}

// Requests of that command that the logger saw at the area and offset.
inline int Requests(const simlogger::SimLogger& logger, std::uint8_t command, int area, std::uint32_t offset)
{
    int count = 0;
    for (const simlogger::RequestRecord& request : logger.Requests()) {
        if (request.command == command && request.area == area && request.offset == offset)
            ++count;
    }
    return count;
}
inline int Writes(const simlogger::SimLogger& logger, int area, std::uint32_t offset)
{
    return Requests(logger, gc_WRITE, area, offset);
}
inline int Reads(const simlogger::SimLogger& logger, int area, std::uint32_t offset)
{
    return Requests(logger, gc_READ, area, offset);
}
inline int WritesToArea(const simlogger::SimLogger& logger, int area)
{
    int count = 0;
    for (const simlogger::RequestRecord& request : logger.Requests())
        count += request.command == gc_WRITE && request.area == area;
    return count;
}

// The text of a PDF with its layout kept; "(pdftotext failed)" otherwise.
inline QString PdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("(pdftotext failed)");
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace viewertest
