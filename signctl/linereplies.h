#pragma once

#include "signstudio/comm/codec/cardidentity.h"

#include <QByteArray>
#include <QList>

// What cards on a serial line or an RS-485 bus said in one serial burst:
// identities (answers to the identify frame, inner-code and material
// uploads) and parameter blocks. Other replies belong to the send.
class LineReplies
{
public:
    struct Reply
    {
        bool Envelope = false;      // came from the bus
        bool IsIdentity = false;
        CardIdentity Identity;      // with a readable version
        QByteArray Params;          // the 17 bytes of a parameters reply
    };

    static QList<Reply> Read(const QByteArray &burst);
};
