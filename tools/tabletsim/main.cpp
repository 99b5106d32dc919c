// tabletsim: plugs and unplugs simulated tablets in a running program, sends
// their reports, sets the application in front and the displays, and prints
// the events the program posts.
#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "simchannel/ZSimClient.h"
#include "simchannel/ZSimCommandLine.h"
#include "simchannel/ZSimProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <set>

namespace {

// Returns 2, the exit code for a wrong command line; work that fails gives 1. The text is only
// used during the call, so callers may pass data of a temporary QByteArray.
int Usage(const char* why = nullptr)
{
    if (why)
        std::fprintf(stderr, "tabletsim: %s\n\n", why);
    std::fputs(ZSimCommandLine::kUsage, stderr);
    return 2;
}

// Flushed line by line, because stdout is usually block-buffered on a pipe and a reader there
// would otherwise get events late.
void PrintLine(const Json::Value& v)
{
    std::fputs(ZSimProtocol::Compact(v).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Turns a reply into the exit code. Errors go to stderr, which keeps them out of the output a
// script reads; "failed" is the text to fall back on.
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

// The device catalogue of the build this tool belongs to: its "data.rs"
// beside the programs (build/PellanTablet.app/Contents/Resources/).
QString BuiltCatalogue()
{
    // Goes two folders up from the program, so /b/x/y leads to /b/PellanTablet.app. Needs the
    // QCoreApplication to exist, as the program's folder comes from it.
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../../PellanTablet.app/Contents/Resources/data.rs"));
}

const char* DialKind(int type)
{
    // Compares whole values, not bits: 3 is "unknown", not a strip and a ring.
    switch (type) {
    case 1: return "touch strip";
    case 2: return "touch ring";
    case 4: return "dial";
    case 32: return "touch pad";
    case 64: return "scroller";
    default: return "unknown";
    }
}

// One line per model of the catalogue, named as --model takes it: what it
// is and what it has.
int Models(const QString& data)
{
    ZUnZip zip;
    // An archive that does not open gives a null value, so it ends in the same message as a
    // catalogue that is not an object.
    const Json::Value catalogue = zip.OpenZip(data) ? zip.GetJson(QStringLiteral("TabletCfg.dt")) : Json::Value();
    if (!catalogue.isObject()) {
        std::fprintf(stderr, "tabletsim: no device catalogue in %s\n", QFileInfo(data).absoluteFilePath().toUtf8().constData());
        return 1;
    }
    std::set<QString> shown;
    for (const std::string& name : catalogue.getMemberNames()) {
        // The driver names a model in upper case: entries that differ in case are one model.
        const QString model = QString::fromStdString(name).toUpper();
        // The first spelling met supplies the line; later ones are skipped.
        if (!shown.insert(model).second)
            continue;
        // Looked up by the spelling in the catalogue, since the upper-case model name may not be a
        // key.
        const Json::Value& entry = catalogue[name];
        Json::Value line(Json::objectValue);
        line["model"] = model.toStdString();
        line["name"] = ZJson::String(entry, "ProductName_Abroad").toStdString();
        line["keys"] = ZJson::Int(entry, "hkeyNum");
        line["softKeys"] = ZJson::Int(entry, "skeyNum");
        Json::Value dials(Json::arrayValue);
        const Json::Value& controls = ZJson::Member(entry, "MKeyConfig");
        // Dials are numbered from 0: a count of 2 reads MKey0 and MKey1.
        for (int i = 0; i < ZJson::Int(entry, "mkeyNum"); ++i)
            dials.append(DialKind(ZJson::Int(ZJson::Member(controls, ("MKey" + std::to_string(i)).c_str()), "MKeyType")));
        line["dials"] = dials;
        line["pen"] = !ZJson::String(entry, "penModel").isEmpty();
        line["display"] = ZJson::Bool(entry, "isMonitor");
        line["bluetooth"] = ZJson::Bool(entry, "bluetooth");
        PrintLine(line);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString channel;
    // value(0) gives an empty string for an empty list, where args[0] would not be allowed. The
    // option is recognised only in first place.
    if (args.value(0) == QLatin1String("--channel")) {
        if (args.size() < 2)
            return Usage("--channel needs a name");
        channel = args[1];
        args = args.mid(2);
    }
    // Also catches a lone "--channel name", and makes args[0] valid for the checks below.
    if (args.isEmpty())
        return Usage();
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        if (args.size() > 1)
            return Usage(QStringLiteral("%1 takes no argument %2").arg(args[0], args[1]).toUtf8().constData());
        std::fputs(ZSimCommandLine::kUsage, stdout);
        return 0;
    }
    // Read from the catalogue, without a running program.
    if (args[0] == QLatin1String("models")) {
        // The sizes count the word "models" itself: 1 means the built catalogue, 3 means --data
        // with its file, and a fourth word is refused.
        if (args.size() == 1)
            return Models(BuiltCatalogue());
        if (args[1] != QLatin1String("--data"))
            return Usage(QStringLiteral("models takes no argument %1").arg(args[1]).toUtf8().constData());
        if (args.size() == 2)
            return Usage("--data needs a file");
        if (args.size() > 3)
            return Usage(QStringLiteral("models takes no argument %1").arg(args[3]).toUtf8().constData());
        return Models(args[2]);
    }
    QString wire;
    Json::Value req;
    QString error;
    // A malformed command is refused here, before any connection is made.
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
    // A refused watch ends like any failed command, with exit code 1.
    if (!ZSimClient::IsOk(reply))
        return Report(reply);
    // Every event posted from now on comes; those before it do not.
    std::fprintf(stderr, "tabletsim: watching (events after %lld)\n",
                 static_cast<long long>(ZJson::Int64(reply, "last")));
    std::fflush(stderr);
    Json::Value ev;
    for (;;) {
        // No event within the wait is normal on a quiet channel, so the loop ends only if the
        // connection is gone too. Testing the connection second lets events still delivered after
        // a disconnect be printed first.
        if (client.NextEvent(ev, 1000))
            PrintLine(ZSimCommandLine::Printed(ev));
        else if (!client.IsConnected())
            break;
    }
    std::fprintf(stderr, "tabletsim: the program closed the channel\n");
    return 0;
}
