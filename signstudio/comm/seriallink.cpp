/*
 * Puts a QSerialPort behind the LinkInterface. Open configures and opens the named port, and Write
 * hands bytes to it. Each readyRead appends to m_burst and restarts the single-shot silence timer.
 * When the timer fires, the burst is emitted through Received DeliverDelayMs later, or at once
 * with early delivery when IsWholeBurst accepts it. Port errors set the error text, and a
 * ResourceError closes the link and emits Closed.
 */
#include "signstudio/comm/seriallink.h"

#include <QPointer>

SerialLink::SerialLink(QObject *parent) : LinkInterface(parent)
{
    m_silence.setSingleShot(true);
    m_silence.setInterval(SilenceMs);
    connect(&m_silence, &QTimer::timeout, this, &SerialLink::OnSilence);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::OnReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::OnError);
}

SerialLink::~SerialLink()
{
    // Disconnecting first keeps signals raised while closing from reaching an object being
    // destroyed.
    m_port.disconnect(this);
    if (m_port.isOpen())
        m_port.close();
}

void SerialLink::SetPortName(const QString &name)
{
    m_portName = name.trimmed();
}

void SerialLink::SetBaudRate(int baud)
{
    // A zero or negative rate falls back to 9600.
    m_baud = baud > 0 ? baud : 9600;
}

bool SerialLink::Open()
{
    // Closing first also discards any partial burst and the overflow flag left from the previous
    // session.
    Close();
    m_port.setPortName(m_portName);
    m_port.setBaudRate(m_baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    // The OS buffer keeps what the port delivers; we drain it at every read.
    m_port.setReadBufferSize(64 * 1024);
    // An empty port name is refused before any open attempt.
    if (m_portName.isEmpty() || !m_port.open(QIODevice::ReadWrite)) {
        SetErrorText(m_portName.isEmpty() ? QStringLiteral("no port name") : m_port.errorString());
        return false;
    }
    // A pty has no modem lines; failures here are harmless.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    // Clears errors raised by the modem-line calls so they do not linger after a successful open.
    m_port.clearError();
    SetErrorText(QString());
    return true;
}

void SerialLink::Close()
{
    m_silence.stop();
    m_burst.clear();
    m_overflow = false;
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

bool SerialLink::IsOpen() const
{
    return m_port.isOpen();
}

bool SerialLink::Write(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return false;
    const qint64 n = m_port.write(bytes);
    // A short write counts as failure, with the port's error text recorded.
    if (n != bytes.size()) {
        SetErrorText(m_port.errorString());
        return false;
    }
    return true;
}

void SerialLink::OnReadyRead()
{
    const QByteArray chunk = m_port.readAll();
    if (!m_overflow) {
        // Example: with 2900 bytes gathered, a 200-byte chunk sets the overflow flag and clears
        // the burst. Later chunks are not kept but still restart the silence timer, so the whole
        // oversized burst is dropped at the next silence.
        if (m_burst.size() + chunk.size() > MaxBurst) {
            m_overflow = true;
            m_burst.clear();
        } else {
            m_burst.append(chunk);
        }
    }
    // The silence timer is stopped so the same burst cannot also be delivered by OnSilence.
    if (m_early && !m_overflow && IsWholeBurst(m_burst)) {
        m_silence.stop();
        const QByteArray burst = m_burst;
        m_burst.clear();
        emit Received(burst);
        return;
    }
    m_silence.start();
}

bool SerialLink::IsWholeBurst(const QByteArray &bytes)
{
    const auto byte = [&bytes](qsizetype i) { return quint8(bytes.at(i)); };
    // For a buffer of at least 19 bytes with this prefix, bytes 4 to 7 hold the total length,
    // little-endian. A 19-byte buffer whose length field reads 19 is whole.
    if (bytes.size() >= 19 && bytes.startsWith(QByteArrayLiteral("\xFE\x5C\x4B\x89"))) {
        const quint32 length = byte(4) | byte(5) << 8 | byte(6) << 16 | quint32(byte(7)) << 24;
        return length == quint32(bytes.size());
    }
    qsizetype at = 0;
    // Otherwise up to two frames are walked. Each must start with 0xFE and have 0x54 or 0x55 at
    // offset 5, and its big-endian length in bytes 2 and 3 plus 2 gives the next start. With
    // length 19, a 21-byte or 42-byte buffer is whole, but 63 bytes is not.
    for (int n = 0; n < 2 && at + 21 <= bytes.size(); ++n) {
        if (byte(at) != 0xFE || (byte(at + 5) != 0x54 && byte(at + 5) != 0x55))
            return false;
        at += (byte(at + 2) << 8 | byte(at + 3)) + 2;
        if (at == bytes.size())
            return true;
    }
    return false;
}

void SerialLink::OnSilence()
{
    // The silence that ends an oversized burst only counts it, and the next burst starts fresh.
    if (m_overflow) {
        m_overflow = false;
        ++m_droppedBursts;
        return;
    }
    if (m_burst.isEmpty())
        return;
    const QByteArray burst = m_burst;
    m_burst.clear();
    // The burst is copied into the lambda so new bytes can gather meanwhile. The QPointer skips
    // the emit if the link is destroyed within the delay.
    QPointer<SerialLink> self(this);
    QTimer::singleShot(DeliverDelayMs, this, [self, burst] {
        if (self)
            emit self->Received(burst);
    });
}

void SerialLink::OnError(QSerialPort::SerialPortError error)
{
    // UnsupportedOperationError is ignored, as raised by modem-line calls on a port that lacks
    // them.
    if (error == QSerialPort::NoError || error == QSerialPort::UnsupportedOperationError)
        return;
    const QString text = m_port.errorString();
    SetErrorText(text);
    emit ErrorOccurred(text);
    // The link is closed before Closed is emitted, so listeners already see IsOpen() as false.
    if (error == QSerialPort::ResourceError && m_port.isOpen()) {
        // The device went away (USB adapter pulled, pty closed).
        Close();
        emit Closed();
    }
}
