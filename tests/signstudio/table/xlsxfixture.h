/*
 * Builds .xlsx archive bytes in memory for the import checks. ZipWriter::add appends each entry's
 * local header and data to one buffer and its central directory record to another. finish joins
 * both buffers with an end record and leaves the writer unchanged. workbook() adds the six parts
 * in a fixed order using one compression flag for all of them.
 */
#pragma once

// An .xlsx written by the test's own zip writer: two sheets, the first one
// (by the workbook's relationships) holding the cells the import test expects.

#include <QByteArray>
#include <QString>

#include <zlib.h>

namespace {
// A zip writer of its own: each entry stored or raw-deflated, with local
// headers and a central directory.
class ZipWriter
{
public:
    void add(const QByteArray &name, const QByteArray &data, bool compress)
    {
        QByteArray packed = data;
        if (compress) {
            z_stream z{};
            // A window size of -15 makes zlib write raw deflate with no zlib header or trailer,
            // which is what zip method 8 expects.
            deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            // deflateBound makes the buffer large enough that a single Z_FINISH call compresses
            // everything. The buffer is then trimmed to total_out.
            packed.resize(int(deflateBound(&z, uLong(data.size()))));
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
            z.avail_in = uInt(data.size());
            z.next_out = reinterpret_cast<Bytef *>(packed.data());
            z.avail_out = uInt(packed.size());
            ::deflate(&z, Z_FINISH);
            packed.resize(int(z.total_out));
            deflateEnd(&z);
        }
        // The CRC and the uncompressed size are taken from the original data, while the compressed
        // size comes from the packed bytes.
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
        // The entry's offset is recorded before its bytes are appended, so the central record
        // points to its local header.
        const quint32 offset = quint32(m_out.size());
        QByteArray local;
        // Local header: signature, version 20, no flags, method 8 or 0, time and date zero, CRC,
        // both sizes, name length and no extra field.
        u32(local, 0x04034b50); u16(local, 20); u16(local, 0); u16(local, compress ? 8 : 0);
        u16(local, 0); u16(local, 0); u32(local, crc); u32(local, quint32(packed.size()));
        u32(local, quint32(data.size())); u16(local, quint16(name.size())); u16(local, 0);
        m_out += local + name + packed;
        QByteArray central;
        // The central record repeats the local fields and adds comment, disk, attribute fields
        // (all zero) and the local header offset.
        u32(central, 0x02014b50); u16(central, 20); u16(central, 20); u16(central, 0);
        u16(central, compress ? 8 : 0); u16(central, 0); u16(central, 0); u32(central, crc);
        u32(central, quint32(packed.size())); u32(central, quint32(data.size()));
        u16(central, quint16(name.size())); u16(central, 0); u16(central, 0); u16(central, 0);
        u16(central, 0); u32(central, 0); u32(central, offset);
        m_dir += central + name;
        ++m_count;
    }
    QByteArray finish() const
    {
        QByteArray end;
        // The end record gives entry counts, the directory size and the directory's start, which
        // is right after all the entries.
        u32(end, 0x06054b50); u16(end, 0); u16(end, 0); u16(end, m_count); u16(end, m_count);
        u32(end, quint32(m_dir.size())); u32(end, quint32(m_out.size())); u16(end, 0);
        return m_out + m_dir + end;
    }

private:
    // Zip integers are little-endian, so the low byte is written first.
    static void u16(QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
    static void u32(QByteArray &b, quint32 v) { u16(b, quint16(v & 0xFFFF)); u16(b, quint16(v >> 16)); }
    QByteArray m_out, m_dir;
    quint16 m_count = 0;
};

// The first sheet points to rId7, which the relationships file lists second.
const QByteArray Workbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Prices" sheetId="1" r:id="rId7"/><sheet name="Other" sheetId="2" r:id="rId8"/></sheets></workbook>)";
// rId8 comes first here, so choosing a sheet by relationship order instead of by workbook order
// would read the other worksheet.
const QByteArray Rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId8" Type="worksheet" Target="worksheets/other.xml"/>
<Relationship Id="rId7" Type="worksheet" Target="worksheets/prices.xml"/></Relationships>)";
const QByteArray Strings = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>Item</t></si><si><t>苹果</t></si><si><r><t>Price </t></r><r><rPr><b/></rPr><t>each</t></r></si></sst>)";
// Row 3 and cell C3 are absent, and column 2 has no width, which the import checks rely on.
const QByteArray Sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetFormatPr defaultRowHeight="14.25"/>
<cols><col min="1" max="1" width="10" customWidth="1"/><col min="3" max="4" width="4.5" customWidth="1"/></cols>
<sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>2</v></c></row>
<row r="2" ht="20" customHeight="1"><c r="A2" t="s"><v>1</v></c><c r="C2"><v>12.5</v></c><c r="D2"><v>3</v></c></row>
<row r="4"><c r="B4" t="inlineStr"><is><t>inline</t></is></c><c r="D4" t="b"><v>1</v></c></row>
</sheetData></worksheet>)";
const QByteArray Other = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row></sheetData></worksheet>)";

QByteArray workbook(bool deflate)
{
    ZipWriter zip;
    zip.add("[Content_Types].xml", "<Types/>", deflate);
    zip.add("xl/workbook.xml", Workbook, deflate);
    zip.add("xl/_rels/workbook.xml.rels", Rels, deflate);
    zip.add("xl/sharedStrings.xml", Strings, deflate);
    zip.add("xl/worksheets/other.xml", Other, deflate);
    zip.add("xl/worksheets/prices.xml", Sheet, deflate);
    return zip.finish();
}

} // namespace
