/*
 * Splits a serial burst into pieces and keeps those it can decode as card identities or parameter
 * blocks; every other piece is skipped silently.
 */
#include "signctl/linereplies.h"

#include "signstudio/comm/codec/commandcodes.h"
#include "signstudio/comm/codec/paramreply.h"
#include "signstudio/comm/codec/splitreceived.h"

QList<LineReplies::Reply> LineReplies::Read(const QByteArray &burst)
{
    QList<Reply> replies;
    const SerialPieces pieces = SplitSerialRead(burst);
    for (const QByteArray &piece : pieces.Pieces) {
        Reply reply;
        reply.Envelope = pieces.Type == SerialPieces::Envelopes;
        // Bus pieces are read 18 bytes further in than plain ones, and the reply code sits 8 bytes
        // past that offset.
        const int offset = reply.Envelope ? 18 : 0;
        // Pieces too short to hold the code byte are skipped.
        if (piece.size() <= offset + 8)
            continue;
        const int code = quint8(piece.at(offset + 8));
        if (code == RplIdentify || code == RplInnerCode || code == RplMaterialUpload) {
            const CodecResult<CardIdentity> id = ParseCardIdentity(piece, offset);
            // Identities that fail to parse, or whose version is not valid, are dropped.
            if (!id || !id.Value.VersionValid)
                continue;
            reply.IsIdentity = true;
            reply.Identity = id.Value;
            replies.append(reply);
        } else if ((code == RplParamsA || code == RplParamsB || code == RplParamsWritten)
                   && piece.size() > (reply.Envelope ? 50 : 35)) {
            const CodecResult<ParamReply> params = ParseParamBlock(piece, offset);
            if (!params)
                continue;
            reply.Params = params.Value.Raw;
            replies.append(reply);
        }
    }
    return replies;
}
