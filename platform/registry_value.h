#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// One stored value: its type and, by type, its number, text or bytes.
struct RegistryValue {
    std::uint32_t type = 0;
    std::int64_t number = 0;
    QString text;
    QByteArray bytes;
    bool isNumber = false;
    bool isText = false;
};
