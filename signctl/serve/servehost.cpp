/*
 * Forwards card-node changes to HeadlessHost and then calls OnCardsChanged when it is set. The
 * batch variant applies every image first, so listeners are told once per batch.
 */
#include "signctl/serve/servehost.h"

void ServeHost::AddCardNode(TFIXModem *card)
{
    HeadlessHost::AddCardNode(card);
    Changed();
}

void ServeHost::SetCardNodeImage(const QString &name, int image)
{
    HeadlessHost::SetCardNodeImage(name, image);
    Changed();
}

void ServeHost::SetCardNodeImages(const QList<QPair<QString, int>> &images)
{
    for (const auto &entry : images)
        HeadlessHost::SetCardNodeImage(entry.first, entry.second);
    Changed();
}

void ServeHost::Changed()
{
    if (OnCardsChanged)
        OnCardsChanged();
}
