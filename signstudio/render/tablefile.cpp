/*
 * Converts a TTableGrid to and from the table file's bytes. Write builds the body first and then
 * puts a header with its length and checksum in front. Read checks size, magic, version, length
 * and checksum before parsing the body, and leaves the last validation of the parsed values to
 * TTableGrid::Assign. Save and Load wrap these two around a file.
 */
#include "signstudio/render/tablefile.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>

namespace {
const QByteArray Magic("SSTB");
// Four bytes of magic, a 16-bit version, a 32-bit length and a 16-bit checksum: 12 bytes.
constexpr int HeaderSize = 4 + 2 + 4 + 2;

void writeCell(QDataStream &out, const TTableCell &c)
{
    // The field order must match the cell loop in Read.
    out << c.Text << c.Face << qint32(c.Size) << qint32(c.Style) << qint32(c.Colour) << qint32(c.Background)
        << qint32(c.Align);
}

QList<int> readInts(QDataStream &in, int count)
{
    QList<int> values;
    // A stream error ends the list early. The shorter list then fails the size checks in
    // TTableGrid::Assign.
    for (int i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 v = 0;
        in >> v;
        values.append(v);
    }
    return values;
}
} // namespace

namespace TableFile {

QByteArray Write(const TTableGrid &grid)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << grid.DefaultFace() << qint32(grid.Rows()) << qint32(grid.Cols()) << qint32(grid.Background())
            << qint32(grid.DefaultColWidth()) << qint32(grid.DefaultRowHeight());
        for (int w : grid.Widths())
            out << qint32(w);
        for (int h : grid.Heights())
            out << qint32(h);
        for (const TTableCell &c : grid.Cells())
            writeCell(out, c);
        out << qint32(grid.Merges().size());
        for (const QRect &m : grid.Merges())
            out << qint32(m.left()) << qint32(m.top()) << qint32(m.width()) << qint32(m.height());
    }
    QByteArray file;
    QDataStream head(&file, QIODevice::WriteOnly);
    head.writeRawData(Magic.constData(), int(Magic.size()));
    head << quint16(Version) << quint32(body.size()) << quint16(qChecksum(body));
    return file + body;
}

ReadResult Read(const QByteArray &bytes)
{
    ReadResult result;
    if (bytes.size() > MaxFileSize) {
        result.Failure = Error::TooLarge;
        return result;
    }
    // Magic is checked before length, so a short file that starts with it is still refused as not
    // a table.
    if (!bytes.startsWith(Magic) || bytes.size() < HeaderSize) {
        result.Failure = Error::NotTable;
        return result;
    }
    // The header stream reads bytes 4 to 11, just past the magic.
    QDataStream head(bytes.mid(4, HeaderSize - 4));
    quint16 version = 0, crc = 0;
    quint32 length = 0;
    head >> version >> length >> crc;
    if (version > Version || version == 0) {
        // Version 0 is counted as damage; any version above Version is reported as newer.
        result.Failure = version == 0 ? Error::Damaged : Error::NewerVersion;
        return result;
    }
    const QByteArray body = bytes.mid(HeaderSize);
    if (quint32(body.size()) != length || qChecksum(body) != crc) {
        result.Failure = Error::Damaged;
        return result;
    }
    // From here every early return reports Damaged unless the grid is accepted at the end.
    result.Failure = Error::Damaged;
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    QString face;
    qint32 rows = 0, cols = 0, background = 0, defW = 0, defH = 0;
    in >> face >> rows >> cols >> background >> defW >> defH;
    // The counts are bounded before they size any list or loop below.
    if (in.status() != QDataStream::Ok || rows < 2 || cols < 2 || rows > TTableGrid::MaxRows
        || cols > TTableGrid::MaxCols)
        return result;
    const QList<int> widths = readInts(in, cols);
    const QList<int> heights = readInts(in, rows);
    QList<TTableCell> cells;
    // The product is taken in qsizetype so large row and column counts cannot overflow an int.
    const qsizetype count = qsizetype(rows) * cols;
    // Every cell takes at least 28 bytes: a short body cannot hold them.
    if (qsizetype(body.size()) < count * 28)
        return result;
    cells.reserve(count);
    for (qsizetype i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        TTableCell c;
        qint32 size = 0, style = 0, colour = 0, back = 0, align = 0;
        in >> c.Text >> c.Face >> size >> style >> colour >> back >> align;
        c.Size = size;
        c.Style = style;
        c.Colour = colour;
        c.Background = back;
        c.Align = align;
        cells.append(c);
    }
    qint32 mergeCount = 0;
    in >> mergeCount;
    // Capping mergeCount at the cell count keeps a corrupt count from driving a long loop.
    if (in.status() != QDataStream::Ok || mergeCount < 0 || mergeCount > count)
        return result;
    QList<QRect> merges;
    for (int i = 0; i < mergeCount && in.status() == QDataStream::Ok; ++i) {
        qint32 x = 0, y = 0, w = 0, h = 0;
        in >> x >> y >> w >> h;
        merges.append(QRect(x, y, w, h));
    }
    // Bytes left over after the merges make the file count as damaged.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return result;
    TTableGrid grid;
    // Assign checks every value range and the merges, and changes nothing when it refuses. The
    // face is set only after it accepts.
    if (!grid.Assign(rows, cols, widths, heights, cells, merges, background, defW, defH))
        return result;
    grid.SetDefaultFace(face);
    result.Grid = grid;
    result.Failure = Error::None;
    return result;
}

ReadResult Read(QIODevice &device)
{
    if (device.size() > MaxFileSize) {
        ReadResult r;
        r.Failure = Error::TooLarge;
        return r;
    }
    // Reading at most one byte over the limit lets the byte overload report TooLarge for a device
    // whose size was not known in advance.
    return Read(device.read(MaxFileSize + 1));
}

bool Save(const QString &fileName, const TTableGrid &grid)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Write(grid);
    // A short write returns before commit, so QSaveFile discards the temporary file and the
    // existing file is left as it was.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

ReadResult Load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult r;
        // Every failure to open, not only a missing file, is reported as NotFound.
        r.Failure = Error::NotFound;
        return r;
    }
    return Read(file);
}
} // namespace TableFile
