/*
 * Turns the words of a tabletsim command into a JSON request and trims replies for printing. In a
 * typical branch of Parse, TakeOptions first moves the -- options into the request, Needs and
 * NoMore then check how many words are left, and ParseInt, ParseNumber, ParseKnob or IsHexBytes
 * check the words themselves. The first check that fails leaves its text through Fail and ends the
 * parse. Numbers are checked for their form here, not for their range, which the commands on the
 * other end do.
 */
#include "simchannel/ZSimCommandLine.h"

#include "simchannel/ZSimProtocol.h"

#include <cmath>
#include <vector>

namespace ZSimCommandLine {

// Written by hand and not tied to kKnobs, the option lists or Parse, so a change there needs one
// here too. Parse itself handles neither --channel nor `models`; a caller has to deal with those
// before it passes the words on.
const char* const kUsage =
    "usage: tabletsim [--channel NAME] COMMAND [ARGS]\n"
    "\n"
    "The channel is NAME, else $PELLAN_SIM_SOCKET, else \"tabletsim\". Numbers are decimal,\n"
    "or hexadecimal after 0x.\n"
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
    "                    [--tilt-x N] [--tilt-y N]\n"
    "                                       hover, pen down along the line, lift, leave\n"
    "  key DEVICE N [--hold-ms N]           press and release express key N (0-31)\n"
    "  set DEVICE NAME=VALUE...             tablet state and knobs: brightness=1..5 sleep=0..4\n"
    "                                       touch=true|false multimedia=true|false wheel=true|false\n"
    "                                       battery=60 battery_scale=100 key_group=N delay_ms=N\n"
    "                                       silent=212 (requests left unanswered; a list: 181,180;\n"
    "                                       -1: every request; none: silent=) fail=189 (requests\n"
    "                                       that fail; the same forms)\n"
    "  state DEVICE                         tablet state and the requests it received\n"
    "  ble-power on|off\n"
    "  front-app PATH                       make the application with this executable path the front one\n"
    "  apps                                 the running applications: pid, path, windows, front\n"
    "  displays [SPEC | --clear]            \"x,y,width,height[,name];...\" or back to the real screens\n"
    "  cursor [X Y]\n"
    "  notify NAME [JSON-OBJECT]            a distributed notification into the program\n"
    "  clock [fixed MS | advance MS | real] hold the program's clock, move it, or let it run\n"
    "  events [--since N] [--max N]         events posted so far (after N; at most --max, 1000)\n"
    "  watch                                print posted events and the commands tablets receive\n"
    "                                       as they happen, one JSON line each\n"
    "  call JSON-OBJECT                     a raw request\n";

namespace {

// A whole number: decimal, or hexadecimal after "0x".
bool ParseInt(const QString& text, Json::Value& out)
{
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // mid(2) drops the prefix: "0x1F" gives 31, while "1F" is read as decimal and fails. A number
    // beyond 64 signed bits fails as well, and so does a bare "0x", which leaves no digits.
    const qint64 n = hex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (ok && !(hex && text.size() > 2 && !text[2].isLetterOrNumber()))
        out = Json::Int64(n);
    return ok;
}

bool ParseNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && std::isfinite(out);
}

// Lets a check store its text and return false in one statement.
bool Fail(QString& error, const QString& why)
{
    error = why;
    return false;
}

// The knobs of `set`: what each takes.
enum class Knob { Number, Flag, Requests };

struct KnobName {
    const char* name;
    Knob kind;
};

// Each name is also the request key that ApplyState in ZSimCommands.cpp looks up, so a new knob
// needs an entry in both places. ParseKnob and the list of names in its error text follow from
// this table.
const KnobName kKnobs[] = {
    {"brightness", Knob::Number}, {"sleep", Knob::Number},         {"touch", Knob::Flag},
    {"multimedia", Knob::Flag},   {"wheel", Knob::Flag},           {"battery", Knob::Number},
    {"battery_scale", Knob::Number}, {"key_group", Knob::Number},  {"delay_ms", Knob::Number},
    {"silent", Knob::Requests},   {"fail", Knob::Requests},
};

QString KnobNames()
{
    QStringList names;
    for (const KnobName& k : kKnobs)
        names << QString::fromLatin1(k.name);
    return names.join(QStringLiteral(", "));
}

// NAME=VALUE of `set` into `req`.
bool ParseKnob(const QString& pair, Json::Value& req, QString& error)
{
    const int eq = pair.indexOf(QLatin1Char('='));
    // The position is -1 without an equals sign and 0 for "=5", which has no name. The first sign
    // splits the pair and the value may be empty, as in "silent=".
    if (eq <= 0)
        return Fail(error, QStringLiteral("set takes NAME=VALUE pairs, not %1").arg(pair));
    const QString name = pair.left(eq), text = pair.mid(eq + 1);
    const KnobName* knob = nullptr;
    for (const KnobName& k : kKnobs)
        if (name == QLatin1String(k.name))
            knob = &k;
    if (!knob)
        return Fail(error, QStringLiteral("set has no %1 (it takes %2)").arg(name, KnobNames()));
    // Creates the member, null until a case below fills it. A knob given twice keeps the last
    // value.
    Json::Value& value = req[name.toStdString()];
    switch (knob->kind) {
    case Knob::Number:
        if (!ParseInt(text, value))
            return Fail(error, QStringLiteral("%1 needs a whole number, not %2").arg(name, pair));
        break;
    case Knob::Flag:
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            return Fail(error, QStringLiteral("%1 needs true or false, not %2").arg(name, pair));
        value = text == QLatin1String("true");
        break;
    case Knob::Requests:
        // One request number or several, separated by commas; none when empty.
        value = Json::Value(Json::arrayValue);
        // The empty list is sent on purpose: it clears the tablet's list, whereas a knob that is
        // left out keeps it.
        if (text.isEmpty())
            break;
        // split keeps empty parts, so "181,,180" and "181," are refused by ParseInt instead of
        // losing an entry without notice.
        for (const QString& part : text.split(QLatin1Char(','))) {
            Json::Value n;
            if (!ParseInt(part, n))
                return Fail(error, QStringLiteral("%1 needs request numbers separated by commas, not %2").arg(name, pair));
            value.append(n);
        }
        break;
    }
    return true;
}

// The options a command takes: their names and whether each takes a number,
// a text or nothing.
enum class Opt { Number, Text, Flag };

struct OptionName {
    const char* name;
    Opt kind;
};

using Options = std::vector<OptionName>;

// The two lists differ in one entry: a USB tablet can be given a location, a Bluetooth one a
// peripheral id. They are built on first use and live on as statics, so the reference stays valid.
const Options& PlugOptions(bool usb)
{
    static const Options common = {{"--model", Opt::Text},      {"--version", Opt::Text},
                                   {"--max-x", Opt::Number},    {"--max-y", Opt::Number},
                                   {"--max-pressure", Opt::Number}};
    static const Options withUsb = [] {
        Options o = common;
        o.push_back({"--location", Opt::Number});
        return o;
    }();
    static const Options withBle = [] {
        Options o = common;
        o.push_back({"--peripheral", Opt::Text});
        return o;
    }();
    return usb ? withUsb : withBle;
}

// Takes the options of `cmd` off `args` into `out`, "--max-x" as "max_x";
// the rest stays in `args`. Refuses an option `cmd` does not take and a
// value it cannot.
bool TakeOptions(const QString& cmd, const Options& allowed, QStringList& args, Json::Value& out, QString& error)
{
    // Options may stand anywhere: the words D --steps 5 1 2 leave D 1 2 and put steps = 5 into
    // `out`. `args` is replaced only at the end, because the loop still reads option values from
    // it; after a failure it is unchanged, but `out` may hold the options read so far.
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // One dash does not make an option, so a negative coordinate such as -5 stays a plain
        // word.
        if (!a.startsWith(QLatin1String("--"))) {
            rest << a;
            continue;
        }
        const OptionName* opt = nullptr;
        for (const OptionName& o : allowed)
            if (a == QLatin1String(o.name))
                opt = &o;
        if (!opt)
            return Fail(error, QStringLiteral("%1 takes no option %2").arg(cmd, a));
        // mid returns a copy, so the replacement leaves `a` as typed for the error texts below.
        const std::string key = a.mid(2).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
        if (opt->kind == Opt::Flag) {
            out[key] = true;
            continue;
        }
        if (i + 1 >= args.size())
            return Fail(error, QStringLiteral("%1 needs a value").arg(a));
        // The next word is the value whatever it looks like: "--tilt-x -3" reads -3, and
        // "--version --max-x" takes "--max-x" as the text. Moving i on keeps the value out of the
        // remaining words.
        const QString value = args[++i];
        if (opt->kind == Opt::Text)
            out[key] = value.toStdString();
        else if (!ParseInt(value, out[key]))
            return Fail(error, QStringLiteral("%1 needs a whole number, not %2").arg(a, value));
    }
    args = rest;
    return true;
}

// Words left over once a command has what it takes.
bool NoMore(const QString& cmd, const QStringList& args, int taken, QString& error)
{
    // `taken` counts the words the command uses, so args[taken] is the first one too many: for
    // `key D 3 7` with 2 taken, the text names 7.
    if (args.size() > taken)
        return Fail(error, QStringLiteral("%1 takes no argument %2").arg(cmd, args[taken]));
    return true;
}

// The first `n` words, the command's required arguments (named by `what`).
bool Needs(const QString& cmd, const QStringList& args, const QStringList& what, QString& error)
{
    // Names only the words that are missing: `key D` has one of DEVICE and N, so the text is "key
    // needs N".
    if (args.size() < what.size())
        return Fail(error, QStringLiteral("%1 needs %2").arg(cmd, what.mid(args.size()).join(QLatin1Char(' '))));
    return true;
}

bool IsHexBytes(QString text)
{
    // Works on its own copy, so the caller's text keeps its spaces. "08 e0" counts as four digits,
    // two bytes; an odd count would leave half a byte.
    text.remove(QLatin1Char(' '));
    if (text.isEmpty() || text.size() % 2)
        return false;
    for (const QChar c : text)
        if (!(c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))))
            return false;
    return true;
}

} // namespace

// `wire` and `req` are filled step by step, so they are fit to send only when this returns true.
// `args` is a copy that shrinks on the way: the command word goes first, then the options, so
// index 0 below is the first plain word after the command, often DEVICE.
bool Parse(QStringList args, QString& wire, Json::Value& req, QString& error)
{
    if (args.isEmpty())
        return Fail(error, QStringLiteral("no command"));
    const QString cmd = args.takeFirst();
    req = Json::Value(Json::objectValue);
    wire.clear();

    if (cmd == "list" || cmd == "apps" || cmd == "watch") {
        if (!TakeOptions(cmd, {}, args, req, error) || !NoMore(cmd, args, 0, error))
            return false;
        // These names are sent as typed; command words with a hyphen are sent with an underscore
        // instead.
        wire = cmd;
    } else if (cmd == "plug-usb" || cmd == "plug-ble") {
        const bool usb = cmd == "plug-usb";
        if (!TakeOptions(cmd, PlugOptions(usb), args, req, error) || !NoMore(cmd, args, 0, error))
            return false;
        wire = usb ? "plug_usb" : "plug_ble";
    } else if (cmd == "unplug" || cmd == "state") {
        if (!TakeOptions(cmd, {}, args, req, error) || !Needs(cmd, args, {"DEVICE"}, error)
            || !NoMore(cmd, args, 1, error))
            return false;
        wire = cmd;
        req["device"] = args[0].toStdString();
    } else if (cmd == "report" || cmd == "reports") {
        if (!TakeOptions(cmd, {}, args, req, error) || !Needs(cmd, args, {"DEVICE", "HEX"}, error))
            return false;
        // Both words make the same request and differ only in the form of "hex" below.
        wire = "report";
        req["device"] = args[0].toStdString();
        for (const QString& hex : args.mid(1))
            if (!IsHexBytes(hex))
                return Fail(error, QStringLiteral("%1 needs hexadecimal bytes, not %2").arg(cmd, hex));
        // `report D 08 e0` joins its words into one report, "08e0", while `reports D 08 e0` sends
        // two reports of one byte each. Each word has passed the check by itself, so a byte cannot
        // be split between two words.
        if (cmd == "report") {
            req["hex"] = args.mid(1).join(QString()).toStdString();
        } else {
            // The first append turns the null member into an array, so even a single word is sent
            // as a list.
            for (const QString& hex : args.mid(1))
                req["hex"].append(hex.toStdString());
        }
    } else if (cmd == "stroke") {
        const Options options = {{"--steps", Opt::Number}, {"--pressure", Opt::Number}, {"--interval-ms", Opt::Number},
                                 {"--pen", Opt::Number},   {"--tilt-x", Opt::Number},   {"--tilt-y", Opt::Number}};
        if (!TakeOptions(cmd, options, args, req, error) || !Needs(cmd, args, {"DEVICE", "X0", "Y0", "X1", "Y1"}, error)
            || !NoMore(cmd, args, 5, error))
            return false;
        wire = "stroke";
        req["device"] = args[0].toStdString();
        Json::Value from(Json::arrayValue), to(Json::arrayValue);
        // Words 1 and 2 are the start, 3 and 4 the end: `stroke D 10 20 30 40` gives from [10, 20]
        // and to [30, 40].
        for (int i = 1; i <= 4; ++i) {
            double v = 0;
            if (!ParseNumber(args[i], v))
                return Fail(error, QStringLiteral("stroke needs four numbers, not %1").arg(args[i]));
            (i <= 2 ? from : to).append(v);
        }
        req["from"] = from;
        req["to"] = to;
    } else if (cmd == "key") {
        if (!TakeOptions(cmd, {{"--hold-ms", Opt::Number}}, args, req, error) || !Needs(cmd, args, {"DEVICE", "N"}, error)
            || !NoMore(cmd, args, 2, error))
            return false;
        wire = "key";
        req["device"] = args[0].toStdString();
        if (!ParseInt(args[1], req["key"]))
            return Fail(error, QStringLiteral("key needs a number, not %1").arg(args[1]));
    } else if (cmd == "set") {
        if (!TakeOptions(cmd, {}, args, req, error) || !Needs(cmd, args, {"DEVICE", "NAME=VALUE"}, error))
            return false;
        wire = "set";
        req["device"] = args[0].toStdString();
        // Pairs are taken in order, and a bad one ends the parse with the earlier ones already in
        // `req`.
        for (const QString& pair : args.mid(1))
            if (!ParseKnob(pair, req, error))
                return false;
    } else if (cmd == "ble-power") {
        if (!TakeOptions(cmd, {}, args, req, error) || !Needs(cmd, args, {"on|off"}, error)
            || !NoMore(cmd, args, 1, error))
            return false;
        if (args[0] != "on" && args[0] != "off")
            return Fail(error, QStringLiteral("ble-power takes on or off, not %1").arg(args[0]));
        wire = "ble_power";
        req["on"] = args[0] == "on";
    } else if (cmd == "front-app") {
        // TakeOptions is not called, so a path that begins with two dashes is kept as a word and
        // not refused as an option.
        if (!Needs(cmd, args, {"PATH"}, error) || !NoMore(cmd, args, 1, error))
            return false;
        wire = "front_app";
        req["path"] = args[0].toStdString();
    } else if (cmd == "displays") {
        // After --clear no other word is allowed. `displays` alone sends neither key, and
        // CmdDisplays then just lists the displays.
        if (!TakeOptions(cmd, {{"--clear", Opt::Flag}}, args, req, error) || !NoMore(cmd, args, req.isMember("clear") ? 0 : 1, error))
            return false;
        wire = "displays";
        if (!args.isEmpty())
            req["spec"] = args[0].toStdString();
    } else if (cmd == "cursor") {
        if (!TakeOptions(cmd, {}, args, req, error) || !NoMore(cmd, args, 2, error))
            return false;
        // More than two words have been refused already, so one is the only wrong count left. With
        // none, the request asks for the position and moves nothing.
        if (args.size() == 1)
            return Fail(error, QStringLiteral("cursor needs X and Y, or nothing"));
        wire = "cursor";
        for (int i = 0; i < args.size(); ++i) {
            double v = 0;
            if (!ParseNumber(args[i], v))
                return Fail(error, QStringLiteral("cursor needs two numbers, not %1").arg(args[i]));
            req[i == 0 ? "x" : "y"] = v;
        }
    } else if (cmd == "notify") {
        if (!Needs(cmd, args, {"NAME"}, error) || !NoMore(cmd, args, 2, error))
            return false;
        wire = "notify";
        req["name"] = args[0].toStdString();
        // Without a second word the test stops early and "info" is not created. The parser's own
        // text in `error` is worked into the new message before Fail overwrites it.
        if (args.size() == 2 && !ZSimProtocol::ParseObject(args[1].toUtf8(), req["info"], &error))
            return Fail(error, QStringLiteral("notify needs a JSON object, not %1 (%2)").arg(args[1], error));
    } else if (cmd == "clock") {
        if (!TakeOptions(cmd, {}, args, req, error) || !NoMore(cmd, args, 2, error))
            return false;
        wire = "clock";
        // value(0) is empty when no word follows; plain `clock` then matches no branch below and
        // sends a request that only asks for the time.
        const QString how = args.value(0);
        if (how == "real" && args.size() == 1) {
            req["real"] = true;
        } else if ((how == "fixed" || how == "advance") && args.size() == 2) {
            // The word itself becomes the key: `clock advance 500` sends "advance": 500.
            if (!ParseInt(args[1], req[how.toStdString()]))
                return Fail(error, QStringLiteral("clock needs a number of milliseconds, not %1").arg(args[1]));
        } else if (how == "fixed" || how == "advance") {
            // Two words were handled above and more were refused, so only the lone word gets here.
            return Fail(error, QStringLiteral("clock %1 needs a number of milliseconds").arg(how));
        } else if (!args.isEmpty()) {
            return Fail(error, QStringLiteral("clock takes fixed MS, advance MS or real, not %1").arg(args.join(' ')));
        }
    } else if (cmd == "events") {
        if (!TakeOptions(cmd, {{"--since", Opt::Number}, {"--max", Opt::Number}}, args, req, error)
            || !NoMore(cmd, args, 0, error))
            return false;
        wire = "events";
    } else if (cmd == "call") {
        if (!Needs(cmd, args, {"JSON-OBJECT"}, error) || !NoMore(cmd, args, 1, error))
            return false;
        Json::Value raw;
        // Indexing adds a null "cmd" when there is none, and null is not a string, so a missing
        // command is refused as well.
        if (!ZSimProtocol::ParseObject(args[0].toUtf8(), raw, &error) || !raw["cmd"].isString())
            return Fail(error, QStringLiteral("call needs a JSON object with \"cmd\", not %1").arg(args[0]));
        wire = QString::fromStdString(raw["cmd"].asString());
        // The command travels in `wire`, so `req` is left with the arguments alone, as in the
        // other branches. They are passed on unchecked.
        raw.removeMember("cmd");
        req = raw;
    } else {
        return Fail(error, QStringLiteral("unknown command %1").arg(cmd));
    }
    return true;
}

// Works on a copy and goes down through its members, which the loop takes by reference to rewrite
// them in place: {"x": 59.0, "y": [1.5, 2.0]} becomes {"x": 59, "y": [1.5, 2]}.
Json::Value Printed(const Json::Value& v)
{
    if (v.isObject() || v.isArray()) {
        Json::Value out = v;
        for (Json::Value& member : out)
            member = Printed(member);
        return out;
    }
    if (v.type() == Json::realValue) {
        // The upper bound is left out because that value is one more than the largest 64-bit
        // integer, and the cast of a double out of range is undefined. Such numbers stay reals.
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
    // Only the top level loses these members; an "id" further down, such as that of each display
    // in the reply of CmdDisplays, stays.
    shown.removeMember("ok");
    shown.removeMember("id");
    return shown;
}

} // namespace ZSimCommandLine
