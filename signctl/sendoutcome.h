#pragma once

#include "signstudio/comm/send/sendprocedure.h"

#include <QString>

// How a send ended, as signctl and the service tell it: the outcome's name
// (a refusal told apart by the card's last message: conversion_failed,
// not_connected or refused) and the message.
struct SendOutcome
{
    QString Name;
    QString Message;

    // lastKey: the message key the send showed last.
    static SendOutcome Of(SendProcedure::Outcome outcome, const QString &lastKey);
    // A card that never answered the program data.
    static QString WatchdogMessage();
};
