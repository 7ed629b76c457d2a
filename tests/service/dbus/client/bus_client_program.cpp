// qrn_test_bus_client: a client of the discovery service in a process of its
// own, for the tests that end one abruptly.
//   qrn_test_bus_client ADDRESS "MEMBER [SIGNATURE [ARGUMENT...]]"...
// Prints "name <unique name>", then "reply <member> <values...>" for each
// call in turn and "ready"; then stays until its standard input closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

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

void Print(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: qrn_test_bus_client ADDRESS \"MEMBER [SIGNATURE [ARGUMENT...]]\"...\n", stderr);
        return 2;
    }
    QDBusConnection connection = QDBusConnection::connectToBus(arguments[1], QStringLiteral("client"));
    if (!connection.isConnected()) {
        Print(QStringLiteral("failed ") + connection.lastError().message());
        return 1;
    }
    Print(QStringLiteral("name ") + connection.baseService());
    for (const QString& call : arguments.mid(2)) {
        const QStringList parts = call.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.quarn.Discovery1"), QStringLiteral("/org/quarn/Discovery1"),
            QStringLiteral("org.quarn.Discovery1.Service"), parts.value(0));
        const QString signature = parts.value(1);
        for (int i = 0; i < signature.size(); ++i)
            message << Argument(signature[i], parts.value(2 + i));
        const QDBusMessage reply = connection.call(message, QDBus::Block, 30000);
        QStringList values{QStringLiteral("reply"), parts.value(0)};
        for (const QVariant& value : reply.arguments())
            values << value.toString();
        if (reply.type() == QDBusMessage::ErrorMessage)
            values << reply.errorName();
        Print(values.join(QLatin1Char(' ')));
    }
    Print(QStringLiteral("ready"));
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
