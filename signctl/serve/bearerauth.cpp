/*
 * Checks a "Bearer" authorization header against the configured token. The bytes are compared
 * without an early exit, so the time taken does not show how many leading bytes match.
 */
#include "signctl/serve/bearerauth.h"

bool BearerAuth::SameBytes(const QByteArray &a, const QByteArray &b)
{
    // The length is not secret; the contents are.
    unsigned diff = unsigned(a.size() ^ b.size());
    // The loop runs to the longer length, padding with zero bytes. The length difference already
    // set diff, so "ab" and "ab\0" still differ.
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned x = i < a.size() ? uchar(a.at(i)) : 0u;
        const unsigned y = i < b.size() ? uchar(b.at(i)) : 0u;
        diff |= x ^ y;
    }
    return diff == 0;
}

bool BearerAuth::Accepts(const QByteArray &authorizationHeader) const
{
    if (!Required())
        return true;
    static const QByteArray scheme("bearer ");
    const QByteArray header = authorizationHeader.trimmed();
    if (header.size() < scheme.size() || header.left(scheme.size()).toLower() != scheme)
        return false;
    return SameBytes(header.mid(scheme.size()).trimmed(), m_token);
}
