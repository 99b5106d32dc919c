#include "simchannel/ZSimCommandLine.h"

#include "simchannel/ZSimProtocol.h"

#include <cmath>

namespace ZSimCommandLine {

const char* const kUsage =
    "usage: tabletsim [--channel NAME] COMMAND [ARGS]\n"
    "\n"
    "The channel is NAME, else $PELLAN_SIM_SOCKET, else \"tabletsim\".\n"
    "\n"
    "  models [--data FILE]                 the models of our catalogue, one JSON line each, named as\n"
    "                                       --model takes them (FILE: a data.rs; default: the build's)\n"
    "  list                                 simulated devices\n"
    "  plug-usb [OPTIONS]                   plug a USB tablet; prints its device key\n"
    "  plug-ble [OPTIONS] [--peripheral ID] connect a Bluetooth tablet to the system\n"
    "      OPTIONS: --model CUSTOMER_RD  --version TEXT  --max-x N  --max-y N\n"
    "               --max-pressure N  --location N (USB)\n"
    "  unplug DEVICE\n"
    "  report DEVICE HEX                    one raw report, e.g. \"08 e0 00 00 01 00 00 00 00 00 00 00\"\n"
    "  reports DEVICE HEX...                raw reports in order, one argument each\n"
    "  stroke DEVICE X0 Y0 X1 Y1 [--steps N] [--pressure N] [--interval-ms N] [--pen N]\n"
    "                                       hover, pen down along the line, lift, leave\n"
    "  key DEVICE N [--hold-ms N]           press and release express key N (0-31)\n"
    "  set DEVICE NAME=VALUE...             tablet state and knobs: brightness=1..5 sleep=0..4\n"
    "                                       touch=true multimedia=false battery=60 battery_scale=100\n"
    "                                       key_group=N delay_ms=N silent=181,180 fail=189\n"
    "  state DEVICE                         tablet state and the requests it received\n"
    "  ble-power on|off\n"
    "  front-app PATH                       make the application with this executable path the front one\n"
    "  apps                                 the running applications: pid, path, windows, front\n"
    "  displays [SPEC | --clear]            \"x,y,width,height[,name];...\" or back to the real screens\n"
    "  cursor [X Y]\n"
    "  notify NAME [JSON-OBJECT]            a distributed notification into the program\n"
    "  clock [fixed MS | advance MS | real] hold the program's clock, move it, or let it run\n"
    "  events [--since N]                   events posted so far\n"
    "  watch                                print posted events and the commands tablets receive\n"
    "                                       as they happen, one JSON line each\n"
    "  call JSON-OBJECT                     a raw request\n";

namespace {

bool ParseInt(const QString& text, Json::Value& out)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 0);
    if (ok)
        out = Json::Int64(n);
    return ok;
}

// A value of NAME=VALUE: number, true/false, or a comma list of numbers.
Json::Value ParseValue(const QString& text)
{
    Json::Value v;
    if (ParseInt(text, v))
        return v;
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    if (text.contains(QLatin1Char(',')) || text.isEmpty()) {
        Json::Value list(Json::arrayValue);
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            Json::Value n;
            if (!ParseInt(part, n))
                return text.toStdString();
            list.append(n);
        }
        return list;
    }
    return text.toStdString();
}

// Takes "--name value" options off `args` into `out` (numbers where they parse).
bool TakeOptions(QStringList& args, Json::Value& out, QString& error)
{
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("--clear")) {
            rest << a;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(a);
            return false;
        }
        const std::string key = a.mid(2).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
        const QString value = args[++i];
        Json::Value n;
        out[key] = ParseInt(value, n) ? n : Json::Value(value.toStdString());
    }
    args = rest;
    return true;
}

bool Fail(QString& error, const char* why)
{
    error = QString::fromUtf8(why);
    return false;
}

} // namespace

bool Parse(QStringList args, QString& wire, Json::Value& req, QString& error)
{
    if (args.isEmpty())
        return Fail(error, "no command");
    const QString cmd = args.takeFirst();
    req = Json::Value(Json::objectValue);
    wire.clear();
    if (!TakeOptions(args, req, error))
        return false;

    auto needs = [&](int n) { return args.size() == n; };
    if (cmd == "list" && needs(0)) {
        wire = "list";
    } else if ((cmd == "plug-usb" || cmd == "plug-ble") && needs(0)) {
        wire = cmd == "plug-usb" ? "plug_usb" : "plug_ble";
    } else if ((cmd == "unplug" || cmd == "state") && needs(1)) {
        wire = cmd;
        req["device"] = args[0].toStdString();
    } else if (cmd == "report" && args.size() >= 2) {
        wire = "report";
        req["device"] = args[0].toStdString();
        req["hex"] = args.mid(1).join(QString()).toStdString();
    } else if (cmd == "reports" && args.size() >= 2) {
        wire = "report";
        req["device"] = args[0].toStdString();
        for (const QString& hex : args.mid(1))
            req["hex"].append(hex.toStdString());
    } else if (cmd == "stroke" && needs(5)) {
        wire = "stroke";
        req["device"] = args[0].toStdString();
        Json::Value from(Json::arrayValue), to(Json::arrayValue);
        bool ok = true;
        for (int i = 1; i <= 4; ++i) {
            bool one = false;
            const double v = args[i].toDouble(&one);
            ok = ok && one;
            (i <= 2 ? from : to).append(v);
        }
        if (!ok)
            return Fail(error, "stroke needs four numbers");
        req["from"] = from;
        req["to"] = to;
    } else if (cmd == "key" && needs(2)) {
        wire = "key";
        req["device"] = args[0].toStdString();
        if (!ParseInt(args[1], req["key"]))
            return Fail(error, "key needs a number");
    } else if (cmd == "set" && args.size() >= 2) {
        wire = "set";
        req["device"] = args[0].toStdString();
        for (const QString& pair : args.mid(1)) {
            const int eq = pair.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return Fail(error, "set takes NAME=VALUE pairs");
            req[pair.left(eq).toStdString()] = ParseValue(pair.mid(eq + 1));
        }
    } else if (cmd == "ble-power" && needs(1) && (args[0] == "on" || args[0] == "off")) {
        wire = "ble_power";
        req["on"] = args[0] == "on";
    } else if (cmd == "front-app" && needs(1)) {
        wire = "front_app";
        req["path"] = args[0].toStdString();
    } else if (cmd == "apps" && needs(0)) {
        wire = "apps";
    } else if (cmd == "displays" && args.size() <= 1) {
        wire = "displays";
        if (args.value(0) == "--clear")
            req["clear"] = true;
        else if (!args.isEmpty())
            req["spec"] = args[0].toStdString();
    } else if (cmd == "cursor" && (needs(0) || needs(2))) {
        wire = "cursor";
        if (needs(2)) {
            bool okX = false, okY = false;
            req["x"] = args[0].toDouble(&okX);
            req["y"] = args[1].toDouble(&okY);
            if (!okX || !okY)
                return Fail(error, "cursor needs two numbers");
        }
    } else if (cmd == "notify" && (needs(1) || needs(2))) {
        wire = "notify";
        req["name"] = args[0].toStdString();
        if (needs(2) && !ZSimProtocol::ParseObject(args[1].toUtf8(), req["info"], &error))
            return false;
    } else if (cmd == "clock" && (needs(0) || needs(1) || needs(2))) {
        wire = "clock";
        if (needs(1) && args[0] == "real") {
            req["real"] = true;
        } else if (needs(2) && (args[0] == "fixed" || args[0] == "advance")) {
            if (!ParseInt(args[1], req[args[0].toStdString()]))
                return Fail(error, "clock needs a number of milliseconds");
        } else if (!needs(0)) {
            return Fail(error, "clock takes fixed MS, advance MS or real");
        }
    } else if (cmd == "events" && needs(0)) {
        wire = "events";
    } else if (cmd == "watch" && needs(0)) {
        wire = "watch";
    } else if (cmd == "call" && needs(1)) {
        Json::Value raw;
        if (!ZSimProtocol::ParseObject(args[0].toUtf8(), raw, &error) || !raw["cmd"].isString())
            return Fail(error, "call needs a JSON object with \"cmd\"");
        wire = QString::fromStdString(raw["cmd"].asString());
        raw.removeMember("cmd");
        req = raw;
    } else {
        return Fail(error, "unknown command or wrong arguments");
    }
    return true;
}

Json::Value Printed(const Json::Value& v)
{
    if (v.isObject() || v.isArray()) {
        Json::Value out = v;
        for (Json::Value& member : out)
            member = Printed(member);
        return out;
    }
    if (v.type() == Json::realValue) {
        const double d = v.asDouble();
        // Within the range of a 64-bit integer, both ends exact as doubles.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return Json::Value(Json::Int64(d));
    }
    return v;
}

Json::Value Shown(const Json::Value& reply)
{
    Json::Value shown = Printed(reply);
    shown.removeMember("ok");
    shown.removeMember("id");
    return shown;
}

} // namespace ZSimCommandLine
