// qrn_test_bus_host: the service's bus object over the process's engine on a
// route the tests play, as the program wires it, on the bus at ADDRESS under
// the service's bus name. Prints "ready", then answers one line per command
// on its standard input, and ends at "quit" or when the input closes:
//   browse TYPE EVENT NAME INTERFACE PROTOCOL    the library's browse callback
//                                                (NAME's bytes percent-encoded)
//   answer NAME INTERFACE PROTOCOL PORT [TXT]... a resolve of 192.0.2.INTERFACE
//   published                                    services the announcements hold
//   browser TYPE                                 1 while the engine browses TYPE
//   managers                                     QCB managers running
//   live                                         the live-object count
//   hold                                         the engine's thread waits...
//   release                                      ...until this
//   pinger                                       how pings go out, IPv4 then IPv6:
//                                                datagram, raw or none
// Its units object shows a model of two quantities: Length (m, km) and
// Temperature (K, degC).
#include "service/common/module_lock.h"
#include "service/dbus/discovery_bus_host.h"
#include "service/dbus/interface_description.h"
#include "service/engine/location_key.h"
#include "tests/service/dbus/helper_commands.h"
#include "tests/service/engine/counted_qcb_manager.h"
#include "tests/service/engine/fake_backend.h"
#include "service/units/quantity_mgr.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

namespace {

qrn::CQuantityMgr* MakeUnits()
{
    qrn::CQuantityMgr* model = qrn::CQuantityMgr::Create();
    qrn::IQuantity* length = model->AddQuantity("Length", L"Distance", "m");
    length->CreateUnit(L"Metre", "m", L"", false);
    length->CreateUnit(L"Kilometre", "km", L"", false)->SetScale(0.001, 0);
    qrn::IQuantity* temperature = model->AddQuantity("Temperature", L"Thermodynamic temperature", "K");
    temperature->CreateUnit(L"Kelvin", "K", L"", false);
    temperature->CreateUnit(L"Celsius", "degC", L"\u00b0C", false)->SetScale(1, -273.15);
    return model;
}

class CHost {
public:
    bool Start(const QString& address)
    {
        qrn::EngineOptions options;
        // Followed at once: the test plays the records' changes.
        options.followAfterQuiet = {};
        options.makeBackend = [this](const AvahiPoll*, qrn::mdns::IBackendListener* listener) {
            auto backend = std::make_unique<qrntest::CFakeBackend>(listener);
            m_fake = backend.get();
            return backend;
        };
        qrn::SetDiscoveryOptions(std::move(options));
        m_engine = qrn::CRef<qrn::CQrnDiscovery>::Adopt(qrn::GetDiscovery());
        if (!OnEngine([] { return true; }))
            return false;
        QString why;
        auto connection = qrn::bus::CBusConnection::OpenAddress(address, &why);
        if (!connection) {
            std::fprintf(stderr, "qrn_test_bus_host: %s\n", qPrintable(why));
            return false;
        }
        qrn::CQuantityMgr* units = MakeUnits();
        m_host = std::make_unique<qrn::bus::CDiscoveryBusHost>(std::move(connection), qrn::bus::CallerRule{}, units);
        units->Release();
        return m_host->IsServing() &&
               m_host->RequestName(QLatin1String(qrn::bus::kBusName)).outcome == qrn::bus::NameRequest::Acquired;
    }

    void Stop()
    {
        Release();
        m_host.reset();
        qrn::ReleaseDiscovery();
        m_engine = {};
    }

    QString Answer(const QStringList& command)
    {
        const QString& verb = command.value(0);
        if (verb == QLatin1String("browse") && command.size() == 6) {
            OnEngine([&] {
                m_fake->Browse(command[1].toStdString(), command[2].toInt(),
                               QByteArray::fromPercentEncoding(command[3].toUtf8()).toStdString(), command[4].toInt(),
                               command[5].toInt());
                return true;
            });
            return QStringLiteral("ok");
        }
        if (verb == QLatin1String("answer") && command.size() >= 5) {
            qrn::mdns::Address address;
            address.protocol = command[3].toInt();
            address.bytes = {192, 0, 2, std::uint8_t(command[2].toInt())};
            std::vector<std::string> txt;
            for (const QString& item : command.mid(5))
                txt.push_back(item.toStdString());
            const bool answered = OnEngine([&] {
                return m_fake->Resolved(command[1].toStdString(), command[2].toInt(), command[3].toInt(), &address,
                                        std::uint16_t(command[4].toUInt()), txt);
            });
            return QStringLiteral("ok %1").arg(answered ? 1 : 0);
        }
        if (verb == QLatin1String("published")) {
            int count = 0;
            OnEngine([&] {
                for (const qrntest::CFakeBackend::Group* group : m_fake->groups)
                    count += int(group->services.size());
                return true;
            });
            return QStringLiteral("ok %1").arg(count);
        }
        if (verb == QLatin1String("browser") && command.size() == 2)
            return QStringLiteral("ok %1").arg(m_engine->FindBrowser(command[1].toUtf8().constData(), nullptr) ? 1 : 0);
        if (verb == QLatin1String("managers"))
            return QStringLiteral("ok %1").arg(m_managers.Running());
        if (verb == QLatin1String("live"))
            return QStringLiteral("ok %1").arg(qrn::GetModuleLock().GetLockCount());
        if (verb == QLatin1String("hold") && !m_holder.joinable()) {
            auto entered = std::make_shared<std::promise<void>>();
            std::future<void> inside = entered->get_future();
            m_release = std::promise<void>();
            std::shared_future<void> released = m_release.get_future().share();
            m_holder = std::thread([this, entered, released] {
                OnEngine([&] {
                    entered->set_value();
                    released.wait();
                    return true;
                });
            });
            const bool held = inside.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            return QStringLiteral("ok %1").arg(held ? 1 : 0);
        }
        if (verb == QLatin1String("pinger")) {
            const auto name = [&](std::int16_t family) {
                switch (m_engine->GetPinger().MeansOf(family)) {
                case qrn::CIcmpPinger::Means::Datagram:
                    return QStringLiteral("datagram");
                case qrn::CIcmpPinger::Means::Raw:
                    return QStringLiteral("raw");
                case qrn::CIcmpPinger::Means::None:
                    break;
                }
                return QStringLiteral("none");
            };
            return QStringLiteral("ok %1 %2").arg(name(qrn::kFamilyIPv4), name(qrn::kFamilyIPv6));
        }
        if (verb == QLatin1String("release")) {
            Release();
            return QStringLiteral("ok");
        }
        return QStringLiteral("unknown ") + command.join(QLatin1Char(' '));
    }

private:
    bool OnEngine(std::function<bool()> function) { return qrntest::OnEngine(*m_engine, std::move(function)); }
    void Release()
    {
        if (!m_holder.joinable())
            return;
        m_release.set_value();
        m_holder.join();
    }

    qrntest::CCountedManagers m_managers;
    qrn::CRef<qrn::CQrnDiscovery> m_engine;
    qrntest::CFakeBackend* m_fake = nullptr; // the engine's; touched on the engine thread only
    std::unique_ptr<qrn::bus::CDiscoveryBusHost> m_host;
    std::thread m_holder; // holds the engine's thread while joinable
    std::promise<void> m_release;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (application.arguments().size() != 2) {
        std::fputs("usage: qrn_test_bus_host ADDRESS\n", stderr);
        return 2;
    }
    CHost host;
    if (!host.Start(application.arguments()[1])) {
        qrntest::PrintLine(QStringLiteral("failed"));
        host.Stop();
        return 1;
    }
    qrntest::PrintLine(QStringLiteral("ready"));
    qrntest::RunCommands(application, [&](const QStringList& command) {
        if (command.value(0) == QLatin1String("quit"))
            return false;
        qrntest::PrintLine(host.Answer(command));
        return true;
    });
    host.Stop();
    return 0;
}
