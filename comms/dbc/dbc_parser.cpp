#include "comms/dbc/dbc_parser.h"

#include <utility>

namespace dbc {

DbcParser::DbcParser(DbcTextStore& store, DbcReadProgress* progress, DbcReading& reading)
    : m_reading(reading), m_in(store, progress, reading, TextsPair(store.File, &DbcParser::ReadsAlone)),
      m_model(store, reading), m_store(store), m_text(store.File)
{
    CountStatements(m_text);
}

bool DbcParser::ReadsAlone(std::string_view line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty() || line.back() != ';')
        return false;
    DbcTextStore store;
    store.File = std::string(line);
    DbcReading reading;
    DbcParser parser(store, nullptr, reading);
    // An inch mark of its own, read as part of its text, leaves it a
    // statement: two such lines may follow each other.
    return !parser.Step() && reading.Warnings.size() == parser.m_in.QuotesHeld() && reading.Notes.empty();
}

void DbcParser::Run()
{
    while (Step()) {
    }
    Close();
}

void DbcParser::Close()
{
    EndMessage();
    m_model.Finish();
}

bool DbcParser::Step()
{
    if (!m_started) {
        m_in.Start();
        m_started = true;
    }
    if (m_in.Peek().Kind == TokenKind::End)
        return false;
    const std::size_t first = m_in.BeginStatement();
    m_left = Left::Statement;
    m_endsMessage = false;
    try {
        const Token& token = m_in.Peek();
        if (token.Kind != TokenKind::Name)
            throw DbcFault(token.Line, Quoted(token.Value) + " where a section keyword was expected");
        Statement();
    } catch (const DbcFault& fault) {
        std::string what = fault.what();
        m_in.TakeBackToObject(what);
        if (m_firstFault.empty())
            m_firstFault = what;
        m_reading.Warnings.push_back(what + "; " + LeftOut());
        // The signals of a message left out are named in its warning.
        if (m_left == Left::Message)
            m_dropped = {&m_reading.Warnings, m_reading.Warnings.size() - 1, 0};
        // A broken line among a message's signals leaves the message open
        // for what follows it; its repeats are left out once it ends.
        if (m_endsMessage && m_in.Cut() && m_inMessage) {
            m_model.TakeUpAgain(m_current);
            m_endsMessage = false;
        }
        // Else it ends before the next statement is looked for: no SG_
        // that stands mid-line is then its signal.
        if (m_endsMessage)
            EndMessage();
        m_in.Resync(first, m_inMessage);
    }
    if (m_endsMessage)
        EndMessage();
    return m_in.Peek().Kind != TokenKind::End;
}

// The messages and the signals of each, counted from the lines that
// begin with their keywords, so that every list is made once at its
// size: a list grown by doubling holds up to twice what it needs.
void DbcParser::CountStatements(const std::string& text)
{
    // A line shorter than the shortest signal is not counted: the lists
    // never hold more than the file could fill.
    constexpr std::size_t kShortestSignal = 30;
    std::size_t messages = 0;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        if (text.compare(at, 4, "BO_ ") == 0) {
            ++messages;
            m_signalCounts.push_back(0);
        } else if (text.compare(at, 4, "SG_ ") == 0 && !m_signalCounts.empty() && end - at >= kShortestSignal) {
            ++m_signalCounts.back();
        }
        at = end + 1;
    }
    m_model.Reserve(messages);
}

std::string DbcParser::LeftOut() const
{
    switch (m_left) {
    case Left::ReadPast:
        return "read past to the next statement";
    case Left::Message:
        return m_leftName.empty() ? "the message left out" : "message " + DbcShownText(m_leftName) + " left out";
    case Left::Signal:
        // A keyword alone on its line leaves no signal out.
        if (m_leftName.empty())
            return m_in.Cut() ? "statement skipped" : "the signal left out";
        return "signal " + DbcShownText(m_leftName) + " left out";
    case Left::Statement:
        break;
    }
    return "statement skipped";
}

} // namespace dbc
