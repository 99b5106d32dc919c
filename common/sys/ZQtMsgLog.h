// The Qt message log both programs append to: one line per Qt message.
// The file lies in the user's log folder ("$XDG_STATE_HOME/pellan", else
// "~/.local/state/pellan"); PELLAN_QT_LOG names another file.
#pragma once
#include <QString>
#include <QtGlobal>

QString ZQtMsgLogPath();
// The handler to install with qInstallMessageHandler: appends
// "<message>  <category>:<file>:<line>" and drops the line when the file
// cannot be opened.
void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
