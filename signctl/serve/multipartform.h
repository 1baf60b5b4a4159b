#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A multipart/form-data body (what `curl -F` sends), split into its parts.
class MultipartForm
{
public:
    struct Part
    {
        QString Name;       // form field name
        QString FileName;   // empty for plain fields
        QByteArray Data;
    };

    // The boundary of a Content-Type header; empty when there is none.
    static QByteArray Boundary(const QByteArray &contentType);
    // Splits body; false with *error when it is not well formed.
    static bool Parse(const QByteArray &body, const QByteArray &boundary, QList<Part> *parts, QString *error);
};
