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
#include "tests/service/dbus/helper_commands.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <cstdio>

namespace {

const QString kService = QStringLiteral("org.quarn.Discovery1");
const QString kPath = QStringLiteral("/org/quarn/Discovery1");
const QString kInterface = QStringLiteral("org.quarn.Discovery1.Service");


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
        qrntest::PrintLine(text.join(QLatin1Char(' ')));
        if (resolveWhenAdded && signal.member() == QLatin1String("OnDeviceAdded")) {
            const QStringList device{signal.arguments().value(0).toString(), signal.arguments().value(1).toString()};
            qrntest::PrintLine(Call(QStringLiteral("Resolve"), QStringLiteral("ss"), device));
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
        qrntest::PrintLine(QStringLiteral("failed ") + connection.lastError().message());
        return 1;
    }
    CClient client(connection);
    qrntest::PrintLine(QStringLiteral("name ") + connection.baseService());

    return qrntest::RunCommands(application, [&](const QStringList& words) {
        const QString verb = words.value(0);
        if (verb == QLatin1String("call")) {
            qrntest::PrintLine(client.Call(words.value(1), words.value(2), words.mid(3)));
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
            qrntest::PrintLine(QStringLiteral("unknown ") + words.join(QLatin1Char(' ')));
        }
        qrntest::PrintLine(QStringLiteral("done"));
        return true;
    });
}

#include "bus_client_program.moc"
