// Receiver of the mails that arrive in a program's own mailbox.
#pragma once

class ZMemery;

class ILocalMail {
public:
    // Runs on the mailbox's receive thread.
    virtual void HandleMail(int type, ZMemery& data) = 0;

protected:
    ~ILocalMail() = default;
};
