// Link to the separate server program through its mailbox
// (AppConfig::GetMail_Server). Only the calls the shell makes live here.
#pragma once

#include <QString>

class ITabletServer {
public:
    // With true: whether the server's mailbox exists now. With false: mails
    // the stop command and answers true.
    static bool StartServer(bool start);
    static void EnableAdPush(bool on);       // 761314 on, 761315 off
    static void EnableFeedback(bool on);     // 761318 on, 761319 off

    static constexpr int kStop = 761313;
    static constexpr int kAdPushOn = 761314;
    static constexpr int kAdPushOff = 761315;
    static constexpr int kFeedbackOn = 761318;
    static constexpr int kFeedbackOff = 761319;

private:
    static void Post(int cmd);
};
