// tabletsim: plugs and unplugs simulated tablets in a running program, sends
// their reports, sets the application in front and the displays, and prints
// the events the program posts.
#include "common/base/ZJsonRead.h"
#include "platform/sim/channel/ZSimClient.h"
#include "platform/sim/channel/ZSimCommandLine.h"
#include "platform/sim/channel/ZSimProtocol.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

int Usage(const char* why = nullptr)
{
    if (why)
        std::fprintf(stderr, "tabletsim: %s\n\n", why);
    std::fputs(ZSimCommandLine::kUsage, stderr);
    return 2;
}

void PrintLine(const Json::Value& v)
{
    std::fputs(ZSimProtocol::Compact(v).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Report(const Json::Value& reply)
{
    if (!ZSimClient::IsOk(reply)) {
        QString error = QStringLiteral("failed");
        ZJson::GetText(reply, "error", error);
        std::fprintf(stderr, "tabletsim: %s\n", error.toUtf8().constData());
        return 1;
    }
    PrintLine(ZSimCommandLine::Shown(reply));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString channel;
    if (args.size() >= 2 && args[0] == QLatin1String("--channel")) {
        channel = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))
        return Usage();
    QString wire;
    Json::Value req;
    QString error;
    if (!ZSimCommandLine::Parse(args, wire, req, error))
        return Usage(error.toUtf8().constData());

    ZSimClient client;
    if (!client.Connect(channel)) {
        std::fprintf(stderr, "tabletsim: %s\n", client.LastError().toUtf8().constData());
        return 1;
    }
    const Json::Value reply = client.Call(wire, req);
    if (wire != QLatin1String("watch"))
        return Report(reply);
    if (!ZSimClient::IsOk(reply))
        return Report(reply);
    Json::Value ev;
    for (;;) {
        if (client.NextEvent(ev, 1000))
            PrintLine(ev);
        else if (!client.IsConnected())
            break;
    }
    std::fprintf(stderr, "tabletsim: the program closed the channel\n");
    return 0;
}
