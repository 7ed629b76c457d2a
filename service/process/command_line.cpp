#include "service/process/command_line.h"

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

} // namespace qrn
