// qrn_test_bus_client: a client of the discovery service in a process of its
// own, written against the bus contract alone. It prints "name <unique
// name>", then takes one command a line on its standard input:
//   call MEMBER [SIGNATURE [ARGUMENT...]]  prints "reply MEMBER SIGNATURE VALUE..."
//                                          or "error MEMBER ERROR-NAME"
//   listen INTERFACE                       signals of the interface from now on
//                                          print "signal MEMBER ARGUMENT..."
//   resolve-when-added                     each OnDeviceAdded's handler calls
//                                          Resolve for the device
// Prints "done" after each command; ends when the input closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.quarn.Discovery1");
const QString kPath = QStringLiteral("/org/quarn/Discovery1");
const QString kInterface = QStringLiteral("org.quarn.Discovery1.Service");

void Print(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Bytes as numbers, everything else as Qt writes it.
QString Text(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::UChar)
        return QString::number(value.toUInt());
    return value.toString();
}

QVariant Argument(QChar type, const QString& text)
{
    switch (type.toLatin1()) {
    case 'i':
        return QVariant::fromValue<qint32>(text.toInt());
    case 'u':
        return QVariant::fromValue<quint32>(text.toUInt());
    case 'q':
        return QVariant::fromValue<quint16>(text.toUShort());
    case 'y':
        return QVariant::fromValue<uchar>(uchar(text.toUInt()));
    case 'b':
        return QVariant(text == QLatin1String("true"));
    default:
        return QVariant(text);
    }
}

class CClient : public QObject {
    Q_OBJECT

public:
    explicit CClient(const QDBusConnection& connection) : m_connection(connection) {}

    QString Call(const QString& member, const QString& signature, const QStringList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, member);
        for (int i = 0; i < signature.size(); ++i)
            message << Argument(signature[i], arguments.value(i));
        const QDBusMessage reply = m_connection.call(message, QDBus::Block, 30000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QStringList{QStringLiteral("error"), member, reply.errorName()}.join(QLatin1Char(' '));
        QStringList values{QStringLiteral("reply"), member, reply.signature()};
        for (const QVariant& value : reply.arguments())
            values << Text(value);
        return values.join(QLatin1Char(' '));
    }

    void Listen(const QString& interface, const QStringList& members)
    {
        for (const QString& member : members)
            m_connection.connect(QString(), kPath, interface, member, this, SLOT(OnSignal(QDBusMessage)));
    }

    bool resolveWhenAdded = false;

public slots:
    void OnSignal(const QDBusMessage& signal)
    {
        QStringList text{QStringLiteral("signal"), signal.member()};
        for (const QVariant& argument : signal.arguments())
            text << Text(argument);
        Print(text.join(QLatin1Char(' ')));
        if (resolveWhenAdded && signal.member() == QLatin1String("OnDeviceAdded")) {
            const QStringList device{signal.arguments().value(0).toString(), signal.arguments().value(1).toString()};
            Print(Call(QStringLiteral("Resolve"), QStringLiteral("ss"), device));
        }
    }

private:
    QDBusConnection m_connection;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (application.arguments().size() != 2) {
        std::fputs("usage: qrn_test_bus_client ADDRESS\n", stderr);
        return 2;
    }
    QDBusConnection connection = QDBusConnection::connectToBus(application.arguments()[1], QStringLiteral("client"));
    if (!connection.isConnected()) {
        Print(QStringLiteral("failed ") + connection.lastError().message());
        return 1;
    }
    CClient client(connection);
    Print(QStringLiteral("name ") + connection.baseService());

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            const QString verb = words.value(0);
            if (verb == QLatin1String("call")) {
                Print(client.Call(words.value(1), words.value(2), words.mid(3)));
            } else if (verb == QLatin1String("listen") && words.value(1) == QLatin1String("org.quarn.Discovery1.Events")) {
                client.Listen(words[1], {QStringLiteral("OnDevicesChanged"), QStringLiteral("OnDeviceChanged")});
            } else if (verb == QLatin1String("listen")) {
                client.Listen(words.value(1),
                              {QStringLiteral("OnDeviceAdded"), QStringLiteral("OnDeviceRemoved"),
                               QStringLiteral("OnDeviceLocationAdded"), QStringLiteral("OnDeviceLocationResolved"),
                               QStringLiteral("OnDeviceLocationRemoved")});
            } else if (verb == QLatin1String("resolve-when-added")) {
                client.resolveWhenAdded = true;
            } else {
                Print(QStringLiteral("unknown ") + words.join(QLatin1Char(' ')));
            }
            Print(QStringLiteral("done"));
        }
    });
    application.exec();
    return 0;
}

#include "bus_client_program.moc"
