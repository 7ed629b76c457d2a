// qrn_test_bus_client: a client of the discovery service in a process of its
// own, written against the bus contract alone.
//   qrn_test_bus_client ADDRESS [COMMAND...]
// It prints "name <unique name>", runs each COMMAND given (one argument a
// command line), then takes one command a line on its standard input:
//   call MEMBER [SIGNATURE [ARGUMENT...]]  prints "reply MEMBER SIGNATURE VALUE..."
//                                          or "error MEMBER ERROR-NAME"
//   listen                                 every browse's signals from now on
//                                          print "signal MEMBER ARGUMENT..."
//   resolve-when-added                     each DeviceAdded's handler calls
//                                          Resolve for the device
//   call-long MEMBER BYTES                 MEMBER with one string of BYTES bytes
//   call-nested MEMBER OUTER INNER         MEMBER of the target with OUTER arrays
//                                          of INNER numbers (aau); for Set, as the
//                                          value of QCBBitrate
//   call-pairs COUNT VALUE-BYTES           SetAnnounceProperties with COUNT items
//                                          "kINDEX", a value of VALUE-BYTES bytes
//   poll-devices PERIOD-MS COUNT           ListDevices COUNT times, PERIOD-MS apart;
//                                          prints "slowest MS ANSWERED"
//   target PATH INTERFACE                  calls go to the object and interface
//                                          from now on
//   listen-at PATH INTERFACE MEMBER...     those signals of the object ("any":
//                                          of every object) print
//                                          "signal MEMBER ARGUMENT..."
//   resolves COUNT WAIT-MS TYPE NAME       COUNT resolves sent at once, then as
//                                          answered
//   answered WAIT-MS                       "answered COUNT": the resolves sent so
//                                          far with their answer, once all have
//                                          one or the wait has passed
//   send COUNT MEMBER [SIGNATURE [ARGUMENT...]]
//                                          COUNT calls sent at once, not waited for
//   outcomes WAIT-MS                       "outcomes OUTCOME...": of each call sent
//                                          so far "ok", "pending" or the last part
//                                          of its error's name, once all have
//                                          their answer or the wait has passed
// Structures print as (a,b), arrays as [a,b], dictionaries as {k=v,...},
// byte arrays as their text.
// Prints "done" after each command; ends when the input closes.
#include "tests/service/dbus/helper_commands.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString kService = QStringLiteral("org.quarn.Discovery2");
const QString kPath = QStringLiteral("/org/quarn/Discovery2");
const QString kInterface = QStringLiteral("org.quarn.Discovery2");
const QString kBrowser = QStringLiteral("org.quarn.Discovery2.Browser");


QString Text(const QVariant& value);

QString ArgumentText(const QDBusArgument& argument)
{
    QStringList items;
    switch (argument.currentType()) {
    case QDBusArgument::StructureType:
        argument.beginStructure();
        while (!argument.atEnd())
            items << ArgumentText(argument);
        argument.endStructure();
        return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
    case QDBusArgument::ArrayType:
        if (argument.currentSignature() == QLatin1String("ay")) {
            QByteArray bytes;
            argument >> bytes;
            return QString::fromUtf8(bytes);
        }
        argument.beginArray();
        while (!argument.atEnd())
            items << ArgumentText(argument);
        argument.endArray();
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    case QDBusArgument::MapType:
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            const QString key = ArgumentText(argument);
            items << key + QLatin1Char('=') + ArgumentText(argument);
            argument.endMapEntry();
        }
        argument.endMap();
        return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    default:
        return Text(argument.asVariant());
    }
}

// Bytes as numbers, everything else as Qt writes it.
QString Text(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::UChar)
        return QString::number(value.toUInt());
    if (value.canConvert<QDBusArgument>())
        return ArgumentText(value.value<QDBusArgument>());
    if (value.canConvert<QDBusVariant>())
        return Text(value.value<QDBusVariant>().variant());
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    if (value.metaType().id() == QMetaType::QStringList)
        return QLatin1Char('[') + value.toStringList().join(QLatin1Char(',')) + QLatin1Char(']');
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
    case 'd':
        return QVariant(text.toDouble());
    case 'b':
        return QVariant(text == QLatin1String("true"));
    case 'o':
        return QVariant::fromValue(QDBusObjectPath(text));
    case 'v':
        // "TYPE:VALUE", one basic type.
        return QVariant::fromValue(QDBusVariant(Argument(text.front(), text.mid(2))));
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
        QDBusMessage message = QDBusMessage::createMethodCall(kService, m_path, m_interface, member);
        for (int i = 0; i < signature.size(); ++i)
            message << Argument(signature[i], arguments.value(i));
        return Send(message);
    }

    QString CallLong(const QString& member, qsizetype bytes)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, member);
        message << QString(bytes, QLatin1Char('x'));
        return Send(message);
    }

    QString CallNested(const QString& member, int outer, int inner)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, m_path, m_interface, member);
        const QList<QList<uint>> items(outer, QList<uint>(inner, 7u));
        if (member == QLatin1String("Set"))
            message << kInterface << QStringLiteral("QCBBitrate") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(items)));
        else
            message << QVariant::fromValue(items);
        return Send(message);
    }

    QString CallPairs(int count, int valueBytes)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("SetAnnounceProperties"));
        QMap<QString, QByteArray> items;
        for (int i = 0; i < count; ++i)
            items.insert(QStringLiteral("k%1").arg(i), QByteArray(valueBytes, 'v'));
        message << QVariant::fromValue(items);
        return Send(message);
    }

    // The slowest answer in ms, then how many came.
    QString PollDevices(int periodMs, int count)
    {
        qint64 slowest = 0;
        int answered = 0;
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            const QDBusMessage reply = m_connection.call(
                QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ListDevices")), QDBus::Block,
                30000);
            slowest = std::max(slowest, timer.elapsed());
            answered += reply.type() == QDBusMessage::ReplyMessage ? 1 : 0;
            // The pace the check asks for, not a wait for anything.
            if (timer.elapsed() < periodMs)
                QThread::msleep(unsigned(periodMs - timer.elapsed()));
        }
        return QStringLiteral("slowest %1 %2").arg(slowest).arg(answered);
    }

    // Sends `count` resolves of the device at once, then says as Answered.
    QString Resolves(int count, int waitMs, const QString& type, const QString& name)
    {
        for (int i = 0; i < count; ++i) {
            QDBusMessage resolve = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Resolve"));
            resolve << type << name;
            m_resolves.push_back(m_connection.asyncCall(resolve, 30000));
        }
        return Answered(waitMs);
    }

    // How many of the resolves sent have their answer, once all have or
    // the wait has passed.
    QString Answered(int waitMs)
    {
        const auto answered = [&] {
            return std::count_if(m_resolves.begin(), m_resolves.end(),
                                 [](const QDBusPendingCall& call) { return call.isFinished(); });
        };
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (answered() == qsizetype(m_resolves.size()) || timer.elapsed() >= waitMs)
                loop.quit();
        });
        look.start(10);
        loop.exec();
        return QStringLiteral("answered %1").arg(answered());
    }

    void SendAtOnce(int count, const QString& member, const QString& signature, const QStringList& arguments)
    {
        for (int i = 0; i < count; ++i) {
            QDBusMessage message = QDBusMessage::createMethodCall(kService, m_path, m_interface, member);
            for (int j = 0; j < signature.size(); ++j)
                message << Argument(signature[j], arguments.value(j));
            m_sent.push_back(m_connection.asyncCall(message, 30000));
        }
    }

    QString Outcomes(int waitMs)
    {
        WaitUntil(waitMs, [&] {
            return std::all_of(m_sent.begin(), m_sent.end(), [](const QDBusPendingCall& call) { return call.isFinished(); });
        });
        QStringList outcomes{QStringLiteral("outcomes")};
        for (const QDBusPendingCall& call : m_sent) {
            if (!call.isFinished())
                outcomes << QStringLiteral("pending");
            else if (call.isError())
                outcomes << call.error().name().section(QLatin1Char('.'), -1);
            else
                outcomes << QStringLiteral("ok");
        }
        return outcomes.join(QLatin1Char(' '));
    }

    // Runs the event loop until the condition holds or the wait has passed.
    static void WaitUntil(int waitMs, const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (done() || timer.elapsed() >= waitMs)
                loop.quit();
        });
        look.start(10);
        if (!done())
            loop.exec();
    }

    QString Send(const QDBusMessage& message)
    {
        const QString member = message.member();
        const QDBusMessage reply = m_connection.call(message, QDBus::Block, 30000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QStringList{QStringLiteral("error"), member, reply.errorName()}.join(QLatin1Char(' '));
        QStringList values{QStringLiteral("reply"), member, reply.signature()};
        for (const QVariant& value : reply.arguments())
            values << Text(value);
        return values.join(QLatin1Char(' '));
    }

    void Target(const QString& path, const QString& interface)
    {
        m_path = path;
        m_interface = interface;
    }

    void ListenAt(const QString& path, const QString& interface, const QStringList& members)
    {
        // "any": every object's.
        const QString object = path == QLatin1String("any") ? QString() : path;
        for (const QString& member : members)
            m_connection.connect(QString(), object, interface, member, this, SLOT(OnSignal(QDBusMessage)));
    }

    bool resolveWhenAdded = false;

public slots:
    void OnSignal(const QDBusMessage& signal)
    {
        QStringList text{QStringLiteral("signal"), signal.member()};
        for (const QVariant& argument : signal.arguments())
            text << Text(argument);
        qrntest::PrintLine(text.join(QLatin1Char(' ')));
        if (resolveWhenAdded && signal.member() == QLatin1String("DeviceAdded")) {
            const QStringList device{signal.arguments().value(1).toString(), signal.arguments().value(2).toString()};
            QDBusMessage resolve = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Resolve"));
            resolve << device[0] << device[1];
            qrntest::PrintLine(Send(resolve));
        }
    }

private:
    QDBusConnection m_connection;
    std::vector<QDBusPendingCall> m_resolves;
    std::vector<QDBusPendingCall> m_sent;
    QString m_path = kPath;
    QString m_interface = kInterface;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (application.arguments().size() < 2) {
        std::fputs("usage: qrn_test_bus_client ADDRESS [COMMAND...]\n", stderr);
        return 2;
    }
    QDBusConnection connection = QDBusConnection::connectToBus(application.arguments()[1], QStringLiteral("client"));
    if (!connection.isConnected()) {
        qrntest::PrintLine(QStringLiteral("failed ") + connection.lastError().message());
        return 1;
    }
    qDBusRegisterMetaType<QMap<QString, QByteArray>>();
    qDBusRegisterMetaType<QList<QList<uint>>>();
    CClient client(connection);
    qrntest::PrintLine(QStringLiteral("name ") + connection.baseService());

    const auto command = [&](const QStringList& words) {
        const QString verb = words.value(0);
        if (verb == QLatin1String("call")) {
            qrntest::PrintLine(client.Call(words.value(1), words.value(2), words.mid(3)));
        } else if (verb == QLatin1String("listen")) {
            client.ListenAt(QStringLiteral("any"), kBrowser,
                            {QStringLiteral("DeviceAdded"), QStringLiteral("DeviceChanged"),
                             QStringLiteral("DeviceRemoved"), QStringLiteral("AllForNow")});
        } else if (verb == QLatin1String("call-long")) {
            qrntest::PrintLine(client.CallLong(words.value(1), words.value(2).toLongLong()));
        } else if (verb == QLatin1String("call-nested") && words.size() == 4) {
            qrntest::PrintLine(client.CallNested(words[1], words[2].toInt(), words[3].toInt()));
        } else if (verb == QLatin1String("call-pairs")) {
            qrntest::PrintLine(client.CallPairs(words.value(1).toInt(), words.value(2).toInt()));
        } else if (verb == QLatin1String("poll-devices")) {
            qrntest::PrintLine(client.PollDevices(words.value(1).toInt(), words.value(2).toInt()));
        } else if (verb == QLatin1String("target") && words.size() == 3) {
            client.Target(words[1], words[2]);
        } else if (verb == QLatin1String("listen-at") && words.size() >= 4) {
            client.ListenAt(words[1], words[2], words.mid(3));
        } else if (verb == QLatin1String("resolves") && words.size() == 5) {
            qrntest::PrintLine(client.Resolves(words[1].toInt(), words[2].toInt(), words[3], words[4]));
        } else if (verb == QLatin1String("answered") && words.size() == 2) {
            qrntest::PrintLine(client.Answered(words[1].toInt()));
        } else if (verb == QLatin1String("send") && words.size() >= 3) {
            client.SendAtOnce(words[1].toInt(), words[2], words.value(3), words.mid(4));
        } else if (verb == QLatin1String("outcomes") && words.size() == 2) {
            qrntest::PrintLine(client.Outcomes(words[1].toInt()));
        } else if (verb == QLatin1String("resolve-when-added")) {
            client.resolveWhenAdded = true;
        } else {
            qrntest::PrintLine(QStringLiteral("unknown ") + words.join(QLatin1Char(' ')));
        }
        qrntest::PrintLine(QStringLiteral("done"));
        return true;
    };
    for (const QString& line : application.arguments().mid(2))
        command(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return qrntest::RunCommands(application, command);
}

#include "bus_client_program.moc"
