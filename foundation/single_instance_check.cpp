#include "foundation/single_instance_check.h"

#include "foundation/prompt.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// Copies of one program find each other by its title.
QString RaiseChannel()
{
    return QStringLiteral("raise-") + ApplicationTitle();
}

// The first visible top-level window stands for the main window.
void RaiseMainWindow()
{
    QWidget* mainWindow = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window) {
            mainWindow = widget;
            break;
        }
    }
    if (!mainWindow)
        return;
    if (mainWindow->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        mainWindow->showNormal();
    mainWindow->raise();
    QWidget* popup = QApplication::activeModalWidget();
    QWidget* active = popup ? popup : mainWindow;
    active->activateWindow();
}

// One server per process, living as long as the application object.
QPointer<InstanceRaiseServer>& RaiseServer()
{
    static QPointer<InstanceRaiseServer> server;
    return server;
}

InstanceHandoverHandler& HandoverHandler()
{
    static InstanceHandoverHandler handler;
    return handler;
}

// The window comes forward at once; the work waits for the event loop, so
// that the later copy is answered before any of it asks a question.
void TakeHandover(const QList<QByteArray>& arguments)
{
    RaiseMainWindow();
    std::vector<std::string> texts;
    for (const QByteArray& argument : arguments)
        texts.push_back(argument.toStdString());
    QTimer::singleShot(0, QCoreApplication::instance(), [texts] {
        if (const InstanceHandoverHandler& handler = HandoverHandler())
            handler(texts);
    });
}

void StartAnsweringRaiseRequests()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || RaiseServer())
        return;
    auto* server = new InstanceRaiseServer(app);
    if (!server->Listen(RaiseChannel())) {
        delete server; // another copy answers for this program already
        return;
    }
    QObject::connect(server, &InstanceRaiseServer::RaiseRequested, server, &RaiseMainWindow);
    QObject::connect(server, &InstanceRaiseServer::HandoverRequested, server, &TakeHandover);
    RaiseServer() = server;
}

} // namespace

SingleInstanceCheck::SingleInstanceCheck()
    : m_name(QStringLiteral("OneInstance-") + ApplicationTitle())
{
}

SingleInstanceCheck::~SingleInstanceCheck()
{
    Close();
}

void SingleInstanceCheck::SetName(const QString& name)
{
    m_name = name;
}

bool SingleInstanceCheck::Check(bool tellUser, bool bringOtherToFront)
{
    auto lock = std::make_unique<InstanceLock>();
    const InstanceLock::Result result = lock->Acquire(m_name);
    if (result == InstanceLock::Result::Acquired) {
        m_lock = std::move(lock);
        StartAnsweringRaiseRequests();
    }
    if (result != InstanceLock::Result::HeldElsewhere)
        return true;
    if (tellUser)
        ShowAlreadyRunningMessage(ApplicationTitle());
    if (bringOtherToFront)
        BringOtherInstanceToFront();
    return false;
}

void SingleInstanceCheck::Close()
{
    m_lock.reset();
}

void ShowAlreadyRunningMessage(const QString& title)
{
    ShowMessageBox(title + QStringLiteral(" is already running.\n\n") + QStringLiteral("You should close the other copy of ") +
                       title + QStringLiteral(" and try again."),
                   ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
}

bool BringOtherInstanceToFront()
{
    // This process answers for the program itself: there is no other copy
    // that could.
    if (RaiseServer())
        return false;
    return RequestInstanceRaise(RaiseChannel(), 2000ms);
}

void SetInstanceHandoverHandler(InstanceHandoverHandler handler)
{
    HandoverHandler() = std::move(handler);
}

bool HandOverToOtherInstance(const std::vector<std::string>& arguments)
{
    if (RaiseServer())
        return false;
    QList<QByteArray> bytes;
    for (const std::string& argument : arguments)
        bytes.append(QByteArray::fromStdString(argument));
    // The other copy answers from its event loop, which a long piece of work
    // may hold for a while. One that is still starting, or whose backlog a
    // burst of copies fills, refuses for a moment.
    return RequestInstanceHandover(RaiseChannel(), bytes, 10000ms, 3000ms);
}
