/*
 * Turns a CSV, XLSX or XLS file into a TImportedSheet, and Apply copies such a sheet into a table
 * grid. ReadFile checks the file and picks a reader by extension. Each reader hands every cell
 * text to put, which drops empty texts, tracks the used range and fails on text beyond the limits.
 * finish then reports a sheet without any text as Empty.
 */
#include "signstudio/editors/tableimport.h"

#include "signstudio/editors/zipreader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>

#include <cmath>

namespace TableImport {

namespace {
// The grid's row and column 0 carry no sheet data, so a sheet may use one row and one column fewer
// than the grid holds.
constexpr int MaxSheetRows = TTableGrid::MaxRows - 1;
constexpr int MaxSheetCols = TTableGrid::MaxCols - 1;

Result failure(Error e)
{
    Result r;
    r.Failure = e;
    return r;
}

// Puts a text into the sheet; false when it lies beyond the table limits.
bool put(TImportedSheet &s, int row, int col, const QString &text)
{
    // Cells before row or column 1 are dropped without failing the import.
    if (row < 1 || col < 1)
        return true;
    // Beyond the limits only a blank cell passes, so a trailing comma or empty cell out there does
    // not fail the import.
    if (row > MaxSheetRows || col > MaxSheetCols)
        return text.isEmpty();
    if (text.isEmpty())
        return true;
    s.Texts.insert({row, col}, text);
    // Only non-empty texts extend Rows and Cols, so blank cells never widen the used range.
    s.Rows = qMax(s.Rows, row);
    s.Cols = qMax(s.Cols, col);
    return true;
}

Result finish(Result r)
{
    if (r.Ok() && r.Sheet.Texts.isEmpty())
        r.Failure = Error::Empty;
    return r;
}

// "B12" -> row 12, column 2.
bool cellRef(QStringView ref, int &row, int &col)
{
    // Up to three leading letters form the column in base 26 with A as 1, e.g. "AB7" gives column
    // 1*26+2 = 28 and row 7; "ABCD1" fails because "D1" is not a number.
    col = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter() && i < 3) {
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return ok && col > 0 && row > 0;
}

QString numberText(double v)
{
    // Whole finite values under 1e15 print without a fraction (3.0 gives "3"); others keep 15
    // significant digits, e.g. 0.0025.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// The text of an <si> or <is> element: all <t> inside, in order.
QString richText(QXmlStreamReader &xml)
{
    // Called on an <si> or <is> start and stops at its end element; <t> texts are joined, <r> runs
    // are entered so their <t> count too, and any other child is skipped whole.
    const QString end = xml.name().toString();
    QString text;
    while (xml.readNextStartElement() || (xml.isEndElement() && xml.name() != end)) {
        if (xml.isEndElement())
            continue;
        if (xml.name() == QLatin1String("t"))
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() != QLatin1String("r"))
            xml.skipCurrentElement();
    }
    return text;
}

QStringList sharedStrings(const QByteArray &bytes)
{
    QStringList list;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            list.append(richText(xml));
        // Reading stops once the list exceeds 4 Mi entries; a cell pointing past it then fails as
        // Damaged.
        if (list.size() > 4 * 1024 * 1024)
            break;
    }
    return list;
}

// The path of the workbook's first worksheet.
QString firstSheetPath(const TZipReader &zip)
{
    QString id;
    QXmlStreamReader wb(zip.Read(QStringLiteral("xl/workbook.xml")));
    // The first <sheet> with an attribute whose local name is "id" supplies the relationship id.
    while (!wb.atEnd() && id.isEmpty())
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet"))
            for (const QXmlStreamAttribute &a : wb.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
    QXmlStreamReader rels(zip.Read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    // The Target is relative to xl/ unless it starts with a slash, e.g. "worksheets/sheet1.xml"
    // becomes "xl/worksheets/sheet1.xml"; with no id or no match the usual first-sheet path is
    // used.
    while (!rels.atEnd() && !id.isEmpty()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")
            && rels.attributes().value(QLatin1String("Id")) == id) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}
} // namespace

Result ReadFile(const QString &fileName)
{
    QFile file(fileName);
    // Opening comes first, so an unreadable file reports NotFound before the size is checked; XLS
    // is then read again by name through freexl.
    if (!file.open(QIODevice::ReadOnly))
        return failure(Error::NotFound);
    if (file.size() > MaxFileSize)
        return failure(Error::TooLarge);
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("CSV"))
        return ReadCsv(file.readAll());
    if (ext == QLatin1String("XLSX"))
        return ReadXlsx(file.readAll());
    if (ext == QLatin1String("XLS"))
        return ReadXls(fileName);
    return failure(Error::Damaged);
}

Result ReadCsv(const QByteArray &raw)
{
    Result r;
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file decode as GBK instead; a missing GBK codec
    // or invalid GBK gives Damaged.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        if (!gbk.isValid())
            return failure(Error::Damaged);
        text = gbk.decode(bytes);
        if (gbk.hasError())
            return failure(Error::Damaged);
    }
    int row = 1, col = 1;
    QString field;
    bool quoted = false, wasQuoted = false;
    auto endField = [&] {
        const bool fits = put(r.Sheet, row, col, field);
        field.clear();
        wasQuoted = false;
        ++col;
        return fits;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote is one literal quote and a single one ends
                // quoting; commas and line breaks stay in the text, e.g. "b,""c""" reads as b,"c".
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            if (!endField())
                return failure(Error::TooBig);
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one line break, and a lone CR or LF also ends the row.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (!endField())
                return failure(Error::TooBig);
            ++row;
            col = 1;
        } else {
            field += c;
        }
    }
    if (quoted)
        return failure(Error::Damaged);
    // The last field is written only when it has text or follows a comma, so a final line break
    // adds no empty row.
    if ((!field.isEmpty() || col > 1) && !endField())
        return failure(Error::TooBig);
    return finish(r);
}

Result ReadXlsx(const QByteArray &bytes)
{
    if (bytes.startsWith("\xD0\xCF\x11\xE0"))
        return failure(Error::Encrypted); // a protected workbook is a compound file
    const TZipReader zip(bytes);
    if (!zip.IsValid())
        return failure(Error::Damaged);
    QStringList strings;
    // Shared strings are optional, but a listed part that cannot be read makes the workbook
    // Damaged.
    if (zip.Contains(QStringLiteral("xl/sharedStrings.xml"))) {
        bool ok = false;
        const QByteArray sst = zip.Read(QStringLiteral("xl/sharedStrings.xml"), &ok);
        if (!ok)
            return failure(Error::Damaged);
        strings = sharedStrings(sst);
    }
    bool ok = false;
    const QByteArray sheetBytes = zip.Read(firstSheetPath(zip), &ok);
    if (!ok)
        return failure(Error::Damaged);

    Result r;
    TImportedSheet &s = r.Sheet;
    QXmlStreamReader xml(sheetBytes);
    // row, col and type carry over from the last <c> start to the <v> or <is> inside it.
    int row = 0, col = 0;
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("sheetFormatPr")) {
            if (a.hasAttribute(QLatin1String("defaultColWidth")))
                s.DefaultColWidth = a.value(QLatin1String("defaultColWidth")).toDouble();
            if (a.hasAttribute(QLatin1String("defaultRowHeight")))
                s.DefaultRowHeight = a.value(QLatin1String("defaultRowHeight")).toDouble();
        } else if (name == QLatin1String("col")) {
            const int lo = a.value(QLatin1String("min")).toInt(), hi = a.value(QLatin1String("max")).toInt();
            const double w = a.value(QLatin1String("width")).toDouble();
            // Each <col> range is clipped to 1..MaxSheetCols, e.g. min 3 and max 16384 set width w
            // for columns 3 through MaxSheetCols.
            for (int c = qMax(1, lo); c <= qMin(hi, MaxSheetCols); ++c)
                s.ColWidths.insert(c, w);
        } else if (name == QLatin1String("row")) {
            // The row number read here is replaced by each cell's own reference; heights outside
            // 1..MaxSheetRows are ignored.
            row = a.value(QLatin1String("r")).toInt();
            if (a.hasAttribute(QLatin1String("ht")) && row >= 1 && row <= MaxSheetRows)
                s.RowHeights.insert(row, a.value(QLatin1String("ht")).toDouble());
        } else if (name == QLatin1String("c")) {
            // A cell without a readable reference such as "C5" fails the whole import.
            if (!cellRef(a.value(QLatin1String("r")), row, col))
                return failure(Error::Damaged);
            type = a.value(QLatin1String("t")).toString();
        } else if (name == QLatin1String("v")) {
            const QString v = xml.readElementText();
            QString text = v;
            // An index that is not a number or lies outside the shared strings makes the workbook
            // Damaged.
            if (type == QLatin1String("s")) {
                bool isNumber = false;
                const int index = v.toInt(&isNumber);
                if (!isNumber || index < 0 || index >= strings.size())
                    return failure(Error::Damaged);
                text = strings.at(index);
            } else if (type == QLatin1String("b")) {
                text = v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool isNumber = false;
                const double d = v.toDouble(&isNumber);
                if (isNumber)
                    text = numberText(d);
            }
            if (!put(s, row, col, text))
                return failure(Error::TooBig);
        } else if (name == QLatin1String("is")) {
            if (!put(s, row, col, richText(xml)))
                return failure(Error::TooBig);
        }
    }
    if (xml.hasError())
        return failure(Error::Damaged);
    return finish(r);
}

Result ReadXls(const QString &fileName)
{
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(fileName).constData(), &handle);
    if (rc != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return failure(Error::Damaged);
    }
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        return failure(Error::Encrypted);
    }
    Result r;
    unsigned int rows = 0;
    unsigned short cols = 0;
    // Only worksheet 0 is read, and its dimensions bound the cell loop.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
        freexl_close(handle);
        return failure(Error::Damaged);
    }
    // The first failure breaks the inner loop and the outer loop stops on the failed result;
    // freexl's 0-based row and column become 1-based at put.
    for (unsigned int row = 0; row < rows && r.Ok(); ++row) {
        for (unsigned short col = 0; col < cols; ++col) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, row, col, &cell) != FREEXL_OK) {
                r.Failure = Error::Damaged;
                break;
            }
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT: text = QString::number(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = numberText(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // Dates and times are taken as the text freexl gives; any other type yields an empty
            // text, which put ignores.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: text = QString::fromUtf8(cell.value.text_value); break;
            default: break;
            }
            if (!put(r.Sheet, int(row) + 1, int(col) + 1, text)) {
                r.Failure = Error::TooBig;
                break;
            }
        }
    }
    freexl_close(handle);
    return finish(r);
}

bool Apply(const TImportedSheet &sheet, TTableGrid &grid)
{
    // Rows or Cols below 1, meaning nothing was imported, are refused here as well.
    if (sheet.Rows < 1 || sheet.Cols < 1 || sheet.Rows > MaxSheetRows || sheet.Cols > MaxSheetCols)
        return false;
    // Column 0 width and row 0 height are saved before Reset and set back after it, so only the
    // data sizes follow the sheet.
    const int fixedWidth = grid.ColWidth(0), fixedHeight = grid.RowHeight(0);
    // One extra row and column keep sheet row r and column c at grid row r and column c.
    grid.Reset(sheet.Rows + 1, sheet.Cols + 1, grid.DefaultColWidth(), grid.DefaultRowHeight(), grid.Background(),
               grid.DefaultFace());
    grid.SetColWidth(0, fixedWidth);
    grid.SetRowHeight(0, fixedHeight);
    for (int c = 1; c <= sheet.Cols; ++c)
        grid.SetColWidth(c, int(std::lround(sheet.ColWidths.value(c, sheet.DefaultColWidth) * 8)));
    for (int r = 1; r <= sheet.Rows; ++r)
        grid.SetRowHeight(r, int(std::lround(sheet.RowHeights.value(r, sheet.DefaultRowHeight) + 8)));
    for (auto it = sheet.Texts.constBegin(); it != sheet.Texts.constEnd(); ++it)
        grid.CellRef(it.key().first, it.key().second).Text = it.value();
    return true;
}
} // namespace TableImport
