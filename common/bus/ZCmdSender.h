// Carries posted bus commands to the thread that initialised the bus.
#pragma once

#include <QObject>

typedef long LONG;

class ZCmdSender : public QObject {
    Q_OBJECT
public:
    ZCmdSender();

signals:
    void SigCmd(LONG id);

public slots:
    void Slot_Cmd(LONG id);
};
