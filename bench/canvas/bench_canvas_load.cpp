// Time to load a playbill into the tree and the canvas, for growing numbers
// of pages, regions on one page and materials in one region. Linear growth
// keeps the ratio between two sizes near the ratio of the sizes.
#include "signstudio/lang/langtext.h"
#include "signstudio/model/programfile.h"
#include "signstudio/model/project.h"
#include "signstudio/ui/bmplistpanel.h"
#include "signstudio/ui/canvas.h"
#include "signstudio/ui/objectcontroller.h"
#include "signstudio/ui/objecttree.h"
#include "signstudio/ui/propertygrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Builds the playbill file text in three sections and grows one of them with n. "pages" gives n
// pages with one region each, "regions" gives one page with n regions, and any other shape string
// gives one page and one region holding n materials. Every line ends in CRLF, and identifiers are
// a fixed base plus i, so they stay distinct.
QByteArray playbill(const char *shape, int n)
{
    QByteArray pages = "[ProgramList]\r\n", regions = "[RegionList]\r\n", materials = "[FodderList]\r\n";
    const QByteArray onePage = "P,100000000,pn,00:00,24:00,Every day,,-1\r\n";
    if (qstrcmp(shape, "pages") == 0) {
        for (int i = 0; i < n; ++i) {
            const QByteArray uid = QByteArray::number(100000000 + i);
            pages += "P" + QByteArray::number(i) + "," + uid + ",pn,00:00,24:00,Every day,,-1\r\n";
            regions += "P" + QByteArray::number(i) + "," + uid + ",A," + QByteArray::number(300000000 + i)
                       + ",pn,0,0,64,32\r\n";
        }
    } else if (qstrcmp(shape, "regions") == 0) {
        pages += onePage;
        // Regions are 1 x 1 and are placed 256 to a row by index, so i = 300 lands at x 44, y 1.
        // The row number wraps after 128 rows.
        for (int i = 0; i < n; ++i)
            regions += "P,100000000,A" + QByteArray::number(i) + "," + QByteArray::number(300000000 + i)
                       + ",pn," + QByteArray::number(i % 256) + "," + QByteArray::number((i / 256) % 128)
                       + ",1,1\r\n";
    } else {
        pages += onePage;
        regions += "P,100000000,A,200000000,pn,0,0,64,32\r\n";
        for (int i = 0; i < n; ++i)
            materials += "P,A,200000000,M" + QByteArray::number(i) + "," + QByteArray::number(300000000 + i)
                         + ",pn,0,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n";
    }
    // The sections are joined in a fixed order, pages then regions then materials. Each keeps its
    // header even when it has no lines.
    return pages + regions + materials;
}

// Returns the seconds spent reading the file into a fresh project and painting the result.
// Building the widgets and adding the card are not timed. Each call starts from an empty project,
// so runs do not add up.
double loadSeconds(const QByteArray &file)
{
    TProject project;
    project.SetTextSource([](const QString &key) { return LangText(TextKind::Messages, key); });
    QWidget window;
    window.resize(900, 600);
    auto *tree = new TObjectTree(&window);
    auto *grid = new TPropertyGrid(&window);
    auto *canvas = new TCanvas(&window);
    canvas->setGeometry(300, 0, 600, 400);
    auto *bmp = new TBmpListPanel(&window);
    auto *ctl = new TObjectController(project, tree, grid, canvas, bmp, &window);
    window.show();
    // The card is named "C", the card name that the read below loads the playbill for.
    ctl->AddCard(project.Cards.Append(TFIXModem::Create(LinkNetwork, QStringLiteral("C"), QString(),
                                                        QStringLiteral("127.0.0.5"),
                                                        QStringLiteral("1_1_1_1_1_1_1_1"), QString(),
                                                        QString(), 1, 256, 128, 56, 60, 5, 8)));
    QElapsedTimer t;
    t.start();
    ProgramFile::Read(project, QStringLiteral("C"), file);
    // Grabbing the window forces the canvas and panels to paint, so the figure includes drawing as
    // well as parsing. processEvents then runs any work the read queued.
    window.grab();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetLanguage(true, 2);
    for (const char *shape : {"pages", "regions", "materials"}) {
        // The previous time resets for each shape, so ratios only compare sizes of one shape.
        double previous = 0;
        for (int n : {5000, 20000, 80000}) {
            double best = 1e9;
            for (int run = 0; run < 3; ++run)
                best = std::min(best, loadSeconds(playbill(shape, n)));
            // From the second size on, the time is divided by the previous one. Sizes grow
            // four-fold, so 0.2 s followed by 0.8 s prints "(x4.0 for x4)".
            std::printf("%-9s %6d: %7.3f s%s\n", shape, n, best,
                        previous > 0 ? qPrintable(QStringLiteral("  (x%1 for x4)").arg(best / previous, 0, 'f', 1))
                                     : "");
            previous = best;
        }
    }
    return 0;
}
