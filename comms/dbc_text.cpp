#include "comms/dbc_text.h"

#include <cstring>
#include <ostream>

namespace {

// The first byte of a block: the text's own copy, or one stored in a
// store. A view into the file starts with a quote or a name byte instead.
constexpr char kOwned = 1;
constexpr char kStored = 2;

// Sizes and counts are written seven bits a byte, low bits first.
void PutSize(std::string& out, std::size_t size)
{
    while (size >= 0x80) {
        out += static_cast<char>(0x80 | (size & 0x7F));
        size >>= 7;
    }
    out += static_cast<char>(size);
}

const char* GetSize(const char* at, std::size_t& size)
{
    size = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        size |= std::size_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return at;
    }
}

// The block's length: its kind, its count or size, and what follows.
std::size_t TextBlockLength(const char* block)
{
    std::size_t size = 0;
    const char* text = GetSize(block + 1, size);
    return static_cast<std::size_t>(text - block) + size;
}

std::size_t TextsBlockLength(const char* block)
{
    std::size_t count = 0;
    const char* at = GetSize(block + 1, count);
    for (; count > 0; --count) {
        std::size_t size = 0;
        at = GetSize(at, size) + size;
    }
    return static_cast<std::size_t>(at - block);
}

const char* Copy(std::string_view block)
{
    char* copy = new char[block.size()];
    std::memcpy(copy, block.data(), block.size());
    return copy;
}

std::string TextBlock(char kind, std::string_view text)
{
    std::string block(1, kind);
    PutSize(block, text.size());
    block += text;
    return block;
}

template <class Texts>
std::string TextsBlock(char kind, const Texts& texts)
{
    std::string block(1, kind);
    PutSize(block, texts.size());
    for (const auto& text : texts) {
        PutSize(block, std::string_view(text).size());
        block += text;
    }
    return block;
}

// The name bytes by value: names are measured each time they are read.
struct NameBytes {
    bool Is[256] = {};
    constexpr NameBytes()
    {
        for (int c = 0; c < 256; ++c)
            Is[c] = IsDbcNameByte(static_cast<unsigned char>(c));
    }
};
constexpr NameBytes kNameBytes;

// Blocks are cut from pieces of this size; a larger one gets its own.
constexpr std::size_t kStorePiece = 64 * 1024;

} // namespace

const char* DbcTextStore::Keep(std::string_view block)
{
    char* at = nullptr;
    if (block.size() > kStorePiece / 4) {
        m_blocks.push_back(std::make_unique<char[]>(block.size()));
        at = m_blocks.back().get();
    } else {
        if (block.size() > m_left) {
            m_blocks.push_back(std::make_unique<char[]>(kStorePiece));
            m_free = m_blocks.back().get();
            m_left = kStorePiece;
        }
        at = m_free;
        m_free += block.size();
        m_left -= block.size();
    }
    std::memcpy(at, block.data(), block.size());
    return at;
}

// --- A block.

const char* DbcBlock::CopyOf(const char* at, Length length)
{
    return at != nullptr && *at == kOwned ? Copy(std::string_view(at, length(at))) : at;
}

void DbcBlock::Assign(const DbcBlock& other, Length length)
{
    if (this != &other) {
        const char* copy = CopyOf(other.m_at, length);
        Release();
        m_at = copy;
    }
}

void DbcBlock::Assign(DbcBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_at = other.m_at;
        other.m_at = nullptr;
    }
}

void DbcBlock::Release()
{
    if (m_at != nullptr && *m_at == kOwned)
        delete[] m_at;
    m_at = nullptr;
}

// --- One text.

DbcText::DbcText(std::string_view text)
{
    if (!text.empty())
        m_at = Copy(TextBlock(kOwned, text));
}

DbcText::DbcText(const DbcText& other) : DbcBlock(other, TextBlockLength) {}

DbcText& DbcText::operator=(const DbcText& other)
{
    Assign(other, TextBlockLength);
    return *this;
}

std::string_view DbcText::View() const
{
    if (m_at == nullptr)
        return {};
    if (*m_at == kOwned || *m_at == kStored) {
        std::size_t size = 0;
        const char* text = GetSize(m_at + 1, size);
        return {text, size};
    }
    if (*m_at == '"') {
        // The reader viewed it only with its closing quote in the file.
        const char* end = m_at + 1;
        while (*end != '"')
            ++end;
        return {m_at + 1, static_cast<std::size_t>(end - m_at - 1)};
    }
    // A name ends at the first byte not of a name; the file's string ends
    // in a zero byte.
    const char* end = m_at;
    while (kNameBytes.Is[static_cast<unsigned char>(*end)])
        ++end;
    return {m_at, static_cast<std::size_t>(end - m_at)};
}

int DbcText::Compare(const DbcText& a, const DbcText& b)
{
    const auto inFileName = [](const char* at) {
        return at != nullptr && *at != kOwned && *at != kStored && *at != '"';
    };
    if (!inFileName(a.m_at) || !inFileName(b.m_at))
        return a.View().compare(b.View());
    // Bytes compare as unsigned, as the views' do.
    const auto* x = reinterpret_cast<const unsigned char*>(a.m_at);
    const auto* y = reinterpret_cast<const unsigned char*>(b.m_at);
    for (;; ++x, ++y) {
        const bool xEnds = !kNameBytes.Is[*x];
        const bool yEnds = !kNameBytes.Is[*y];
        if (xEnds || yEnds)
            return xEnds == yEnds ? 0 : xEnds ? -1 : 1;
        if (*x != *y)
            return *x < *y ? -1 : 1;
    }
}

DbcText DbcText::InFile(const char* at)
{
    DbcText text;
    text.m_at = at;
    return text;
}

DbcText DbcText::Stored(DbcTextStore& store, std::string_view text)
{
    DbcText stored;
    if (!text.empty())
        stored.m_at = store.Keep(TextBlock(kStored, text));
    return stored;
}

std::ostream& operator<<(std::ostream& out, const DbcText& text) { return out << text.View(); }

// --- A list of texts.

std::string_view DbcTexts::Iterator::operator*() const
{
    std::size_t size = 0;
    const char* text = GetSize(m_at, size);
    return {text, size};
}

DbcTexts::Iterator& DbcTexts::Iterator::operator++()
{
    std::size_t size = 0;
    m_at = GetSize(m_at, size) + size;
    if (--m_left == 0)
        m_at = nullptr;
    return *this;
}

DbcTexts::DbcTexts(std::initializer_list<std::string_view> texts)
{
    if (texts.size() > 0)
        m_at = Copy(TextsBlock(kOwned, texts));
}

DbcTexts::DbcTexts(const std::vector<std::string>& texts)
{
    if (!texts.empty())
        m_at = Copy(TextsBlock(kOwned, texts));
}

DbcTexts::DbcTexts(const std::vector<std::string_view>& texts)
{
    if (!texts.empty())
        m_at = Copy(TextsBlock(kOwned, texts));
}

DbcTexts::DbcTexts(const DbcTexts& other) : DbcBlock(other, TextsBlockLength) {}

DbcTexts& DbcTexts::operator=(const DbcTexts& other)
{
    Assign(other, TextsBlockLength);
    return *this;
}

std::size_t DbcTexts::size() const
{
    std::size_t count = 0;
    if (m_at != nullptr)
        GetSize(m_at + 1, count);
    return count;
}

DbcTexts::Iterator DbcTexts::begin() const
{
    std::size_t count = 0;
    if (m_at == nullptr)
        return end();
    const char* first = GetSize(m_at + 1, count);
    return count == 0 ? end() : Iterator(first, count);
}

std::string_view DbcTexts::operator[](std::size_t n) const
{
    Iterator at = begin();
    for (; n > 0; --n)
        ++at;
    return *at;
}

std::vector<std::string> DbcTexts::Strs() const
{
    std::vector<std::string> texts;
    texts.reserve(size());
    for (const std::string_view text : *this)
        texts.emplace_back(text);
    return texts;
}

DbcTexts DbcTexts::Stored(const char* block)
{
    DbcTexts texts;
    texts.m_at = block;
    return texts;
}

std::string DbcTexts::Block(const std::vector<std::string_view>& texts) { return TextsBlock(kStored, texts); }

bool operator==(const DbcTexts& a, const DbcTexts& b)
{
    if (a.size() != b.size())
        return false;
    auto other = b.begin();
    for (const std::string_view text : a)
        if (text != *other++)
            return false;
    return true;
}

bool operator==(const DbcTexts& a, const std::vector<std::string>& b)
{
    if (a.size() != b.size())
        return false;
    auto other = b.begin();
    for (const std::string_view text : a)
        if (text != *other++)
            return false;
    return true;
}

std::ostream& operator<<(std::ostream& out, const DbcTexts& texts)
{
    out << '{';
    const char* separator = "";
    for (const std::string_view text : texts) {
        out << separator << '"' << text << '"';
        separator = ", ";
    }
    return out << '}';
}
