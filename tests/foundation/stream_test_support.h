#pragma once

#include <initializer_list>
#include <sstream>
#include <streambuf>
#include <string>

namespace kvrtest {

// Bytes from a list of byte values, for golden file contents.
inline std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

// An output buffer that takes only the first `limit` bytes, as a full disk would.
class LimitedOutputBuffer : public std::streambuf {
public:
    explicit LimitedOutputBuffer(std::size_t limit) : m_limit(limit) {}
    const std::string& Written() const { return m_written; }

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        const auto room = static_cast<std::streamsize>(m_limit - m_written.size());
        const auto taken = count < room ? count : room;
        m_written.append(data, static_cast<std::size_t>(taken));
        return taken;
    }
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        if (m_written.size() >= m_limit)
            return traits_type::eof();
        m_written.push_back(traits_type::to_char_type(ch));
        return ch;
    }

private:
    std::size_t m_limit;
    std::string m_written;
};

inline std::istringstream InputOf(const std::string& bytes)
{
    return std::istringstream(bytes, std::ios::in | std::ios::binary);
}

} // namespace kvrtest
