#include "comms/dbc/dbc_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A parser over a text of its own, read a statement at a time.
struct Statements {
    explicit Statements(const std::string& text) : Parser(Filled(Store, text), nullptr, Reading) {}
    static DbcTextStore& Filled(DbcTextStore& store, const std::string& text)
    {
        store.File = text;
        return store;
    }
    DbcTextStore Store;
    DbcReading Reading;
    dbc::DbcParser Parser;
};

TEST(DbcStatements, EachStatementIsReadByItselfIntoTheModel)
{
    Statements s("BO_ 256 Engine: 8 ECU\n"
                 " SG_ Rpm : 7|16@0+ (1,0) [0|16000] \"rpm\" Logger\n"
                 "CM_ SG_ 256 Rpm \"Crank\";\n"
                 "BO_TX_BU_ 256 : ECU;\n"
                 "VAL_ 256 Rpm 0 \"Off\" ;\n");
    const DbcDatabase& database = s.Reading.Database;
    ASSERT_TRUE(s.Parser.Step());
    ASSERT_EQ(database.Messages.size(), 1u);
    EXPECT_EQ(database.Messages[0].Name, "Engine");
    EXPECT_TRUE(database.Messages[0].Signals.empty());
    ASSERT_TRUE(s.Parser.Step());
    ASSERT_EQ(database.Messages[0].Signals.size(), 1u);
    EXPECT_EQ(database.Messages[0].Signals[0].Unit, "rpm");
    ASSERT_TRUE(s.Parser.Step());
    EXPECT_EQ(database.Messages[0].Signals[0].Details().Comment, "Crank");
    // A keyword without a reader is read past and counted.
    ASSERT_TRUE(s.Parser.Step());
    EXPECT_EQ(s.Reading.Skipped["BO_TX_BU_"], 1);
    EXPECT_FALSE(s.Parser.Step());
    ASSERT_EQ(database.Messages[0].Signals[0].Details().ValueTable.size(), 1u);
    EXPECT_TRUE(s.Reading.Warnings.empty());
}

TEST(DbcStatements, EveryReadKeywordHasItsReaderAndOnlyThose)
{
    for (const char* keyword : {"VERSION", "NS_", "BS_", "BU_", "BO_", "SG_", "CM_", "BA_DEF_", "BA_DEF_DEF_", "BA_",
                                "VAL_", "SIG_VALTYPE_", "SG_MUL_VAL_"}) {
        SCOPED_TRACE(keyword);
        EXPECT_NE(dbc::DbcParser::ReaderOf(keyword), nullptr);
        EXPECT_TRUE(dbc::IsKeyword(keyword));
    }
    for (const char* keyword : {"BO_TX_BU_", "VAL_TABLE_", "EV_", "SIG_GROUP_", "Engine", ""}) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(dbc::DbcParser::ReaderOf(keyword), nullptr);
    }
}

TEST(DbcStatements, AFaultEndsOneStatementAndTheNextIsReadWhole)
{
    Statements s("BO_ 1 A: 8 E\n"
                 " SG_ S : 0|8@1+ (1,0) [0|255] \"\" E\n"
                 "CM_ SG_ 1 S\n"
                 " SG_ T : 8|8@1+ (1,0) [0|255] \"\" E\n");
    s.Parser.Step();
    s.Parser.Step();
    // The comment broken by the line after it: warned on its own line, and
    // the message still open for the signal that follows.
    ASSERT_TRUE(s.Parser.Step());
    ASSERT_EQ(s.Reading.Warnings.size(), 1u);
    EXPECT_EQ(s.Reading.Warnings[0].rfind("Line 3: ", 0), 0u) << s.Reading.Warnings[0];
    EXPECT_FALSE(s.Parser.Step());
    EXPECT_EQ(s.Reading.Database.Messages[0].Signals.size(), 2u);
    EXPECT_EQ(s.Parser.FirstFault().rfind("Line 3: ", 0), 0u);
    s.Parser.Close();
    EXPECT_EQ(s.Reading.Database.Messages[0].Signals.size(), 2u);
}

TEST(DbcStatements, ALineReadsAloneWhenItIsOneWholeStatement)
{
    const struct {
        const char* Line;
        bool Reads;
    } cases[] = {
        {"CM_ SG_ 256 Size \"In inches\";", true},
        {"BA_ \"GenMsgCycleTime\" BO_ 512 100; \r", true},
        {"BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;", true},
        // With an inch mark of its own.
        {"CM_ BO_ 2 \"17\" wheel\";", true},
        {"CM_ BO_ 2 \"17\" wheel;", false},
        // Words of a comment that begin with a keyword.
        {"BO_ 2 is not;", false},
        {"VAL_ tables as below\";", false},
        {"CM_ says so", false},
        {"BA_ is set;", false},
        // Two statements, or one that does not end with its ';'.
        {"CM_ \"a\"; CM_ \"b\";", false},
        {"BU_: ECU Dash", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(dbc::DbcParser::ReadsAlone(c.Line), c.Reads);
    }
}

} // namespace
