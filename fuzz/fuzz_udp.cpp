// Datagrams of the search on UDP port 8800: search replies and info
// replies as the window and cardsetup read them, and what virtualcard
// makes of any datagram sent to it.
#include "common/udp/udpinforeply.h"
#include "common/udp/udpsearchreply.h"
#include "fuzz/fuzzinput.h"
#include "virtualcard/cardprofile.h"
#include "virtualcard/udpcardlogic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    (void)ParseUdpSearchReply(bytes);
    (void)IsUdpInfoReply(bytes);
    (void)DecodeUdpInfoReply(bytes, false);
    (void)DecodeUdpInfoReply(bytes, true);
    CardProfile profile;
    (void)UdpCardLogic::Handle(bytes, profile);
    return 0;
}
