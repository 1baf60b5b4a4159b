#pragma once

#include <QString>

class TFodder;

// What the item fields of the remote text window hold when Add item is
// pressed, and which check fails first.
struct RemoteItemFields
{
    QString Name;                 // trimmed by the checks
    QString PlayTimes;
    int ShowMode = -1;            // list positions, -1 none
    int Speed = -1;
    QString StayTime;
    QString EditorText;
    int ContentAttr = -1;
    QString ColourText;
    QString FontText;
    QString SizeText;
    bool Rs485 = false;
};

class RemoteItemRules
{
public:
    struct Failure
    {
        QString Key;              // message key, empty when every check passes
        bool MessageBox = false;  // shown in a message box, not the status bar
    };
    // The checks in order; the RS-485 limit counts the editor's text in the
    // system code page (a Chinese character counts two).
    static Failure FirstFailure(const RemoteItemFields &fields);
    // A page name or times check: the end may equal but not precede the start.
    static QString PageFailure(const QString &name, int startMinutes, int endMinutes);
    // Names go into the comma-separated .tprg lines: commas become full stops.
    static QString CleanName(const QString &name);
    // The item takes the fields' name, play times (1 when not a number),
    // effect, speed, stay time (0 when not a number) and type code (the
    // content kind's position + 1).
    static void Apply(const RemoteItemFields &fields, TFodder &item);
};
