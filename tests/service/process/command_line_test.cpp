/*
 * Checks how a list of arguments becomes a CommandLine and how that result can end the program
 * early. ParseCommandLine sorts each argument into a token, a mode, an option or the unknown list.
 * AnswerInformationOptions then reads the parsed line and gives an exit code, or nullopt when the
 * program should go on.
 */
#include "service/process/command_line.h"

#include <gtest/gtest.h>

using namespace qrn;

namespace {

TEST(CommandLineTest, TokensInAnyCaseAfterEitherPrefix)
{
    const struct {
        const char* name;
        RegistrationToken token;
    } tokens[] = {
        {"RegServer", RegistrationToken::RegServer},
        {"UnregServer", RegistrationToken::UnregServer},
        {"RegServerPerUser", RegistrationToken::RegServerPerUser},
        {"UnregServerPerUser", RegistrationToken::UnregServerPerUser},
        {"Service", RegistrationToken::Service},
    };
    for (const auto& t : tokens) {
        const QString name = QString::fromLatin1(t.name);
        // Five names in three spellings with two prefixes make 30 arguments, each parsed alone.
        for (const QString& spelling : {name, name.toUpper(), name.toLower()}) {
            for (const char* prefix : {"-", "/"}) {
                const QString argument = QLatin1String(prefix) + spelling;
                const CommandLine line = ParseCommandLine({argument});
                EXPECT_EQ(line.token, t.token) << argument.toStdString();
                EXPECT_TRUE(line.unknown.isEmpty()) << argument.toStdString();
            }
        }
    }
}

TEST(CommandLineTest, TheFirstTokenDecidesAndModesAreSwitches)
{
    EXPECT_EQ(ParseCommandLine({"/unregserver", "-Service"}).token, RegistrationToken::UnregServer);
    EXPECT_EQ(ParseCommandLine({}).mode, RunMode::Session);
    EXPECT_EQ(ParseCommandLine({"--system"}).mode, RunMode::System);
    // For modes the last one wins, unlike the registration tokens above, where the first does.
    EXPECT_EQ(ParseCommandLine({"--system", "--session"}).mode, RunMode::Session);

    EXPECT_FALSE(ParseCommandLine({}).allowInterfaces);
    EXPECT_EQ(ParseCommandLine({"--allow-interfaces=eth0,,wlan0"}).allowInterfaces, (QStringList{"eth0", "wlan0"}));
    // An empty value gives a list that is set but empty, which differs from the unset one without
    // the option.
    EXPECT_EQ(ParseCommandLine({"--allow-interfaces="}).allowInterfaces, QStringList());

    // A token needs one dash or slash and its full name. Unknown arguments keep their order and
    // spelling.
    const CommandLine line = ParseCommandLine({"RegServer", "--RegServer", "-Reg", "--sytem"});
    EXPECT_EQ(line.token, RegistrationToken::None);
    EXPECT_EQ(line.unknown, (QStringList{"RegServer", "--RegServer", "-Reg", "--sytem"}));
}

TEST(CommandLineTest, HelpAndVersionAreSeenAmongOtherArguments)
{
    EXPECT_FALSE(ParseCommandLine({"--system"}).help);
    EXPECT_TRUE(ParseCommandLine({"--system", "--help"}).help);
    EXPECT_TRUE(ParseCommandLine({"-h"}).help);
    EXPECT_TRUE(ParseCommandLine({"-Service", "--version"}).version);
    EXPECT_TRUE(ParseCommandLine({"--version"}).unknown.isEmpty());
    // Help wins, whatever else the line holds; an unknown long option ends it with 2.
    EXPECT_EQ(AnswerInformationOptions(ParseCommandLine({"--bogus", "--help"})), std::optional<int>(0));
    EXPECT_EQ(AnswerInformationOptions(ParseCommandLine({"--bogus"})), std::optional<int>(2));
    // Neither is a long option, so both are unknown but do not end the program.
    EXPECT_EQ(AnswerInformationOptions(ParseCommandLine({"stray", "-x"})), std::nullopt);
    EXPECT_EQ(AnswerInformationOptions(ParseCommandLine({"--system"})), std::nullopt);
}

} // namespace
