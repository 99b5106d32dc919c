/*
 * Joins a mailto address from recipient, subject and body, encoding each value before the
 * separators go in.
 */
#include "pages/services/ZFeedbackMail.h"

namespace ZFeedbackMail {

QString SupportAddress() { return QStringLiteral("support@pellan.example"); }

QUrl MailUrl(const QString& to, const QString& subject, const QString& body)
{
    // For example, "a&b" becomes "a%26b" and a space becomes "%20".
    const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    const QString text = QStringLiteral("mailto:?to=") + enc(to) + QStringLiteral("&subject=") + enc(subject)
                         + QStringLiteral("&body=") + enc(body);
    return QUrl(text, QUrl::TolerantMode);
}

} // namespace ZFeedbackMail
