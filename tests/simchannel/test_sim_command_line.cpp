// tabletsim's command lines as control-channel requests (the tool and the
// driver tests share the parsing).
#include "simchannel/ZSimCommandLine.h"
#include "simchannel/ZSimProtocol.h"

#include <gtest/gtest.h>

namespace {

// Reads a JSON literal with the protocol's own parser, so requests are compared as values and
// neither key order nor spacing matters. A literal that fails to parse is reported with its text
// and v is still returned: gtest's ASSERT macros can't be used in a function that returns a value.
Json::Value Object(const char* text)
{
    Json::Value v;
    QString error;
    EXPECT_TRUE(ZSimProtocol::ParseObject(QByteArray(text), v, &error)) << text;
    return v;
}

} // namespace

TEST(SimCommandLine, CommandsBecomeRequests)
{
    // Each row pairs an argument list with the wire command and the request body. The wire name
    // can differ from the typed one: plug-usb is sent as plug_usb, and reports as report. For
    // report the hex arguments are joined with nothing between them, so "08 e0" and "00" give "08
    // e000", while reports keeps one array entry per argument. In set, silent and fail become
    // arrays even for one number or an empty value, and 0x10 is read as 16.
    const struct {
        QStringList args;
        const char* wire;
        const char* request;
    } cases[] = {
        {{"plug-usb", "--model", "CUS31_V633", "--max-x", "40000"}, "plug_usb",
         R"({"model": "CUS31_V633", "max_x": 40000})"},
        {{"plug-ble", "--peripheral", "AB-12"}, "plug_ble", R"({"peripheral": "AB-12"})"},
        {{"report", "usb:1", "08 e0", "00"}, "report", R"({"device": "usb:1", "hex": "08 e000"})"},
        {{"reports", "usb:1", "08e0", "08e1"}, "report", R"({"device": "usb:1", "hex": ["08e0", "08e1"]})"},
        {{"stroke", "usb:1", "1", "2", "3.5", "4", "--steps", "5"}, "stroke",
         R"({"device": "usb:1", "from": [1.0, 2.0], "to": [3.5, 4.0], "steps": 5})"},
        {{"key", "usb:1", "0x1f"}, "key", R"({"device": "usb:1", "key": 31})"},
        {{"set", "usb:1", "battery=40", "silent=181,180", "touch=true", "fail="}, "set",
         R"({"device": "usb:1", "battery": 40, "silent": [181, 180], "touch": true, "fail": []})"},
        {{"set", "usb:1", "silent=212", "fail=189", "wheel=false", "delay_ms=0x10"}, "set",
         R"({"device": "usb:1", "silent": [212], "fail": [189], "wheel": false, "delay_ms": 16})"},
        {{"displays", "--clear"}, "displays", R"({"clear": true})"},
        {{"displays", "0,0,10,10"}, "displays", R"({"spec": "0,0,10,10"})"},
        {{"clock", "advance", "300"}, "clock", R"({"advance": 300})"},
        {{"clock", "real"}, "clock", R"({"real": true})"},
        {{"events", "--since", "7"}, "events", R"({"since": 7})"},
        {{"notify", "N", R"({"a": 1})"}, "notify", R"({"name": "N", "info": {"a": 1}})"},
        {{"call", R"({"cmd": "list", "x": 1})"}, "list", R"({"x": 1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString wire, error;
        Json::Value request;
        // A failure here ends the whole test, so later rows don't run; the trace above tells which
        // command line it was.
        ASSERT_TRUE(ZSimCommandLine::Parse(c.args, wire, request, error)) << error.toStdString();
        EXPECT_EQ(wire, QLatin1String(c.wire));
        // JsonCpp's equality also compares the number type, which is why the stroke row writes its
        // coordinates as 1.0 but its steps as 5.
        EXPECT_EQ(request, Object(c.request));
    }
}

TEST(SimCommandLine, WrongArgumentsAreRefusedWithAReason)
{
    // The messages are compared word for word and quote the offending text. That is the single bad
    // argument for stroke, key and set, but the joined arguments for clock ("soon 1").
    const struct {
        QStringList args;
        const char* error;
    } cases[] = {
        {{}, "no command"},
        {{"plug-usb", "--model"}, "--model needs a value"},
        {{"stroke", "usb:1", "1", "2", "x", "4"}, "stroke needs four numbers, not x"},
        {{"key", "usb:1", "two"}, "key needs a number, not two"},
        {{"set", "usb:1", "=3"}, "set takes NAME=VALUE pairs, not =3"},
        {{"clock", "soon", "1"}, "clock takes fixed MS, advance MS or real, not soon 1"},
        {{"call", "[1]"}, "call needs a JSON object with \"cmd\", not [1]"},
        {{"unplug"}, "unplug needs DEVICE"},
        {{"fly"}, "unknown command fly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString wire, error;
        Json::Value request;
        EXPECT_FALSE(ZSimCommandLine::Parse(c.args, wire, request, error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}

// The envelope is ok and id; what remains is the command's own answer, here the device.
TEST(SimCommandLine, ShownReplyLeavesOutTheEnvelope)
{
    EXPECT_EQ(ZSimCommandLine::Shown(Object(R"({"ok": true, "id": 3, "device": "usb:1"})")),
              Object(R"({"device": "usb:1"})"));
}

// What a user reads and searches for: whole numbers as integers, at every
// depth; fractions, texts and numbers beyond an integer as they came.
TEST(SimCommandLine, PrintedWithWholeNumbersAsIntegers)
{
    struct Case { const char* in; const char* printed; };
    // The last two rows sit on either side of the 64-bit limit. 9223372036854775807.0 has no exact
    // double and rounds up to 2^63, one more than the largest integer, so it stays a fraction
    // type. -9223372036854775808.0 is exactly -2^63, the smallest integer, and is printed as one.
    const Case cases[] = {
        {R"({"fields": {"key_code": 59.0}, "flags": 262144, "type": 10.0})",
         R"({"fields":{"key_code":59},"flags":262144,"type":10})"},
        {R"({"x": 12.5, "y": -3.0, "z": -0.0})", R"({"x":12.5,"y":-3,"z":0})"},
        {R"({"list": [1.0, 2.25, "3.0", true, null]})", R"({"list":[1,2.25,"3.0",true,null]})"},
        {R"({"big": 9223372036854775807.0})", R"({"big":9.2233720368547758e+18})"},
        {R"({"edge": -9223372036854775808.0})", R"({"edge":-9223372036854775808})"},
    };
    // The printed text is compared, not the Json::Value, because the text is what has to show 59
    // instead of 59.0.
    for (const Case& c : cases)
        EXPECT_EQ(ZSimProtocol::Compact(ZSimCommandLine::Printed(Object(c.in))).toStdString(), c.printed) << c.in;
    // A reply is printed the same way.
    EXPECT_EQ(ZSimProtocol::Compact(ZSimCommandLine::Shown(Object(R"({"ok": true, "id": 3, "last": 7.0})")))
                  .toStdString(),
              R"({"last":7})");
}
