/*
 * Turns JSON values into length-prefixed frames and back, and resolves a channel name to a socket
 * path. Outgoing values pass through Compact into Frame; received bytes collect in a buffer the
 * caller owns, from which TakeFrame cuts bodies for ParseObject.
 */
#include "simchannel/ZSimProtocol.h"

#include "platform/PrivateFolder.h"

#include <QRegularExpression>
#include <memory>

namespace ZSimProtocol {

QByteArray Frame(const Json::Value& v)
{
    const QByteArray body = Compact(v);
    QByteArray out(4, '\0');
    const quint32 n = quint32(body.size());
    out[0] = char(n >> 24);
    out[1] = char(n >> 16);
    out[2] = char(n >> 8);
    out[3] = char(n);
    return out + body;
}

emTake TakeFrame(QByteArray& buf, QByteArray& body, int maxBody)
{
    if (buf.size() < 4)
        return NeedMore;
    // Going through quint8 first keeps bytes of 0x80 and above from sign-extending where char is
    // signed. Header bytes 0, 0, 1, 2 give 258.
    const quint32 n = (quint32(quint8(buf[0])) << 24) | (quint32(quint8(buf[1])) << 16)
        | (quint32(quint8(buf[2])) << 8) | quint32(quint8(buf[3]));
    // Tested before the body has arrived, so the header alone is enough to refuse a frame.
    if (n > quint32(maxBody))
        return TooLarge;
    // At least 4 bytes are present, so the subtraction cannot wrap. With n = 10, 13 bytes leave
    // the buffer untouched and 14 complete the frame.
    if (quint32(buf.size()) - 4 < n)
        return NeedMore;
    body = buf.mid(4, int(n));
    buf.remove(0, int(n) + 4);
    return Taken;
}

bool ParseObject(const QByteArray& text, Json::Value& out, QString* error)
{
    Json::CharReaderBuilder b;
    Json::CharReaderBuilder::strictMode(&b.settings_);
    // Deeper nesting makes jsoncpp throw, which the catch below turns into an ordinary parse
    // error.
    b.settings_["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    std::string errs;
    Json::Value v;
    bool ok = false;
    try {
        ok = reader->parse(text.constData(), text.constData() + text.size(), &v, &errs);
    } catch (const std::exception& e) {
        errs = e.what();
        ok = false;
    }
    if (!ok || !v.isObject()) {
        if (error)
            *error = ok ? QStringLiteral("not a JSON object") : QStringLiteral("malformed JSON: ") + QString::fromStdString(errs).trimmed();
        return false;
    }
    out = v;
    return true;
}

QByteArray Compact(const Json::Value& v)
{
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return QByteArray::fromStdString(Json::writeString(w, v));
}

QString SocketPath(const QString& name, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    QString n = name;
    if (n.isEmpty())
        n = qEnvironmentVariable(kEnvSocket);
    if (n.isEmpty())
        n = QLatin1String(kDefaultName);
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    // The pattern admits dots, so the two directory names are refused separately.
    if (!valid.match(n).hasMatch() || n == QLatin1String(".") || n == QLatin1String(".."))
        return fail(QStringLiteral("invalid channel name"));

    QString why;
    const QString dir = Platform::PrivateFolder(QStringLiteral("sim"), &why);
    if (dir.isEmpty())
        return fail(QStringLiteral("no channel folder: %1").arg(why));
    return dir + QLatin1Char('/') + n + QStringLiteral(".sock");
}

} // namespace ZSimProtocol
