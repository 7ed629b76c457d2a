// A stand-in for the discovery service in whole runs of the program: it owns
// the service's bus name on the session bus and answers the members the
// program calls from a file of device records (tests/discovery/STATIC_DEVICES.md).
//   kvr_static_discovery_peer RECORDS_FILE
// It writes "ready" on standard output once it owns the name.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>

#include <arpa/inet.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

const QString kBusName = QStringLiteral("org.quarn.Discovery1");
const QString kPath = QStringLiteral("/org/quarn/Discovery1");
const QString kInterface = QStringLiteral("org.quarn.Discovery1.Service");
const QString kEventsInterface = QStringLiteral("org.quarn.Discovery1.Events");
constexpr int kOk = 0;
constexpr int kFalse = 1;
constexpr int kFail = static_cast<int>(0x80004005u);
constexpr int kNotImplemented = static_cast<int>(0x80004001u);

struct PeerDevice {
    QString type;
    QString name;
    QString domain;
};

struct PeerAddress {
    qint16 family = 0;
    quint16 port = 0;
    QByteArray bytes = QByteArray(16, '\0');
    qint32 index = 0;
};

} // namespace

Q_DECLARE_METATYPE(PeerDevice)
Q_DECLARE_METATYPE(PeerAddress)

QDBusArgument& operator<<(QDBusArgument& argument, const PeerDevice& device)
{
    argument.beginStructure();
    argument << device.type << device.name << device.domain;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PeerDevice& device)
{
    argument.beginStructure();
    argument >> device.type >> device.name >> device.domain;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PeerAddress& address)
{
    argument.beginStructure();
    argument << address.family << address.port << address.bytes << address.index;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PeerAddress& address)
{
    argument.beginStructure();
    argument >> address.family >> address.port >> address.bytes >> address.index;
    argument.endStructure();
    return argument;
}

namespace {

struct Record {
    PeerDevice device;
    PeerAddress address;
    QString txt;
};

std::vector<Record> ReadRecords(const QString& path)
{
    std::vector<Record> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        Record record;
        record.device.domain = QStringLiteral("local");
        QStringList txt;
        for (const QString& field : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype equals = field.indexOf(QLatin1Char('='));
            if (equals < 0)
                continue;
            const QString key = field.left(equals);
            const QString value = field.mid(equals + 1);
            if (key == QLatin1String("service")) {
                record.device.type = value;
            } else if (key == QLatin1String("name")) {
                record.device.name = value;
            } else if (key == QLatin1String("address")) {
                const QByteArray text = value.toLatin1();
                unsigned char bytes[16] = {};
                if (inet_pton(AF_INET, text.constData(), bytes) == 1)
                    record.address.family = 2;
                else if (inet_pton(AF_INET6, text.constData(), bytes) == 1)
                    record.address.family = 23;
                record.address.bytes = QByteArray(reinterpret_cast<const char*>(bytes), 16);
            } else if (key == QLatin1String("port")) {
                record.address.port = static_cast<quint16>(value.toUInt());
            } else if (key == QLatin1String("ifindex")) {
                record.address.index = value.toInt();
            } else {
                txt << key + QStringLiteral("=\"") + value + QLatin1Char('"');
            }
        }
        record.txt = txt.join(QLatin1Char(' '));
        if (record.address.family != 0)
            records.push_back(record);
    }
    return records;
}

class CPeerObject final : public QDBusVirtualObject {
public:
    explicit CPeerObject(std::vector<Record> records) : m_records(std::move(records)) {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.quarn.Discovery1.Service\"/>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kInterface)
            return false;
        connection.send(Answer(message));
        // As the service does once a type's devices are known: a cache that
        // lists only on events then asks for them.
        if (message.member() == QLatin1String("AddServiceType"))
            connection.send(QDBusMessage::createSignal(kPath, kEventsInterface, QStringLiteral("OnDevicesChanged")));
        return true;
    }

private:
    QDBusMessage Answer(const QDBusMessage& message)
    {
        const QString member = message.member();
        const QVariantList in = message.arguments();
        const QString client = message.service();
        std::vector<QString>& types = m_types[client];
        if (member == QLatin1String("AddServiceType")) {
            types.push_back(in.value(0).toString());
            return message.createReply(QVariantList{kOk});
        }
        if (member == QLatin1String("RemoveServiceType")) {
            const auto found = std::find(types.begin(), types.end(), in.value(0).toString());
            if (found == types.end())
                return message.createReply(QVariantList{kFalse});
            types.erase(found);
            return message.createReply(QVariantList{kOk});
        }
        if (member == QLatin1String("Devices")) {
            QList<PeerDevice> devices;
            for (const Record& record : m_records) {
                if (std::find(types.begin(), types.end(), record.device.type) != types.end())
                    devices << record.device;
            }
            return message.createReply(QVariantList{kOk, QVariant::fromValue(devices)});
        }
        if (member == QLatin1String("Advise"))
            return message.createReply(QVariantList{kOk, 1u});
        if (member == QLatin1String("Unadvise") || member == QLatin1String("Release")) {
            if (member == QLatin1String("Release"))
                m_types.erase(client);
            return message.createReply(QVariantList{kOk});
        }
        const Record* record = Find(in.value(0).toString(), in.value(1).toString());
        if (member == QLatin1String("Resolve"))
            return message.createReply(QVariantList{record ? kOk : kFail});
        if (member == QLatin1String("Device") && record)
            return message.createReply(QVariantList{kOk, QVariant::fromValue(record->device)});
        if (member == QLatin1String("DeviceProperties") && record && !record->txt.isEmpty())
            return message.createReply(QVariantList{kOk, record->txt});
        if (member == QLatin1String("DeviceAddress") && record)
            return message.createReply(QVariantList{kOk, QVariant::fromValue(record->address)});
        for (const char* known : {"Device", "DeviceProperties", "DeviceAddress"}) {
            if (member == QLatin1String(known))
                return message.createReply(QVariantList{kFail});
        }
        return message.createReply(QVariantList{kNotImplemented});
    }

    const Record* Find(const QString& type, const QString& name) const
    {
        for (const Record& record : m_records) {
            if (record.device.type == type && record.device.name == name)
                return &record;
        }
        return nullptr;
    }

    std::vector<Record> m_records;
    std::map<QString, std::vector<QString>> m_types; // per client
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvr_static_discovery_peer RECORDS_FILE\n");
        return 2;
    }
    qDBusRegisterMetaType<PeerDevice>();
    qDBusRegisterMetaType<PeerAddress>();
    qDBusRegisterMetaType<QList<PeerDevice>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "kvr_static_discovery_peer: no session bus\n");
        return 1;
    }
    CPeerObject object(ReadRecords(QString::fromLocal8Bit(argv[1])));
    if (!bus.registerVirtualObject(kPath, &object) || !bus.registerService(kBusName)) {
        std::fprintf(stderr, "kvr_static_discovery_peer: cannot own %s\n", qPrintable(kBusName));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
