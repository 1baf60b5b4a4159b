#pragma once

#include "signstudio/render/tablegrid.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// The table file (.tbl): "SSTB", a 16-bit version, the body length and a
// CRC-16 of the body, then the body: default face, sizes, background,
// default width and height, column widths, row heights, every cell in row
// order, merges. Numbers are big-endian.
namespace TableFile {
constexpr int Version = 1;
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// Why a file was refused (empty when read); the window words it.
enum class Error { None, NotFound, TooLarge, NotTable, NewerVersion, Damaged };

struct ReadResult
{
    Error Failure = Error::None;
    TTableGrid Grid;
    bool Ok() const { return Failure == Error::None; }
};

QByteArray Write(const TTableGrid &grid);
ReadResult Read(const QByteArray &bytes);
ReadResult Read(QIODevice &device);
// Written whole to a temporary file and renamed into place.
bool Save(const QString &fileName, const TTableGrid &grid);
ReadResult Load(const QString &fileName);
} // namespace TableFile
