#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

// A second, deliberately plain text layout used as the reference for the
// renderer: glyphs come straight from FreeType (monochrome, hinted), lines,
// pages and strips are placed by the card's layout rules written out here
// again, line by line instead of run by run. Only the face the cards call
// "宋体" (AR PL UMing CN) is known.
struct OracleRun
{
    QString Text;
    int Size = 12;      // points
    QRgb Colour = 0;    // 0xRRGGBB
    int Align = 0;      // 0 left, 1 right, 2 centre
    int Line = 1;

    static OracleRun Of(const QString &text, int size, QRgb colour, int align = 0, int line = 1)
    {
        return {text, size, colour, align, line};
    }
};

class TextOracle
{
public:
    TextOracle();
    ~TextOracle();
    TextOracle(const TextOracle &) = delete;
    TextOracle &operator=(const TextOracle &) = delete;

    // Empty when the font file was found and opened.
    QString Error() const { return m_error; }

    // Paged layout: every editor line its own page, vertically centred
    // (single-line) or lines stacked and split into pages (multi-line).
    QList<QImage> Paged(const QList<OracleRun> &runs, bool multiLine, int yAxisPos, int verAlign,
                        int rowSpan, int H, int W);
    // Horizontal strip of a single-line text: one ribbon cut into W-wide pages.
    QList<QImage> Strip(const QList<OracleRun> &runs, int yAxisPos, int H, int W);
    // Plain text (one colour, one size) wrapped at the region width.
    QList<QImage> PlainWrapped(const QString &text, int size, QRgb colour, int H, int W);

    // Pixel height of a point size on a 96 dpi page.
    static int PixelSize(int points);
    int Advance(QChar c, int points);
    int CharHeight(int points);
    int Ascent(int points);

private:
    void setSize(int points);
    void drawText(QImage &page, int penX, int top, const OracleRun &run);

    struct Impl;
    Impl *d;
    QString m_error;
};
