#pragma once

#include <QDialog>

class QLabel;

// The about box: program, version and rights; OK or a click closes it.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    QLabel *lbVersion() const { return m_version; }
    QLabel *lbVerNo() const { return m_verNo; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_version = nullptr;
    QLabel *m_verNo = nullptr;
};
