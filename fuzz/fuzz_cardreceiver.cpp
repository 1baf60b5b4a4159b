// What virtualcard makes of a program text and of the content frames that
// follow it: the first byte says how the rest is cut into frames.
#include "fuzz/fuzzinput.h"
#include "virtualcard/programreceiver.h"
#include "virtualcard/programtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes = FuzzBytes(data + 1, size - 1);
    (void)ProgramText::Parse(bytes);
    ProgramReceiver receiver;
    receiver.SetScreen(192, 64);
    const qsizetype cut = qMin<qsizetype>(bytes.size(), qsizetype(data[0]) * 8);
    receiver.OnProgramData(bytes.left(cut));
    qsizetype at = cut;
    while (at < bytes.size()) {
        const qsizetype length = qMin<qsizetype>(bytes.size() - at, 16 + (uchar(bytes.at(at)) * 8));
        receiver.OnContentFrame(bytes.mid(at, length));
        at += length;
    }
    return 0;
}
