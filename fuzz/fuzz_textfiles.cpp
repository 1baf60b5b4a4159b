// Small text formats: settings and title files, rich and remote run texts,
// remote text programs (.tprg) and comma-separated tables.
#include "common/base/inifile.h"
#include "fuzz/fuzzinput.h"
#include "signstudio/editors/tableimport.h"
#include "signstudio/model/remoteprogramfile.h"
#include "signstudio/model/remotetext.h"
#include "signstudio/render/runtext.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    IniFile ini;
    ini.Parse(bytes);
    (void)ini.ReadString(QStringLiteral("CardsInfo"), QStringLiteral("x"));
    (void)ini.ToBytes();
    const QString text = QString::fromUtf8(bytes);
    (void)ParseRichRuns(text);
    (void)DecodeRuns(text);
    (void)SplitLongItem(text);
    (void)RemoteProgramFile::Read(bytes, QStringLiteral("every day"), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    (void)TableImport::ReadCsv(bytes);
    return 0;
}
