#include "service/process/command_line.h"

#include <cstdio>

namespace qrn {

namespace {

RegistrationToken TokenOf(const QString& argument)
{
    if (argument.size() < 2 || (argument[0] != QLatin1Char('-') && argument[0] != QLatin1Char('/')))
        return RegistrationToken::None;
    static const struct {
        const char* name;
        RegistrationToken token;
    } kTokens[] = {
        {"RegServer", RegistrationToken::RegServer},
        {"UnregServer", RegistrationToken::UnregServer},
        {"RegServerPerUser", RegistrationToken::RegServerPerUser},
        {"UnregServerPerUser", RegistrationToken::UnregServerPerUser},
        {"Service", RegistrationToken::Service},
    };
    const QString word = argument.mid(1);
    for (const auto& token : kTokens) {
        if (word.compare(QLatin1String(token.name), Qt::CaseInsensitive) == 0)
            return token.token;
    }
    return RegistrationToken::None;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--system")) {
            line.mode = RunMode::System;
        } else if (argument == QLatin1String("--session")) {
            line.mode = RunMode::Session;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.help = true;
        } else if (argument == QLatin1String("--version")) {
            line.version = true;
        } else if (argument.startsWith(QLatin1String("--allow-interfaces="))) {
            line.allowInterfaces = argument.mid(19).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (const RegistrationToken token = TokenOf(argument); token != RegistrationToken::None) {
            if (line.token == RegistrationToken::None)
                line.token = token;
        } else {
            line.unknown << argument;
        }
    }
    return line;
}

QString ServiceUsageText()
{
    return QStringLiteral(
        "Usage: quarn-discovery [--session | --system] [--allow-interfaces=a,b]\n"
        "       quarn-discovery -RegServer | -UnregServer | -RegServerPerUser | -UnregServerPerUser | -Service\n"
        "       quarn-discovery --help | -h | --version\n"
        "\n"
        "The discovery service: finds loggers by DNS-SD and through USB-CAN interfaces\n"
        "and serves org.quarn.Discovery2 on D-Bus.\n"
        "\n"
        "Modes:\n"
        "  --session    on the session bus, ending once no client has used it for\n"
        "               5 seconds; with a display it has a tray icon (the default)\n"
        "  --system     the machine's one service on the system bus, until stopped\n"
        "  --allow-interfaces=a,b\n"
        "               the interfaces the service's own mDNS server may use\n"
        "\n"
        "Registration (\"-\" or \"/\", any letter case), then the end:\n"
        "  -RegServer           the session bus activation file under the program's prefix\n"
        "  -UnregServer         removes it and the files of -Service\n"
        "  -RegServerPerUser    the user's own session bus activation file\n"
        "  -UnregServerPerUser  removes that\n"
        "  -Service             the systemd unit, the system bus activation file and policy\n"
        "\n"
        "  -h, --help   show this text and end\n"
        "  --version    show the program's version and end\n");
}

std::optional<int> AnswerInformationOptions(const CommandLine& line)
{
    if (line.help) {
        std::fputs(ServiceUsageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("quarn-discovery %s\n", QRN_SERVICE_VERSION);
        return 0;
    }
    for (const QString& argument : line.unknown) {
        if (argument.size() > 2 && argument.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "quarn-discovery: unknown option '%s'\nTry 'quarn-discovery --help' for more information.\n",
                         argument.toLocal8Bit().constData());
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace qrn
