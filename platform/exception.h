#pragma once

#include <QString>

#include <exception>
#include <string>

// Base of every failure the program reports to its user: a message text and
// nothing else. Messages are shown as they stand.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message);
    // 8-bit (Windows-1252) message texts, as most of the program builds them.
    explicit Exception(const std::string& message);
    explicit Exception(const char* message);

    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};
