// Our sample plugin program. The driver starts it with one argument, the
// command-line form of {"cmd": ..., "LangName": ...}. It prints
// "CMD <cmd> <LangName>" and, when PELLAN_SAMPLE_PLUGIN_LOG names a file,
// appends the same line there. The command "wait" prints "READY" and keeps
// running until it is ended (for tests that end plugins).
#include "common/base/ZJsonRead.h"
#include "common/text/ZStrCoding.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Json::Value request;
    if (!ZStrCoding::GetJsonObjFromArgs(app.arguments(), request) || !request.isObject()) {
        std::fprintf(stderr, "sample plugin: no command\n");
        return 2;
    }
    const QString cmd = ZJson::String(request, "cmd");
    const QByteArray line = "CMD " + cmd.toUtf8() + " " + ZJson::String(request, "LangName").toUtf8() + "\n";
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
    const QString logPath = qEnvironmentVariable("PELLAN_SAMPLE_PLUGIN_LOG");
    if (!logPath.isEmpty()) {
        QFile log(logPath);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write(line);
    }
    if (cmd == QLatin1String("wait")) {
        std::fputs("READY\n", stdout);
        std::fflush(stdout);
        return app.exec();
    }
    return 0;
}
