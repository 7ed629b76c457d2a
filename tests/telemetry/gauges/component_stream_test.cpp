/*
 * Pins down a tagged binary component format byte by byte, in both directions. The reader tests
 * feed hand-built bytes to a reader and check the decoded values, the limits on length and
 * nesting, and the error types. The writer test checks which encoding is chosen and reads the
 * results back. The property tests describe a small sample class in a table of getters, setters,
 * defaults and ranges, then use that table to write a component, read it into a fresh object and
 * reject input that doesn't match it.
 */
#include "telemetry/gauges/component_stream.h"

#include "foundation/file_exceptions.h"
#include "telemetry/gauges/stream_properties.h"

#include <QObject>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error. Zero bytes are
// kept, because the string grows by push_back and not from a C literal.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

// Decodes a single value and also expects the input to be used up, so a decoder that stops short
// fails here even when the value looks right. Exceptions from the reader pass through to the
// caller.
CStreamValue ReadOne(const std::string& bytes)
{
    std::istringstream in(bytes);
    CComponentReader reader(in);
    CStreamValue value = reader.ReadValue();
    EXPECT_EQ(reader.BytesLeft(), 0) << "bytes left after the value";
    return value;
}

TEST(ComponentStreamReader, ReadsEveryValueKind)
{
    struct Case {
        std::string bytes;
        EStreamValue kind;
        std::int64_t integer;
        std::string text;
    };
    // The first byte is the kind and the payload follows, low byte first: 0x18 0xFC is 0xFC18,
    // which as a signed 16-bit number is -1000. Kind 0x06 has a one-byte length, while 0x0A, 0x0C,
    // 0x12 and 0x14 have four. For 0x12 the length counts 16-bit units, so 2 means four bytes.
    // Wide and UTF-8 text both end up with the single byte 0xE9 for the accented letter.
    const Case cases[] = {
        {Bytes({0x00}), EStreamValue::Null, 0, ""},
        {Bytes({0x02, 0xFE}), EStreamValue::Int8, -2, ""},
        {Bytes({0x03, 0x18, 0xFC}), EStreamValue::Int16, -1000, ""},
        {Bytes({0x04, 0x40, 0x0D, 0x03, 0x00}), EStreamValue::Int32, 200000, ""},
        {Bytes({0x13, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}), EStreamValue::Int64, 4294967296LL, ""},
        {Bytes({0x06, 0x02, 'h', 'i'}), EStreamValue::String, 0, "hi"},
        {Bytes({0x07, 0x05, 'c', 'l', 'R', 'e', 'd'}), EStreamValue::Ident, 0, "clRed"},
        {Bytes({0x08}), EStreamValue::False, 0, ""},
        {Bytes({0x09}), EStreamValue::True, 1, ""},
        {Bytes({0x0A, 0x03, 0, 0, 0, 1, 2, 3}), EStreamValue::Binary, 0, Bytes({1, 2, 3})},
        {Bytes({0x0C, 0x03, 0, 0, 0, 'a', 'b', 'c'}), EStreamValue::LString, 0, "abc"},
        {Bytes({0x0D}), EStreamValue::Nil, 0, ""},
        {Bytes({0x12, 0x02, 0, 0, 0, 'o', 0, 0xE9, 0}), EStreamValue::WString, 0, "o\xE9"},
        {Bytes({0x14, 0x03, 0, 0, 0, 'o', 0xC3, 0xA9}), EStreamValue::Utf8String, 0, "o\xE9"},
    };
    for (const Case& c : cases) {
        const CStreamValue value = ReadOne(c.bytes);
        EXPECT_EQ(value.Kind, c.kind) << int(c.bytes[0]);
        EXPECT_EQ(value.Integer, c.integer) << int(c.bytes[0]);
        EXPECT_EQ(value.Text, c.text) << int(c.bytes[0]);
    }

    // Floats, currency and dates.
    EXPECT_DOUBLE_EQ(ReadOne(Bytes({0x0F, 0x00, 0x00, 0xC0, 0x3F})).Real, 1.5);
    EXPECT_DOUBLE_EQ(ReadOne(Bytes({0x15, 0, 0, 0, 0, 0, 0, 0x04, 0xC0})).Real, -2.5);
    EXPECT_DOUBLE_EQ(ReadOne(Bytes({0x11, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})).Real, 1.0);
    // Currency is a 64-bit integer in ten-thousandths: 0x50 0xC3 is 50000, which reads as 5.0.
    EXPECT_DOUBLE_EQ(ReadOne(Bytes({0x10, 0x50, 0xC3, 0, 0, 0, 0, 0, 0})).Real, 5.0);
    // 3.0 as ten bytes: mantissa 0xC000000000000000, exponent 16384.
    EXPECT_DOUBLE_EQ(ReadOne(Bytes({0x05, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40})).Real, 3.0);

    // A set, a list, a collection of two items (one with its order value).
    const CStreamValue set = ReadOne(Bytes({0x0B, 0x06, 'f', 's', 'B', 'o', 'l', 'd', 0x00}));
    // A set is a run of length-prefixed names closed by an empty one, the final 0x00.
    EXPECT_EQ(set.Names, (std::vector<std::string>{"fsBold"}));
    // List items carry their own kinds and a zero byte closes the list: an Int8 of 5, then an
    // Int16 of 0x0100, which is 256.
    const CStreamValue list = ReadOne(Bytes({0x01, 0x02, 0x05, 0x03, 0x00, 0x01, 0x00}));
    ASSERT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(list.Items[1].Integer, 256);
    // First item: 0x01 opens it, property A holds the Int8 1, and 0x00 closes it. The second has
    // the order value 3 (0x02 0x03) before its 0x01 and no properties. The last 0x00 ends the
    // collection. What is checked is that ReadOne finds no bytes left.
    ReadOne(Bytes({0x0E, 0x01, 0x01, 'A', 0x02, 0x01, 0x00, 0x02, 0x03, 0x01, 0x00, 0x00}));
}

TEST(ComponentStreamReader, LengthsBeyondTheBytesLeftAreAFormatError)
{
    // Each input ends before its value is complete. The wide string matters for overflow too: 2^30
    // units are 2^31 bytes, one more than a signed 32-bit count can hold.
    const std::string cases[] = {
        Bytes({0x06, 0x05, 'a', 'b'}),                  // short string
        Bytes({0x0C, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}),     // long string of 2 GB
        Bytes({0x0C, 0xFF, 0xFF, 0xFF, 0xFF}),          // negative length
        Bytes({0x12, 0x00, 0x00, 0x00, 0x40}),          // wide string of 2^30 units
        Bytes({0x0A, 0x10, 0x00, 0x00, 0x00, 1, 2}),    // binary
        Bytes({0x04, 0x01, 0x02}),                      // int32
        Bytes({0x01, 0x02, 0x05}),                      // list without its end
        Bytes({0x0B, 0x02, 'a', 'b'}),                  // set without its end
        Bytes({}),                                      // nothing at all
    };
    for (const std::string& bytes : cases) {
        std::istringstream in(bytes);
        CComponentReader reader(in);
        EXPECT_THROW(reader.ReadValue(), EFileFormat) << bytes.size();
    }
}

TEST(ComponentStreamReader, NestingStopsAtSixteen)
{
    // Opens the given number of lists and then closes them all, so depth 2 is 01 01 00 00. The
    // bytes are well formed at each depth, which leaves the nesting limit as the reason for a
    // failure.
    auto nested = [](int depth) {
        std::string bytes(static_cast<std::size_t>(depth), '\x01');
        bytes += std::string(static_cast<std::size_t>(depth), '\x00');
        return bytes;
    };
    // Sixteen levels are the last accepted depth; the seventeenth raises EReadError, not the
    // EFileFormat expected for truncated values.
    EXPECT_NO_THROW(ReadOne(nested(16)));
    std::istringstream in(nested(17));
    CComponentReader reader(in);
    EXPECT_THROW(reader.ReadValue(), EReadError);
    // Unknown kinds are no value at all.
    std::istringstream unknown(Bytes({0x16}));
    CComponentReader unknownReader(unknown);
    EXPECT_THROW(unknownReader.ReadValue(), EReadError);
}

TEST(ComponentStreamReader, AFlagByteAndItsChildPositionOpenAComponent)
{
    // The low bits of 0xF2 announce a child position, stored as an ordinary integer value (0x02
    // 0x03, position 3). The reader has to step over it to reach the class name T and the name n.
    // The closing 0x00 is an empty property name, which marks the end of the properties.
    std::istringstream in(Bytes({0xF2, 0x02, 0x03, 0x01, 'T', 0x01, 'n', 0x00}));
    CComponentReader reader(in);
    std::string className;
    std::string name;
    reader.ReadComponentHeader(className, name);
    EXPECT_EQ(className, "T");
    EXPECT_EQ(name, "n");
    EXPECT_EQ(reader.ReadPropertyName(), "");
}

TEST(ComponentStreamReader, ATrailingStringIsReadOnlyWhenItFits)
{
    struct Case {
        std::string bytes;
        bool read;
        std::string text;
    };
    // A string counts as present only if its tag, its whole length field and all its characters
    // are there. The fourth case is cut off inside the length field itself.
    const Case cases[] = {
        {Bytes({0x06, 0x02, 'o', 'k'}), true, "ok"},
        {Bytes({0x06, 0x05, 'o', 'k'}), false, ""},
        {Bytes({0x0C, 0x02, 0, 0, 0, 'o', 'k'}), true, "ok"},
        {Bytes({0x0C, 0x02, 0, 0}), false, ""},
        // The next item's tag, 5, is no string.
        {Bytes({0x05, 0x00, 0x00, 0x00}), false, ""},
        {Bytes({}), false, ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        CComponentReader reader(in);
        std::string text;
        EXPECT_EQ(reader.ReadStringIfThere(text), c.read) << c.bytes.size();
        EXPECT_EQ(text, c.text);
        // Nothing is consumed when nothing is read.
        EXPECT_EQ(reader.BytesLeft(), c.read ? 0 : static_cast<std::int64_t>(c.bytes.size()));
    }
}

TEST(ComponentStreamWriter, IntegersTakeTheSmallestKindAndLongTextsTheLongForm)
{
    // The values sit on the edges of the ranges: -128 still fits one byte while 128 needs two, and
    // -32768 fits two while 32768 needs four. The last one is 0x8000000F as a signed 32-bit
    // number, stored low byte first.
    const std::pair<std::int64_t, std::string> integers[] = {
        {0, Bytes({0x02, 0x00})},
        {-128, Bytes({0x02, 0x80})},
        {128, Bytes({0x03, 0x80, 0x00})},
        {-32768, Bytes({0x03, 0x00, 0x80})},
        {32768, Bytes({0x04, 0x00, 0x80, 0x00, 0x00})},
        {-2147483633, Bytes({0x04, 0x0F, 0x00, 0x00, 0x80})},
    };
    for (const auto& [value, bytes] : integers) {
        CComponentWriter writer;
        writer.WriteInteger(value);
        EXPECT_EQ(writer.Bytes(), bytes) << value;
        EXPECT_EQ(ReadOne(writer.Bytes()).Integer, value);
    }
    CComponentWriter writer;
    // 255 is the largest length that fits the short form's single length byte; one character more
    // switches to kind 0x0C with a four-byte length.
    writer.WriteString(std::string(255, 'x'));
    EXPECT_EQ(writer.Bytes().substr(0, 2), Bytes({0x06, 0xFF}));
    CComponentWriter longWriter;
    longWriter.WriteString(std::string(256, 'x'));
    EXPECT_EQ(longWriter.Bytes().substr(0, 5), Bytes({0x0C, 0x00, 0x01, 0x00, 0x00}));
    EXPECT_EQ(ReadOne(longWriter.Bytes()).Text, std::string(256, 'x'));
}

// A component with one property of each type, for the table's rules.
class TSample : public QObject {
public:
    // Deliberately unlike the stream default of 0 given in SampleClass; the other members with a
    // default start out equal to it.
    std::int64_t Number = 7;
    std::int64_t Colour = 0x0000FF;
    std::int64_t Style = 0;
    bool Flag = true;
    std::string Text;
    std::vector<std::int32_t> Values{1, -2, 300};
};

// The position is the bit number: fsBold is bit 0 (value 1) and fsItalic is bit 1 (value 2).
constexpr const char* kStyles[] = {"fsBold", "fsItalic"};

CStreamClass SampleClass()
{
    CStreamClass sample{"TSample", 0, {}};
    // Default and initial value differ here, so a 0 can't be left out of the stream: a reader
    // creating a new object would keep the constructor's 7.
    sample.Properties.push_back(IntegerProperty<TSample>(
                                    "Number", [](const TSample& s) { return s.Number; },
                                    [](TSample& s, std::int64_t v) { s.Number = v; })
                                    .WithDefault(CPropertyValue::Of(0))
                                    .WithInitial(CPropertyValue::Of(7))
                                    .Range(-100, 100));
    sample.Properties.push_back(IntegerProperty<TSample>(
                                    "Colour", [](const TSample& s) { return s.Colour; },
                                    [](TSample& s, std::int64_t v) { s.Colour = v; }, EStreamType::Colour)
                                    .WithDefault(CPropertyValue::Of(0x0000FF)));
    // Has no default, so even an empty set is written.
    CStreamProperty style = IntegerProperty<TSample>(
        "Style", [](const TSample& s) { return s.Style; }, [](TSample& s, std::int64_t v) { s.Style = v; },
        EStreamType::Set);
    style.Names = kStyles;
    sample.Properties.push_back(style);
    sample.Properties.push_back(BooleanProperty<TSample>(
                                    "Flag", [](const TSample& s) { return s.Flag; },
                                    [](TSample& s, bool v) { s.Flag = v; })
                                    .WithDefault(CPropertyValue::Of(1)));
    sample.Properties.push_back(TextProperty<TSample>(
                                    "Text", [](const TSample& s) { return s.Text; },
                                    [](TSample& s, const std::string& v) { s.Text = v; })
                                    .WithDefault(CPropertyValue::OfText(std::string())));
    sample.Properties.push_back(ListProperty<TSample>(
        "Values", [](const TSample& s) { return s.Values; },
        [](TSample& s, const std::vector<std::int32_t>& v) { s.Values = v; }));
    return sample;
}

std::string Written(const TSample& sample)
{
    CComponentWriter writer;
    WriteComponent(writer, sample, SampleClass());
    return writer.Bytes();
}

TEST(StreamProperties, DefaultsDecideWhatIsWrittenUnlessTheConstructorDiffers)
{
    TSample sample;
    const std::string bytes = Written(sample);
    // Number's stream default differs from the constructor's value: written
    // even at 0; Colour and Flag at their defaults and the empty text are not.
    EXPECT_NE(bytes.find("\x06Number"), std::string::npos);
    // Searches for the bare name without its length byte, so the property must not turn up in any
    // form.
    EXPECT_EQ(bytes.find("Colour"), std::string::npos);
    EXPECT_EQ(bytes.find("Flag"), std::string::npos);
    EXPECT_EQ(bytes.find("Text"), std::string::npos);
    // A set with no default and the list are written always.
    EXPECT_NE(bytes.find(Bytes({0x05, 'S', 't', 'y', 'l', 'e', 0x0B, 0x00})), std::string::npos);
    EXPECT_NE(bytes.find("\x06Values\x01"), std::string::npos);

    sample.Number = 0;
    sample.Colour = -2147483633;
    sample.Style = 2;
    sample.Flag = false;
    sample.Text = "t";
    const std::string changed = Written(sample);
    EXPECT_NE(changed.find(Bytes({0x06, 'N', 'u', 'm', 'b', 'e', 'r', 0x02, 0x00})), std::string::npos);
    // The literals are split because a hex escape swallows every hex digit after it: unsplit, the
    // C of Colour would join the \x06. The colour itself is stored by name, as an identifier of
    // nine characters.
    EXPECT_NE(changed.find("\x06" "Colour\x07\x09" "clBtnFace"), std::string::npos);
    EXPECT_NE(changed.find("\x05Style\x0B\x08" "fsItalic\x00"), std::string::npos);

    // A new sample holds 7, red, an empty set, true and no text, so the changed values below can
    // only have come from the stream.
    TSample read;
    std::istringstream in(changed);
    CComponentReader reader(in);
    ReadComponent(reader, read, SampleClass());
    EXPECT_EQ(read.Number, 0);
    EXPECT_EQ(read.Colour, -2147483633);
    EXPECT_EQ(read.Style, 2);
    EXPECT_FALSE(read.Flag);
    EXPECT_EQ(read.Text, "t");
    EXPECT_EQ(read.Values, (std::vector<std::int32_t>{1, -2, 300}));
    // Writing the object that was read must give identical bytes, which also covers the choice of
    // what to leave out.
    EXPECT_EQ(Written(read), changed);
}

TEST(StreamProperties, WrongKindsAndUnknownNamesAreReadErrors)
{
    // Wraps one property in a minimal component: the signature, the class name with its length 7,
    // an empty component name, the property, then one zero ending the properties and one ending
    // the children.
    auto item = [](const std::string& property) {
        return std::string("TPF0") + Bytes({7}) + "TSample" + Bytes({0}) + property + Bytes({0, 0});
    };
    // The bytes themselves are well formed, so the property table has to reject them. Besides the
    // marked cases these are a colour name and a set member that aren't known, a text inside an
    // integer list, and a property the table lacks.
    const std::string cases[] = {
        item(Bytes({6}) + "Number" + Bytes({0x06, 0x01, '1'})),  // a text for a number
        item(Bytes({6}) + "Number" + Bytes({0x03, 0xE8, 0x03})), // 1000, out of its range
        item(Bytes({4}) + "Flag" + Bytes({0x02, 0x01})),         // a number for a flag
        item(Bytes({6}) + "Colour" + Bytes({0x07, 0x05, 'c', 'l', 'F', 'o', 'o'})),
        item(Bytes({5}) + "Style" + Bytes({0x0B, 0x04, 'f', 's', 'N', 'o', 0x00})),
        item(Bytes({6}) + "Values" + Bytes({0x01, 0x06, 0x01, 'x', 0x00})),
        item(Bytes({7}) + "Missing" + Bytes({0x02, 0x01})),
    };
    for (const std::string& bytes : cases) {
        TSample sample;
        std::istringstream in(bytes);
        CComponentReader reader(in);
        EXPECT_THROW(ReadComponent(reader, sample, SampleClass()), EReadError) << bytes;
    }
    TSample sample;
    std::istringstream in(item(Bytes({7}) + "Missing" + Bytes({0x02, 0x01})));
    CComponentReader reader(in);
    // The loop above already demands that this input throws; catching it here gives access to the
    // message, which must name both class and property.
    try {
        ReadComponent(reader, sample, SampleClass());
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(), "Error reading TSample.Missing: Property Missing does not exist");
    }
}

} // namespace
