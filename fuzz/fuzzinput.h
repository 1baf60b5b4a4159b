#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The bytes a fuzz target was handed, without copying them.
inline QByteArray FuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}
