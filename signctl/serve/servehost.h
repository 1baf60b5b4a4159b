#pragma once

#include "signctl/headlesshost.h"

#include <functional>

// The headless host of the service: tells it whenever the card nodes change
// (a card registered, went online or offline).
class ServeHost : public HeadlessHost
{
public:
    std::function<void()> OnCardsChanged;

    using HeadlessHost::SetCardNodeImage;
    void AddCardNode(TFIXModem *card) override;
    void SetCardNodeImage(const QString &name, int image) override;
    void SetCardNodeImages(const QList<QPair<QString, int>> &images) override;

private:
    void Changed();
};
