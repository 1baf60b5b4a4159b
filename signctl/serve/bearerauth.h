#pragma once

#include <QByteArray>

// The token every request carries when the service listens beyond this
// computer: "Authorization: Bearer TOKEN", compared in constant time.
class BearerAuth
{
public:
    BearerAuth() = default;
    explicit BearerAuth(const QByteArray &token) : m_token(token) {}

    bool Required() const { return !m_token.isEmpty(); }
    // True when no token is required or the header carries it.
    bool Accepts(const QByteArray &authorizationHeader) const;

    // Compares without stopping at the first difference.
    static bool SameBytes(const QByteArray &a, const QByteArray &b);

private:
    QByteArray m_token;
};
