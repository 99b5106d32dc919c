// The driver's mail endpoint: owns the driver's mailbox and the device
// manager, answers the configuration application's mails and forwards the
// driver's own mails ("SendCmdToCfgWnd" on the bus) to it.
//
// Threads: the mailbox's receive thread only takes the mails; they are
// handled in their order on the mail thread (ZMailQueue), but for the end
// command (21), which ends the driver at once, also while a reload reads the
// settings file.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"
#include "driver/dev/IDevMng.h"
#include "driver/mail/ZMailQueue.h"

#include <QMutex>
#include <QString>
#include <json/json.h>
#include <map>
#include <memory>

namespace Drv {

class ZUser : public ICmdMsgHandler, public ILocalMail {
public:
    // Serves the given device manager (the driver's own when null).
    explicit ZUser(std::unique_ptr<IDevMng> devMng = nullptr);
    ~ZUser() override;
    ZUser(const ZUser&) = delete;
    ZUser& operator=(const ZUser&) = delete;

    // Creates the mailbox; on success starts device discovery. False with the
    // reason logged (and in InitError()) otherwise.
    bool Init();
    bool Init(const QString& mailName);
    QString InitError() const { return m_initError; }
    void StartWork();
    // Stops taking mails, drops those that wait and waits for the one under
    // way on the mail thread.
    void StopWork();
    void CleanUp();
    // Ends the driver as command 21 does: no reload that waits begins,
    // every tablet is closed (what they hold goes up), then the main loop
    // ends with 0. Any thread.
    void Exit();
    // True once every mail taken so far is handled, waiting up to `limitMs`.
    bool WaitHandled(int limitMs);

    QString PostMail(const QString& mailbox, const Json::Value& mail);
    QString ReplyMailName() const;
    IDevMng& DevMng() { return *m_DevMng; }

    // Takes a mail (receive thread): the end command is carried out at
    // once, any other queued for the mail thread.
    void HandleMail(int type, ZMemery& data) override;
    void OnCmd(QString name, sCmdParam& param) override;

    // Handles one checked mail (an object with an integer "cmd"); the mail
    // thread.
    void OnJSReq(const Json::Value& mail);
    // "Driver recv JSReq:" and the mail, in the log (not the frequent
    // request for the device list).
    static void LogMail(const Json::Value& mail);

    // Description of reply 258 without "UUID".
    Json::Value GetDevCfg(const sTabletBaiseInfo& info);

private:
    void OnSetAppCfg(const Json::Value& mail, bool changed);
    void OnGetTabletNum(const Json::Value& mail);
    void OnGetTabletInfo(const Json::Value& mail);
    void OnQueryBattery(const Json::Value& mail);
    void OnQueryCurKeyGroupIndex(const Json::Value& mail);
    void OnDoEKeyCfg(const Json::Value& mail);
    void OnRunPreciseMode(const Json::Value& mail);
    void OnCurSelectedAppChanged(const Json::Value& mail);
    void OnR79_ShowEKeyV(const Json::Value& mail);
    void OnStartCalibrate(const Json::Value& mail);
    void OnEndCalibrate(const Json::Value& mail);
    void Reply(const Json::Value& request, int cmd, const Json::Value& param);
    // Reply {"UUID": the asked identifier, key: value}.
    void ReplyValue(const Json::Value& request, int cmd, const char* key, int value);

    ZLocalMail m_Mail;
    mutable QMutex m_replyLock;
    QString m_strReplyMailName;
    QString m_initError;
    std::unique_ptr<IDevMng> m_DevMng;
    // Model part of reply 258 by device type name; mail thread only.
    std::map<QString, Json::Value> m_mapDevCfgJson;
    // Last: its thread ends before what it uses goes.
    ZMailQueue m_mails{[this](const Json::Value& mail) { OnJSReq(mail); }};
};

} // namespace Drv
