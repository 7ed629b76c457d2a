#include "comms/dbc_database.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cinttypes>

namespace {

const char* const kSymbols[] = {
    "NS_DESC_",       "CM_",         "BA_DEF_",     "BA_",           "VAL_",          "CAT_DEF_",
    "CAT_",           "FILTER",      "BA_DEF_DEF_", "EV_DATA_",      "ENVVAR_DATA_",  "SGTYPE_",
    "SGTYPE_VAL_",    "BA_DEF_SGTYPE_", "BA_SGTYPE_", "SIG_TYPE_REF_", "VAL_TABLE_", "SIG_GROUP_",
    "SIG_VALTYPE_",   "SIGTYPE_VALTYPE_", "BO_TX_BU_", "BA_DEF_REL_", "BA_REL_",       "BA_DEF_DEF_REL_",
    "BU_SG_REL_",     "BU_EV_REL_",  "BU_BO_REL_",  "SG_MUL_VAL_",
};

class CDbcText {
public:
    explicit CDbcText(std::string& out) : m_out(out) {}

    CDbcText& operator<<(std::string_view text)
    {
        m_out += text;
        return *this;
    }
    CDbcText& operator<<(const char* text)
    {
        m_out += text;
        return *this;
    }
    CDbcText& operator<<(char c)
    {
        m_out += c;
        return *this;
    }
    CDbcText& Unsigned(std::uint64_t value)
    {
        m_out += std::to_string(value);
        return *this;
    }
    CDbcText& Integer(std::int64_t value)
    {
        m_out += std::to_string(value);
        return *this;
    }
    // printf's %.11G, whatever the locale.
    CDbcText& Real(double value)
    {
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 11);
        std::transform(text, result.ptr, text, [](char c) { return static_cast<char>(std::toupper(c)); });
        m_out.append(text, result.ptr);
        return *this;
    }
    // A double quote inside would end the text early; it becomes a single
    // one. A backslash the reader would take as an escape (before another
    // or at the end) is doubled; any other stays as it is.
    CDbcText& Quoted(std::string_view text)
    {
        m_out += '"';
        for (std::size_t n = 0; n < text.size(); ++n) {
            const char c = text[n];
            if (c == '\\' && (n + 1 == text.size() || text[n + 1] == '\\' || text[n + 1] == '"'))
                m_out += "\\\\";
            else
                m_out += c == '"' ? '\'' : c;
        }
        m_out += '"';
        return *this;
    }
    CDbcText& Line()
    {
        m_out += "\r\n";
        return *this;
    }

private:
    std::string& m_out;
};

const char* DefinitionKeyword(DbcObjectKind object)
{
    switch (object) {
    case DbcNodeObject:
        return "BA_DEF_ BU_";
    case DbcMessageObject:
        return "BA_DEF_ BO_";
    case DbcSignalObject:
        return "BA_DEF_ SG_";
    case DbcNetwork:
        break;
    }
    return "BA_DEF_";
}

void WriteValue(CDbcText& text, const DbcAttributeValue& value)
{
    if (value.Type == DbcInteger)
        text.Integer(value.Integer);
    else
        text.Quoted(value.Text);
}

} // namespace

void WriteDbcFile(std::string& out, const DbcDatabase* database)
{
    if (database == nullptr)
        return;
    CDbcText text(out);
    text << "VERSION ";
    text.Quoted(database->Version).Line().Line().Line();

    text << "NS_ : ";
    text.Line();
    for (const char* symbol : kSymbols) {
        text << '\t' << symbol;
        text.Line();
    }
    text.Line();
    text << "BS_:";
    text.Line().Line();

    text << "BU_: ";
    for (std::size_t n = 0; n < database->Nodes.size(); ++n) {
        if (n > 0)
            text << ' ';
        text << database->Nodes[n].Name;
    }
    text.Line().Line().Line();

    for (const DbcMessage& message : database->Messages) {
        text << "BO_ ";
        text.Unsigned(message.Id) << ' ' << message.Name << ": ";
        text.Unsigned(message.Length) << ' ' << message.Transmitter;
        text.Line();
        for (const DbcSignal& signal : message.Signals) {
            text << " SG_ " << signal.Name << ' ' << ": ";
            text.Unsigned(signal.StartBit) << '|';
            text.Unsigned(signal.Length) << '@';
            text.Unsigned(signal.ByteOrder) << (signal.Signed ? '-' : '+') << " (";
            text.Real(signal.Factor) << ',';
            text.Real(signal.Offset) << ") [";
            text.Real(signal.Minimum) << '|';
            text.Real(signal.Maximum) << "] ";
            text.Quoted(signal.Unit) << "  ";
            const char* separator = "";
            for (const std::string_view receiver : signal.Receivers) {
                text << separator << receiver;
                separator = ",";
            }
            text.Line();
        }
        text.Line();
    }
    text.Line().Line();

    // Comments only where there are some: a database without them prints as it always has.
    for (const DbcNode& node : database->Nodes) {
        if (!node.Comment.empty()) {
            text << "CM_ BU_ " << node.Name << ' ';
            text.Quoted(node.Comment) << ';';
            text.Line();
        }
    }
    for (const DbcMessage& message : database->Messages) {
        if (!message.Comment.empty()) {
            text << "CM_ BO_ ";
            text.Unsigned(message.Id) << ' ';
            text.Quoted(message.Comment) << ';';
            text.Line();
        }
        for (const DbcSignal& signal : message.Signals) {
            if (!signal.Details().Comment.empty()) {
                text << "CM_ SG_ ";
                text.Unsigned(message.Id) << ' ' << signal.Name << ' ';
                text.Quoted(signal.Details().Comment) << ';';
                text.Line();
            }
        }
    }

    for (const DbcAttributeDefinition& definition : database->AttributeDefinitions) {
        text << DefinitionKeyword(definition.Object) << "  ";
        text.Quoted(definition.Name);
        if (definition.Type == DbcInteger) {
            text << " INT ";
            text.Integer(definition.Minimum) << ' ';
            text.Integer(definition.Maximum);
        } else {
            text << (definition.Type == DbcString ? " STRING " : " ENUM  ");
            for (std::size_t v = 0; v < definition.Values.size(); ++v) {
                if (v > 0)
                    text << ',';
                text.Quoted(definition.Values[v]);
            }
        }
        text << ';';
        text.Line();
    }
    for (const DbcAttributeDefinition& definition : database->AttributeDefinitions) {
        text << "BA_DEF_DEF_  ";
        text.Quoted(definition.Name) << ' ';
        if (definition.Type == DbcInteger)
            text.Integer(definition.DefaultInteger);
        else
            text.Quoted(definition.DefaultText);
        text << ';';
        text.Line();
    }
    for (const DbcMessage& message : database->Messages) {
        for (const DbcAttribute& attribute : message.Attributes) {
            text << "BA_ ";
            text.Quoted(attribute.Name) << " BO_ ";
            text.Unsigned(message.Id) << ' ';
            WriteValue(text, attribute.Value);
            text << ';';
            text.Line();
        }
    }
    for (const DbcMessage& message : database->Messages) {
        for (const DbcSignal& signal : message.Signals) {
            for (const DbcAttribute& attribute : signal.Details().Attributes) {
                text << "BA_ ";
                text.Quoted(attribute.Name) << " SG_ ";
                text.Unsigned(message.Id) << ' ' << signal.Name << ' ';
                WriteValue(text, attribute.Value);
                text << ';';
                text.Line();
            }
        }
    }
}

std::string MakeDbcIdentifier(const std::string& text)
{
    std::string name;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '_')
            name += c;
        else if (c == ' ')
            name += '_';
    }
    if (!text.empty() && text[0] >= '0' && text[0] <= '9')
        name.insert(name.begin(), '_');
    // An empty name would not parse.
    return name.empty() ? "Unknown" : name;
}

void FreeDbcDatabase(DbcDatabase* database)
{
    delete database;
}
