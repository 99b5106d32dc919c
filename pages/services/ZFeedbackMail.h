// The feedback mail handed to the system's mail program as a mailto address.
// Every value is percent-encoded, so no text of the user or of a device can
// add, end or change a mail parameter.
#pragma once

#include <QString>
#include <QUrl>

namespace ZFeedbackMail {

// The maker's support mailbox.
QString SupportAddress();
// "mailto:?to=...&subject=...&body=..." with each value encoded.
QUrl MailUrl(const QString& to, const QString& subject, const QString& body);

} // namespace ZFeedbackMail
