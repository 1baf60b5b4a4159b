// A program file as the window reads it into a card.
#include "common/base/codepage.h"
#include "fuzz/fuzzinput.h"
#include "signstudio/model/programfile.h"
#include "signstudio/model/project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A project holding a single card named "C" gives ProgramFile::Read a card to read into. The
    // fixed Create arguments make every run start from the same card.
    TProject project;
    project.Cards.Append(TFIXModem::Create(LinkNetwork, QStringLiteral("C"), QString(), QString(),
                                           QStringLiteral("1_2_3_4_5_6_7_8"), QString(), QString(), 1, 192, 64,
                                           56, 60, 5, 8));
    (void)ProgramFile::Read(project, QStringLiteral("C"), FuzzBytes(data, size), 20000);
    // libFuzzer requires 0 from every run; only a crash or a sanitizer report counts as a finding.
    return 0;
}
