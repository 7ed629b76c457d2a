#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

// A lock on a name, shared by the user's processes, that the system frees when
// the holding process ends in any way, a kill included. It lives as a file
// lock in the user's runtime folder; opening the name again, even in the same
// process, does not get the lock while it is held.
class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    InstanceLock() = default;
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result Acquire(const QString& name);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Lets a later copy of the program ask this copy to bring its window forward,
// or hand it its command line: a local socket in the user's runtime folder,
// taken only by the holder of its own lock, that answers requests from
// processes of the same user.
class InstanceRaiseServer : public QObject {
    Q_OBJECT

public:
    explicit InstanceRaiseServer(QObject* parent = nullptr);
    ~InstanceRaiseServer() override;

    // False when another process listens on the channel or the socket cannot
    // be made.
    bool Listen(const QString& channel);
    void Close();
    bool IsListening() const { return m_listenFd >= 0; }

signals:
    // Emitted in the server's thread; the request is answered afterwards.
    void RaiseRequested();
    // A later copy's arguments, as its bytes; answered once every slot returned.
    void HandoverRequested(const QList<QByteArray>& arguments);

private:
    struct Connection;
    Connection* Find(int fd) const;
    void Accept();
    // True when it read part of a request and more is to come.
    bool ReadRequest(int fd);
    void Answering(Connection& connection);
    void Drop(int fd);
    // Drops the connections that have not sent a whole request in time.
    void DropLate();

    InstanceLock m_lock;
    int m_listenFd = -1;
    QString m_socketPath;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    QTimer* m_lateTimer = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

// Asks the copy listening on the channel to bring its window forward; true when
// it answered within the bound.
bool RequestInstanceRaise(const QString& channel, std::chrono::milliseconds bound);

// Hands the arguments to the copy listening on the channel; true when it took
// them within the bound. Refused, or closed before it answered (a copy still
// starting, or busy with a burst of others), it tries again until retryFor
// has passed. False, sending nothing, when they are too long for one request.
bool RequestInstanceHandover(const QString& channel, const QList<QByteArray>& arguments,
                             std::chrono::milliseconds bound,
                             std::chrono::milliseconds retryFor = std::chrono::milliseconds(0));
