// Card frames as they come from a TCP connection, a serial line or a bus:
// read splitting, identities, parameter replies, reply classes, envelopes.
#include "common/udp/paramblock.h"
#include "fuzz/fuzzinput.h"
#include "signstudio/comm/codec/busenvelope.h"
#include "signstudio/comm/codec/cardidentity.h"
#include "signstudio/comm/codec/classifyreply.h"
#include "signstudio/comm/codec/paramreply.h"
#include "signstudio/comm/codec/splitreceived.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    for (const QByteArray &frame : SplitTcpRead(bytes)) {
        (void)ParseCardIdentity(frame);
        (void)ClassifyReply(frame, false);
        (void)ParseParamBlock(frame);
    }
    (void)SplitSerialRead(bytes);
    (void)ClassifyReply(bytes, true);
    (void)ParseEnvelope(bytes);
    (void)ParseCardIdentity(bytes, size > 0 ? data[0] % 64 : 0);
    (void)ParamBlock::Decode(bytes);
    return 0;
}
