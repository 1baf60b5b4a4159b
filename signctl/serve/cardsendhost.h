#pragma once

#include "signstudio/comm/send/sendhost.h"

#include <QString>

#include <functional>

// The send of one card as its own window would see it: one card node, always
// selected, and the progress handed to the service.
class CardSendHost : public SendHost
{
public:
    CardSendHost(const QString &cardName, int netDelayMs, bool rs485 = false)
        : m_name(cardName), m_delay(netDelayMs), m_rs485(rs485)
    {
    }

    std::function<void(int position, int maximum)> OnProgress;

    int NetDelayTime() const override { return m_delay; }
    bool IsSendAll() const override { return false; }
    QString GroupName() const override { return QString(); }
    bool Rs485Mode() const override { return m_rs485; }
    // Tips and messages are the job's outcome, told by the service.
    void ShowTip(const QString &) override {}
    void ShowMessageBox(const QString &) override {}
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    void SetProgressVisible(bool) override {}
    int CardNodeCount() const override { return 1; }
    QString CardNodeText(int node) const override { return node == 0 ? m_name : QString(); }
    int CardNodeImage(int node) const override { return node == 0 ? m_image : 0; }
    void SetCardNodeImage(int node, int image) override;
    int SelectedCardNode() const override { return 0; }

private:
    QString m_name;
    int m_delay;
    bool m_rs485;
    int m_image = 1;
    int m_max = 0;
    int m_pos = 0;
};
