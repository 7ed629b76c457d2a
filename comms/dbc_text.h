#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The texts of a CAN database, eight bytes each: a database of a large file
// holds millions of them. A text the program sets is its own copy. One the
// reader fills is a view of what the database keeps: the file's bytes (a
// name there, or a quoted text with no escape in it), or a text stored
// beside them (one that differs from the file, a list of receivers). Such
// a view lives as long as a database that keeps its store; a copy of the
// database shares the store.

// A byte of a DBC name: bytes above 127 are taken as letters, as names may
// be of any language.
constexpr bool IsDbcNameByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// The file's bytes and the texts stored beside them, in blocks that never
// move: what the reader's views point into.
class DbcTextStore {
public:
    // The file as UTF-8; views point into it.
    std::string File;

    // A block holding the bytes, kept as long as the store; never moves.
    const char* Keep(std::string_view block);

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    std::size_t m_left = 0;
};

// What a text or a list holds: nothing (empty), a block of its own, copied
// and freed with it, or a view of bytes a store or a file keeps. Its first
// byte tells them apart; how long an own block is depends on what it holds.
class DbcBlock {
protected:
    using Length = std::size_t (*)(const char* block);

    DbcBlock() = default;
    DbcBlock(const DbcBlock& other, Length length) : m_at(CopyOf(other.m_at, length)) {}
    DbcBlock(DbcBlock&& other) noexcept : m_at(other.m_at) { other.m_at = nullptr; }
    ~DbcBlock() { Release(); }
    void Assign(const DbcBlock& other, Length length);
    void Assign(DbcBlock&& other) noexcept;
    void Release();

    const char* m_at = nullptr;

private:
    static const char* CopyOf(const char* at, Length length);
};

class DbcText : private DbcBlock {
public:
    DbcText() = default;
    DbcText(std::string_view text);
    DbcText(const std::string& text) : DbcText(std::string_view(text)) {}
    DbcText(const char* text) : DbcText(std::string_view(text)) {}
    DbcText(const DbcText& other);
    DbcText(DbcText&& other) noexcept = default;
    DbcText& operator=(const DbcText& other);
    DbcText& operator=(DbcText&& other) noexcept
    {
        Assign(std::move(other));
        return *this;
    }

    std::string_view View() const;
    operator std::string_view() const { return View(); }
    operator std::string() const { return Str(); }
    std::string Str() const { return std::string(View()); }
    std::size_t size() const { return View().size(); }
    bool empty() const { return View().empty(); }

    // The reader's: a view of a name or of a quoted text without escapes
    // in the store's file, starting at its first byte (the quote of a
    // quoted one).
    static DbcText InFile(const char* at);
    // A text stored in the store.
    static DbcText Stored(DbcTextStore& store, std::string_view text);

    friend bool operator==(const DbcText& a, const DbcText& b) { return a.View() == b.View(); }
    friend bool operator==(const DbcText& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const DbcText& a, const std::string& b) { return a.View() == b; }
    friend bool operator==(const DbcText& a, const char* b) { return a.View() == b; }
    // As the views compare, in one pass where both are names in a file:
    // what sorting a large message's signals by name spends its time on.
    static int Compare(const DbcText& a, const DbcText& b);
    friend bool operator<(const DbcText& a, const DbcText& b) { return Compare(a, b) < 0; }

};

std::ostream& operator<<(std::ostream& out, const DbcText& text);

// A list of texts (a signal's receivers) in eight bytes, in one block.
class DbcTexts : private DbcBlock {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = std::string_view;

        Iterator() = default;
        std::string_view operator*() const;
        Iterator& operator++();
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_left == other.m_left; }

    private:
        friend class DbcTexts;
        Iterator(const char* at, std::size_t left) : m_at(at), m_left(left) {}
        const char* m_at = nullptr;
        std::size_t m_left = 0;
    };

    DbcTexts() = default;
    DbcTexts(std::initializer_list<std::string_view> texts);
    DbcTexts(const std::vector<std::string>& texts);
    DbcTexts(const std::vector<std::string_view>& texts);
    DbcTexts(const DbcTexts& other);
    DbcTexts(DbcTexts&& other) noexcept = default;
    DbcTexts& operator=(const DbcTexts& other);
    DbcTexts& operator=(DbcTexts&& other) noexcept
    {
        Assign(std::move(other));
        return *this;
    }

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    Iterator begin() const;
    Iterator end() const { return Iterator(nullptr, 0); }
    // Walks the list: for the few texts a list holds.
    std::string_view operator[](std::size_t n) const;
    std::vector<std::string> Strs() const;

    // The reader's: the list stored in the store; lists of the same texts
    // may share one.
    static DbcTexts Stored(const char* block);
    // The bytes of the store's block for the texts.
    static std::string Block(const std::vector<std::string_view>& texts);

    friend bool operator==(const DbcTexts& a, const DbcTexts& b);
    friend bool operator==(const DbcTexts& a, const std::vector<std::string>& b);

};

std::ostream& operator<<(std::ostream& out, const DbcTexts& texts);
