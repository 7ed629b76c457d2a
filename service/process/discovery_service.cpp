#include "service/process/discovery_service.h"

#include "service/common/debug_trace.h"
#include "service/common/module_lock.h"
#include "service/context/machine_settings.h"
#include "service/dbus/bus_connection.h"
#include "service/dbus/discovery_bus_host.h"
#include "service/dbus/interface_description.h"
#include "service/engine/discovery_engine.h"
#include "service/engine/discovery_log.h"
#include "service/files/module_paths.h"
#include "service/process/message_window.h"
#include "service/process/registration.h"
#include "service/process/shutdown_monitor.h"
#include "service/process/stop_deadline.h"
#include "service/process/stop_signals.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <thread>

namespace qrn {

namespace {

using namespace std::chrono_literals;

constexpr auto kShutdownTimeout = 5000ms;
constexpr auto kPauseAfterRevoke = 1000ms;
constexpr auto kInstanceRetryPause = 1000ms;
// systemd waits longer; a stop must be over well within its 2 s promise.
constexpr auto kStopBound = 1500ms;

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The interfaces of the service's own mDNS server: the switch, else the
// machine setting "AllowInterfaces" (names separated by commas or blanks);
// none means all.
EngineOptions EngineOptionsFor(const CommandLine& line)
{
    EngineOptions options;
    QStringList names;
    if (line.allowInterfaces) {
        names = *line.allowInterfaces;
    } else if (const auto setting =
                   ReadMachineText(MachineSettingsFile(), kServiceSettingsKey, L"AllowInterfaces")) {
        names = QString::fromStdString(*setting).split(QRegularExpression(QStringLiteral("[,\\s]+")),
                                                       Qt::SkipEmptyParts);
    }
    for (const QString& name : names)
        options.routes.allowInterfaces.push_back(name.toStdString());
    return options;
}

// The journal keeps a system service's standard error.
void LogEvent(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

} // namespace

CDiscoveryService::CDiscoveryService() = default;

CDiscoveryService::~CDiscoveryService() = default;

int CDiscoveryService::Run(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ParseCommandLine(arguments);
    if (const auto answered = AnswerInformationOptions(line))
        return *answered;
    for (const QString& unknown : line.unknown)
        std::fprintf(stderr, "quarn-discovery: ignoring the unknown argument \"%s\"\n", qPrintable(unknown));

    if (line.token != RegistrationToken::None) {
        QString error;
        if (Register(line.token, QString::fromStdWString(GetModulePath().Text()), &error))
            return 0;
        std::fprintf(stderr, "quarn-discovery: %s\n", qPrintable(error));
        return 1;
    }

    m_mode = line.mode;
    SetDiscoveryLogFiles(m_mode == RunMode::Session);
    SetDiscoveryOptions(EngineOptionsFor(line));
    m_windowed = m_mode == RunMode::Session && HasDisplay();
    std::unique_ptr<QCoreApplication> application;
    if (m_windowed) {
        auto* windowed = new QApplication(argc, argv);
        // The hidden status window is the main window: closing it only hides it.
        windowed->setQuitOnLastWindowClosed(false);
        application.reset(windowed);
        m_window = std::make_unique<CDiscoveryMessageWindow>();
        QObject::connect(m_window.get(), &CDiscoveryMessageWindow::quitRequested, application.get(),
                         &QCoreApplication::quit, Qt::QueuedConnection);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    const int status = RunOnBus(*application);
    // Windows and the bus connection end before the application does.
    m_window.reset();
    m_bus.reset();
    return status;
}

int CDiscoveryService::RunOnBus(QCoreApplication& application)
{
    const bool system = m_mode == RunMode::System;
    QString why;
    m_bus = bus::CBusConnection::Open(system, &why);
    if (!m_bus) {
        ShowError(QStringLiteral("Quarn Discovery"),
                  QStringLiteral("Cannot connect to the %1 bus: %2")
                      .arg(system ? QStringLiteral("system") : QStringLiteral("session"), why));
        return 1;
    }

    CStopDeadline deadline(kStopBound);
    CStopSignals stopSignals;
    QObject::connect(&stopSignals, &CStopSignals::stopRequested, &application, [&deadline](int signal) {
        DebugTrace("CDiscoveryService::Run: signal %d, stopping\n", signal);
        deadline.Arm();
        QCoreApplication::quit();
    });

    if (!PreMessageLoop())
        return 1;
    application.exec();
    // A service without its bus serves nobody: it ends with a failure, so a
    // system manager that restarts failed services brings it back.
    if (m_busLost)
        std::fprintf(stderr, "Quarn Discovery: the bus connection ended\n");
    const bool result = PostMessageLoop();
    if (system)
        LogEvent("Service stopped");
    return result && !m_busLost ? 0 : 1;
}

bool CDiscoveryService::CheckSingleInstance(int tries)
{
    bool running = true;
    while (running && tries > 0) {
        running = TryLockInstance();
        if (!m_refusal.isEmpty())
            break;
        if (running)
            std::this_thread::sleep_for(kInstanceRetryPause);
        --tries;
    }
    if (!running)
        return false;
    if (!m_refusal.isEmpty()) {
        ShowError(QStringLiteral("Quarn Discovery"),
                  QStringLiteral("Quarn Discovery may not own its bus name %1: %2")
                      .arg(QLatin1String(kBusName), m_refusal));
    } else {
        ShowError(QStringLiteral("Multiple instances"), QStringLiteral("Quarn Discovery is already running"));
    }
    return true;
}

bool CDiscoveryService::TryLockInstance()
{
    const QString lockFile = InstanceLockFile(m_mode);
    if (!m_instanceLock.TryAcquire(lockFile)) {
        DebugTrace("CDiscoveryService::TryLockInstance: %s is held\n", qPrintable(lockFile));
        return true;
    }
    const QString name = QLatin1String(kBusName);
    const bus::NameRequestResult request = m_busHost->RequestName(name);
    switch (request.outcome) {
    case bus::NameRequest::Acquired:
        DebugTrace("CDiscoveryService::TryLockInstance: owns %s\n", kBusName);
        m_nameOwned = true;
        return false;
    case bus::NameRequest::Exists:
        DebugTrace("CDiscoveryService::TryLockInstance: %s has another owner\n", kBusName);
        break;
    case bus::NameRequest::Refused:
        m_refusal = request.reason;
        break;
    }
    m_instanceLock.Release();
    return true;
}

bool CDiscoveryService::PreMessageLoop()
{
    // Served before the name is ours: activation delivers the first call as
    // soon as it is.
    // On the system bus its clients are every local user: only root and the
    // clients' group act for the machine.
    bus::CallerRule rule;
    if (m_mode == RunMode::System)
        rule = {true, ClientGroup()};
    m_busHost = std::make_unique<bus::CDiscoveryBusHost>(std::move(m_bus), rule);
    if (!m_busHost->IsServing()) {
        ShowError(QStringLiteral("Quarn Discovery"),
                  QStringLiteral("Cannot serve %1 on the bus").arg(QLatin1String(bus::kObjectPath)));
        m_busHost.reset();
        return false;
    }
    m_busHost->OnBusEnded([this] {
        m_busLost = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    if (CheckSingleInstance(kInstanceTries)) {
        m_busHost.reset();
        return false;
    }
    if (m_mode == RunMode::Session) {
        m_monitor = std::make_unique<CShutdownMonitor>(GetModuleLock(), kShutdownTimeout, [] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        });
        m_monitor->Start();
    } else {
        LogEvent("Service started/resumed");
    }
    if (m_window)
        m_window->AddTrayIcon();
    return true;
}

bool CDiscoveryService::PostMessageLoop()
{
    if (m_nameOwned) {
        m_busHost->ReleaseName(QLatin1String(kBusName));
        m_nameOwned = false;
        DebugTrace("CDiscoveryService::PostMessageLoop: released %s\n", kBusName);
    }
    m_instanceLock.Release();
    if (m_window)
        m_window->DeleteTrayIcon();
    // Every client's service object ends, giving back what it held.
    m_busHost.reset();
    // The log closes and the process's engine reference goes; client objects
    // that still hold the engine keep it.
    ReleaseDiscovery();
    if (m_monitor) {
        m_monitor->Stop();
        m_monitor.reset();
    }
    if (m_mode == RunMode::Session)
        std::this_thread::sleep_for(kPauseAfterRevoke);
    return true;
}

void CDiscoveryService::ShowError(const QString& caption, const QString& text) const
{
    if (m_windowed && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
}

} // namespace qrn
