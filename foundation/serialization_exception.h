#pragma once

#include <exception>
#include <string>

namespace qrn {

// Failure of the object persistence framework (registry, pointer records,
// device-tree archive); carries its message text as given.
class CSerializationException : public std::exception {
public:
    explicit CSerializationException(std::string message) : m_message(std::move(message)) {}

    const std::string& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace qrn
