/*
 * Implements the mailbox command line: Run parses the arguments, checks them against what the
 * named command takes, and only then touches a box. The "listen" and "talk" commands share one
 * path: CreateOwnBox attaches a Printer and starts receiving, the Printer prints mails as they
 * come in, and Listen waits on the Printer's semaphore until the count or the timeout ends the
 * run. Results go to stdout and diagnostics to stderr, so a script can read the first without the
 * second.
 */
#include "tools/mailtool/MailTool.h"

#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/text/ZStrCoding.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <cstdio>
#include <json/json.h>

namespace MailTool {
namespace {

const char* const kUsage =
    "usage: mailtool <command> [options]\n"
    "  send <box> <json|->             send one JSON mail (type 666) to a box;\n"
    "                                  waits while the box is full\n"
    "  listen <own-box>                create a box and print every mail that arrives\n"
    "  talk <own-box> <box> <json|->   create a box, send the mail with \"SenderMailName\"\n"
    "                                  set to it (unless given) and print the replies\n"
    "  exists <box>                    tell whether a box exists\n"
    "options:\n"
    "  -n, --count <n>      stop after n mails (listen, talk)\n"
    "  -t, --timeout <ms>   give up after ms milliseconds\n"
    "                       (send: default 5000; listen, talk: wait for ever)\n"
    "Mails print one per line: a JSON mail as compact JSON, any other mail as\n"
    "\"type <n>, <length> bytes: <hex>\". Exit 0 on success, 1 on failure or\n"
    "timeout, 2 on a usage error, 3 when the own box cannot be created.\n";

enum Exit { kOk = 0, kFailed = 1, kBadUsage = 2, kNoBox = 3 };

// A negative count or timeout means "not given". ParseOptions refuses negative numbers, so -1
// cannot come from the user, and 0 stays a real value.
struct Options {
    QStringList words;     // command and its positional arguments
    int count = -1;
    int timeoutMs = -1;
    QString countWord;     // the option as given, when given
    QString timeoutWord;
};

void PrintLine(FILE* stream, const QString& text)
{
    // Mails are printed on the receive thread while the main thread prints its status, so text,
    // newline and flush must stay together under one lock.
    static QMutex mutex;
    QMutexLocker guard(&mutex);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    // Flushed per line, so a reader at the other end of a pipe sees a mail at once and not when
    // the buffer fills.
    std::fflush(stream);
}

int UsageError(const QString& why)
{
    PrintLine(stderr, "mailtool: " + why);
    std::fputs(kUsage, stderr);
    return kBadUsage;
}

// Options may stand before, between or after the words, and a repeated option overwrites the
// earlier one. Parsing stops at the first bad argument or at a help option, whichever comes first.
bool ParseOptions(const QStringList& args, Options& opt, QString& error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "-h" || a == "--help") {
            opt.words = QStringList{"help"};
            return true;
        }
        if (a == "-n" || a == "--count" || a == "-t" || a == "--timeout") {
            if (i + 1 >= args.size()) {
                error = a + " needs a number of 0 or more";
                return false;
            }
            bool ok = false;
            const int value = args[i + 1].toInt(&ok);
            // Text that is no decimal number, or one too large for an int such as 3000000000,
            // leaves ok false and is refused like a negative value.
            if (!ok || value < 0) {
                error = a + " needs a number of 0 or more, not " + args[i + 1];
                return false;
            }
            const bool count = a == "-n" || a == "--count";
            (count ? opt.count : opt.timeoutMs) = value;
            (count ? opt.countWord : opt.timeoutWord) = a;
            // Steps over the number just read; otherwise "5" in "-n 5" would also be taken as a
            // word of the command.
            ++i;
        } else if (a.startsWith("-") && a != "-") {
            error = "unknown option " + a;
            return false;
        } else {
            // A lone "-" ends up here as well, because it stands for standard input and is not an
            // option.
            opt.words << a;
        }
    }
    return true;
}

// The mail text from an argument, or from standard input for "-".
bool ReadJson(const QString& arg, Json::Value& value, QString& error)
{
    QByteArray text = arg.toUtf8();
    if (arg == "-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            error = "cannot read standard input";
            return false;
        }
        text = in.readAll();
    }
    // Only the first 200 bytes are quoted in an error, so a large mail does not flood the
    // terminal.
    const QString shown = QString::fromUtf8(text.left(200)) + (text.size() > 200 ? "..." : "");
    if (ZStrCoding::ParseJsonObject(text.constData(), text.constData() + text.size(), value))
        return true;
    // The second parse only picks the message: text that parses but is no object, an array for
    // instance, gets the first one, and everything else gets the second.
    Json::Value other;
    if (ZStrCoding::ParseJson(text.constData(), text.constData() + text.size(), other) && !other.isObject())
        error = "a mail is a JSON object, not " + shown;
    else
        error = "the mail is not one JSON object with nothing after it, or is nested too deep: " + shown;
    return false;
}

// The command's words and options against what it takes: `names` are its
// arguments; -n and -t only where `count` and `timeout` say.
bool Takes(const Options& opt, const QStringList& names, bool count, bool timeout, QString& error)
{
    const QString& command = opt.words[0];
    // words[0] is the command, hence the "- 1". For "talk a" the size is 2, so names.mid(1)
    // reports "<box> <json|->" as still needed.
    if (opt.words.size() - 1 < names.size()) {
        error = command + " needs " + names.mid(opt.words.size() - 1).join(' ');
        return false;
    }
    if (opt.words.size() - 1 > names.size()) {
        // The first surplus word sits just behind the expected ones: for "exists a b" that is
        // words[2], "b".
        error = command + " takes no argument " + opt.words[names.size() + 1];
        return false;
    }
    if (!count && !opt.countWord.isEmpty()) {
        error = command + " takes no option " + opt.countWord;
        return false;
    }
    if (!timeout && !opt.timeoutWord.isEmpty()) {
        error = command + " takes no option " + opt.timeoutWord;
        return false;
    }
    return true;
}

// Tries the mail as JSON first and falls back to a hex dump. Both forms stay on one line, which
// keeps the output at one line per mail; two bytes 0a ff of type 7 give "type 7, 2 bytes: 0aff".
QString Describe(int type, const ZMemery& data)
{
    Json::Value value;
    if (ZLocalMail::MailToJson(type, data, value)) {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        return QString::fromStdString(Json::writeString(builder, value));
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data.GetData()), int(data.GetLength()));
    return QString("type %1, %2 bytes: %3")
        .arg(type)
        .arg(data.GetLength())
        .arg(QString::fromLatin1(bytes.toHex()));
}

// Links the receive thread to the waiting main thread. The semaphore counts mails, so those that
// arrive before Wait is called are not lost.
class Printer : public ILocalMail {
public:
    void HandleMail(int type, ZMemery& data) override
    {
        PrintLine(stdout, Describe(type, data));
        // Released after printing, so when Wait has its n mails their lines are already out.
        m_arrived.release();
    }
    // Waits for `count` mails (any number when negative) within `timeoutMs`
    // (for ever when negative); true when they arrived.
    bool Wait(int count, int timeoutMs)
    {
        if (count < 0) {
            if (timeoutMs < 0)
                for (;;)
                    m_arrived.acquire();
            // Without a count the timeout is the normal end of the run and not a failure, hence
            // true.
            QThread::msleep(unsigned(timeoutMs));
            return true;
        }
        if (timeoutMs < 0) {
            m_arrived.acquire(count);
            return true;
        }
        // The timeout covers the whole batch: with a count of 3 and 1000 ms, two mails within that
        // second still give false.
        return m_arrived.tryAcquire(count, timeoutMs);
    }
private:
    QSemaphore m_arrived;
};

int Listen(ZLocalMail& mail, Printer& printer, const Options& opt)
{
    const bool all = printer.Wait(opt.count, opt.timeoutMs);
    // Receiving goes on until this call, so a mail handled between the end of the wait and here
    // can be printed beyond the count.
    mail.StopRecv();
    if (!all)
        PrintLine(stderr, "mailtool: timed out");
    return all ? kOk : kFailed;
}

bool CreateOwnBox(ZLocalMail& mail, const QString& name, Printer& printer)
{
    const QString answer = mail.CreateMail(name, &printer);
    if (answer != QLatin1String(MailText::Success)) {
        PrintLine(stderr, "mailtool: cannot create box " + name + ": " + answer);
        return false;
    }
    mail.StartRecv();
    // Goes to stderr after receiving has started, so a script can wait for this line before it
    // sends.
    PrintLine(stderr, "mailtool: listening on " + name);
    return true;
}

} // namespace

int Run(const QStringList& args)
{
    Options opt;
    QString error;
    if (!ParseOptions(args, opt, error))
        return UsageError(error);
    // value(0) yields an empty string when there are no words, which ends in "no command" below.
    const QString command = opt.words.value(0);
    const QStringList& w = opt.words;

    if (command == "exists") {
        if (!Takes(opt, {"<box>"}, false, false, error))
            return UsageError(error);
        const bool exists = ZLocalMail::IsExistMail(w[1]);
        PrintLine(stdout, exists ? "yes" : "no");
        return exists ? kOk : kFailed;
    }
    if (command == "send") {
        Json::Value value;
        // Takes must run first: it proves that w[2] exists, and a wrong command line then fails
        // without reading standard input.
        if (!Takes(opt, {"<box>", "<json|->"}, false, true, error) || !ReadJson(w[2], value, error))
            return UsageError(error);
        const QString answer = ZLocalMail::SendMail(w[1], value, opt.timeoutMs < 0 ? 5000 : opt.timeoutMs);
        PrintLine(stdout, answer);
        if (answer != QLatin1String(MailText::Success)) {
            PrintLine(stderr, "mailtool: cannot send to " + w[1] + ": " + answer);
            return kFailed;
        }
        return kOk;
    }
    if (command == "listen") {
        if (!Takes(opt, {"<own-box>"}, true, true, error))
            return UsageError(error);
        Printer printer;   // outlives the endpoint's receive thread
        ZLocalMail mail;
        if (!CreateOwnBox(mail, w[1], printer))
            return kNoBox;
        return Listen(mail, printer, opt);
    }
    if (command == "talk") {
        Json::Value value;
        if (!Takes(opt, {"<own-box>", "<box>", "<json|->"}, true, true, error) || !ReadJson(w[3], value, error))
            return UsageError(error);
        if (!value.isMember("SenderMailName"))
            value["SenderMailName"] = w[1].toStdString();
        Printer printer;   // outlives the endpoint's receive thread
        ZLocalMail mail;
        // The own box is up before the mail goes out, so a quick reply already finds it.
        if (!CreateOwnBox(mail, w[1], printer))
            return kNoBox;
        // The timeout applies here and then afresh in Listen, so "-t 1000" can last about two
        // seconds in all. Without -t the send gives up after 5000 ms but the listening does not
        // end by time.
        const QString answer = ZLocalMail::SendMail(w[2], value, opt.timeoutMs < 0 ? 5000 : opt.timeoutMs);
        if (answer != QLatin1String(MailText::Success)) {
            PrintLine(stderr, "mailtool: cannot send to " + w[2] + ": " + answer);
            return kFailed;
        }
        return Listen(mail, printer, opt);
    }
    if (command == "help") {
        if (!Takes(opt, {}, false, false, error))
            return UsageError(error);
        std::fputs(kUsage, stdout);
        return kOk;
    }
    if (command.isEmpty())
        return UsageError("no command");
    return UsageError("unknown command " + command);
}

} // namespace MailTool
