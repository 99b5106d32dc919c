// The Qt message handler of both programs: every Qt message is appended as
// one line "message  category:file:line" to a shared message log. The file
// lies in the user's log folder, or where $PELLAN_QT_LOG points.
#pragma once

#include <QString>
#include <QtGlobal>

class QMessageLogContext;

namespace ZQtMessageLog {

// $PELLAN_QT_LOG, else <generic data location>/Pellan/Log/pellanDriver.log.
QString LogPath();

} // namespace ZQtMessageLog

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
