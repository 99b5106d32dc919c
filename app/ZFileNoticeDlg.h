// The notices about the user's files (ZFileNotice) on screen: one window
// lists what was told, newest last, until the user closes it. It stands
// alone, so that it shows also while the main window is in the tray.
#pragma once

#include "common/files/ZFileNotice.h"
#include "skin/ZMsgDlg.h"

#include <QStringList>

class ZFileNoticeDlg : public ZMsgDlg {
    Q_OBJECT
public:
    // Shows every notice from now on, on the main thread (those told before
    // anyone listened too).
    static void Listen();
    // Stops listening; the window goes.
    static void Stop();
    // The window while it shows; null otherwise.
    static ZFileNoticeDlg* Shown();
    // The text of a notice in the program's language.
    static QString Text(const sFileNotice& notice);

    // The notices shown, one text each.
    QStringList Lines() const { return m_lines; }
    void OnCmd(QString name, sCmdParam& param) override;

private:
    ZFileNoticeDlg();
    static void Show(const sFileNotice& notice);
    void Add(const QString& line);

    QStringList m_lines;
};
