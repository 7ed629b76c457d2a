/*
 * The constructors all end in the QString one, which keeps the text and its UTF-8 copy for what().
 */
#include "platform/exception.h"

#include "platform/ansi_text.h"

Exception::Exception(const QString& message)
    : m_message(message), m_utf8(message.toStdString())
{
}

Exception::Exception(const std::string& message)
    : Exception(AnsiToUnicode(message))
{
}

Exception::Exception(const char* message)
    : Exception(std::string(message ? message : ""))
{
}
