#pragma once

#include <QByteArray>

// Reason phrases of the HTTP statuses the API answers with.
class HttpStatus
{
public:
    static QByteArray Reason(int status);
};
