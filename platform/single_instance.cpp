#include "platform/single_instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A file manager starts one copy per selected file, all at once: the backlog
// and the table hold such a burst.
constexpr int kMaxConnections = 64;
// A copy of the program sends its whole request at once; a connection that
// has not within this time holds a place another copy may need.
constexpr std::chrono::milliseconds kRequestBound{1500};
constexpr int kReadBytes = 4096;
const QByteArray kRequest = "raise\n";
const QByteArray kAnswer = "ok\n";
// "hand", then each argument in base64 on a line of its own, then an empty line.
const QByteArray kHandoverHeader = "hand\n";
constexpr int kMaxHandoverBytes = 64 * 1024;

QByteArray HandoverRequest(const QList<QByteArray>& arguments)
{
    QByteArray request = kHandoverHeader;
    for (const QByteArray& argument : arguments)
        request += argument.toBase64() + '\n';
    return request + '\n';
}

// The arguments once the request is whole; empty while more is to come.
std::optional<QList<QByteArray>> ParseHandover(const QByteArray& received)
{
    const QByteArray rest = received.mid(kHandoverHeader.size());
    if (rest != "\n" && !rest.endsWith("\n\n"))
        return std::nullopt;
    QList<QByteArray> arguments;
    const QList<QByteArray> lines = rest.left(rest.size() - 1).split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        arguments.append(QByteArray::fromBase64(lines[i]));
    return arguments;
}

QString RuntimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString HashText(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

// Readable names where they fit; any byte that could mean something in a path
// is written as %XX.
QString LockFilePath(const QString& name)
{
    QString fileName;
    for (const char c : name.toUtf8()) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.')
            fileName += QLatin1Char(c);
        else
            fileName += QLatin1Char('%') + QStringLiteral("%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    if (fileName.size() > 200)
        fileName = HashText(name);
    return QDir(RuntimeFolder()).filePath(QStringLiteral("kvr-instance-%1.lock").arg(fileName));
}

// Socket paths are short by law, so the channel is hashed.
bool SocketAddress(const QString& channel, sockaddr_un& address, QString* path = nullptr)
{
    const QString socketPath = QDir(RuntimeFolder()).filePath(QStringLiteral("kvr-raise-%1.sock").arg(HashText(channel)));
    const QByteArray bytes = QFile::encodeName(socketPath);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (bytes.size() >= static_cast<int>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (path)
        *path = socketPath;
    return true;
}

bool PeerIsSameUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
}

} // namespace

InstanceLock::~InstanceLock()
{
    Release();
}

InstanceLock::Result InstanceLock::Acquire(const QString& name)
{
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return Result::Failed;
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(LockFilePath(name));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::Failed;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    Release();
    m_fd = fd;
    return Result::Acquired;
}

void InstanceLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd); // the lock goes with the last descriptor
    m_fd = -1;
}

struct InstanceRaiseServer::Connection {
    int fd = -1;
    QSocketNotifier* notifier = nullptr; // deleted later: it may be signalling
    QByteArray received;
    std::chrono::steady_clock::time_point accepted;
    // Whole and being answered: the slots may run for long (a question to
    // the user), and the connection is not late then.
    bool answering = false;
};

InstanceRaiseServer::InstanceRaiseServer(QObject* parent)
    : QObject(parent), m_lateTimer(new QTimer(this))
{
    m_lateTimer->setInterval(std::chrono::milliseconds(kRequestBound.count() / 4));
    connect(m_lateTimer, &QTimer::timeout, this, [this] { DropLate(); });
}

InstanceRaiseServer::~InstanceRaiseServer()
{
    Close();
}

bool InstanceRaiseServer::Listen(const QString& channel)
{
    Close();
    sockaddr_un address;
    QString path;
    if (!SocketAddress(channel, address, &path))
        return false;
    if (m_lock.Acquire(QStringLiteral("raise-") + channel) != InstanceLock::Result::Acquired)
        return false;
    // Holding the lock, any socket file left there belongs to a copy that died.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, kMaxConnections) != 0) {
        if (fd >= 0)
            ::close(fd);
        m_lock.Release();
        return false;
    }
    m_listenFd = fd;
    m_socketPath = path;
    m_listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listenNotifier.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
    return true;
}

void InstanceRaiseServer::Close()
{
    while (!m_connections.empty())
        Drop(m_connections.back()->fd);
    m_lateTimer->stop();
    m_listenNotifier.reset();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    m_listenFd = -1;
    m_socketPath.clear();
    m_lock.Release();
}

void InstanceRaiseServer::Accept()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (!PeerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        // Full: the newest comes first, the one waiting longest goes (never
        // one being answered).
        if (static_cast<int>(m_connections.size()) >= kMaxConnections) {
            const auto oldest = std::find_if(m_connections.begin(), m_connections.end(),
                                             [](const auto& c) { return !c->answering; });
            if (oldest == m_connections.end()) {
                ::close(fd);
                continue;
            }
            Drop((*oldest)->fd);
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->accepted = std::chrono::steady_clock::now();
        m_lateTimer->start();
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection->notifier, &QSocketNotifier::activated, this, [this, fd] { ReadRequest(fd); });
        m_connections.push_back(std::move(connection));
        // A copy sends its request as it connects: answered here, a burst
        // of copies is answered in one pass, not one per piece of work the
        // earlier requests queue on the event loop.
        ReadRequest(fd);
    }
}

InstanceRaiseServer::Connection* InstanceRaiseServer::Find(int fd) const
{
    for (const auto& c : m_connections)
        if (c->fd == fd)
            return c.get();
    return nullptr;
}

bool InstanceRaiseServer::ReadRequest(int fd)
{
    Connection* connection = Find(fd);
    if (!connection || connection->answering)
        return false;
    char buffer[kReadBytes];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return false;
    if (count <= 0) {
        Drop(fd);
        return false;
    }
    connection->received.append(buffer, static_cast<int>(count));
    const QByteArray& received = connection->received;
    if (received == kRequest) {
        Answering(*connection);
        emit RaiseRequested();
        [[maybe_unused]] const ssize_t sent = ::send(fd, kAnswer.constData(), kAnswer.size(), MSG_NOSIGNAL);
        Drop(fd);
    } else if (received.startsWith(kHandoverHeader)) {
        if (received.size() > kMaxHandoverBytes) {
            Drop(fd);
        } else if (const auto arguments = ParseHandover(received)) {
            Answering(*connection);
            emit HandoverRequested(*arguments);
            [[maybe_unused]] const ssize_t sent = ::send(fd, kAnswer.constData(), kAnswer.size(), MSG_NOSIGNAL);
            Drop(fd);
        }
    } else if (!kRequest.startsWith(received) && !kHandoverHeader.startsWith(received)) {
        Drop(fd);
    } else {
        return true;
    }
    return false;
}

void InstanceRaiseServer::Answering(Connection& connection)
{
    // The slots may wait in an event loop of their own; the connection is
    // read no more meanwhile.
    connection.answering = true;
    connection.notifier->setEnabled(false);
}

void InstanceRaiseServer::Drop(int fd)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if ((*it)->fd != fd)
            continue;
        (*it)->notifier->setEnabled(false);
        (*it)->notifier->deleteLater();
        ::close(fd);
        m_connections.erase(it);
        return;
    }
}

void InstanceRaiseServer::DropLate()
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<int> late;
    for (const auto& c : m_connections)
        if (!c->answering && now - c->accepted >= kRequestBound)
            late.push_back(c->fd);
    for (const int fd : late) {
        // A request that waits unread while this copy was busy was sent in
        // time: it is taken, not dropped.
        while (ReadRequest(fd)) {
        }
        // Answered and gone meanwhile, its number maybe another's by now.
        const Connection* connection = Find(fd);
        if (connection && !connection->answering && now - connection->accepted >= kRequestBound)
            Drop(fd);
    }
    if (m_connections.empty())
        m_lateTimer->stop();
}

namespace {

enum class Attempt { Answered, Refused, Failed };

// A refusal or a reset before any answer: the first copy is starting, or its
// table or backlog is full with a burst of others, and took nothing.
bool RefusedError(int error)
{
    return error == EAGAIN || error == ECONNREFUSED || error == ENOENT || error == ECONNRESET || error == EPIPE;
}

// One connection: sends the request and waits for the answer, both before
// the deadline.
Attempt AskOnce(const sockaddr_un& address, const QByteArray& request,
                std::chrono::steady_clock::time_point deadline)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Attempt::Failed;
    const auto waitFor = [&](short events) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd wait{fd, events, 0};
            const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            return ready > 0;
        }
    };
    const auto end = [fd](Attempt attempt) {
        ::close(fd);
        return attempt;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return end(RefusedError(errno) ? Attempt::Refused : Attempt::Failed);
    if (!PeerIsSameUser(fd))
        return end(Attempt::Failed);
    for (qsizetype done = 0; done < request.size();) {
        const ssize_t count = ::send(fd, request.constData() + done, static_cast<std::size_t>(request.size() - done), MSG_NOSIGNAL);
        if (count > 0)
            done += count;
        else if (count < 0 && errno == EINTR)
            continue;
        else if (count < 0 && errno == EAGAIN) {
            if (!waitFor(POLLOUT))
                return end(Attempt::Failed);
        } else
            return end(count < 0 && RefusedError(errno) ? Attempt::Refused : Attempt::Failed);
    }
    QByteArray received;
    while (waitFor(POLLIN)) {
        char buffer[16];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (count <= 0) {
            // Closed or reset before a byte of the answer: nothing was taken.
            const bool reset = count == 0 || RefusedError(errno);
            return end(reset && received.isEmpty() ? Attempt::Refused : Attempt::Failed);
        }
        received.append(buffer, static_cast<int>(count));
        if (received == kAnswer)
            return end(Attempt::Answered);
        if (!kAnswer.startsWith(received))
            break;
    }
    return end(Attempt::Failed);
}

// Asks until answered, failed otherwise, the bound passed, or, after a
// refusal, retryFor passed since the first attempt.
bool Ask(const QString& channel, const QByteArray& request, std::chrono::milliseconds bound,
         std::chrono::milliseconds retryFor)
{
    sockaddr_un address;
    if (!SocketAddress(channel, address))
        return false;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + bound;
    const auto lastTry = start + std::min(retryFor, bound);
    // Short pauses at first, so that a burst drains quickly; longer ones
    // while the first copy is still starting.
    std::chrono::milliseconds pause{5};
    for (;;) {
        const Attempt attempt = AskOnce(address, request, deadline);
        if (attempt != Attempt::Refused)
            return attempt == Attempt::Answered;
        const auto now = std::chrono::steady_clock::now();
        if (now + pause >= lastTry)
            return false;
        ::poll(nullptr, 0, static_cast<int>(pause.count()));
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
}

} // namespace

bool RequestInstanceRaise(const QString& channel, std::chrono::milliseconds bound)
{
    return Ask(channel, kRequest, bound, std::chrono::milliseconds(0));
}

bool RequestInstanceHandover(const QString& channel, const QList<QByteArray>& arguments,
                             std::chrono::milliseconds bound, std::chrono::milliseconds retryFor)
{
    const QByteArray request = HandoverRequest(arguments);
    if (request.size() > kMaxHandoverBytes)
        return false;
    return Ask(channel, request, bound, retryFor);
}
