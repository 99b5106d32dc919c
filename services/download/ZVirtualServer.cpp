/*
 * Puts certificate errors to the user in a modal box and leaves credential requests unanswered.
 */
#include "services/download/ZVirtualServer.h"

#include <QMessageBox>
#include <QNetworkReply>
#include <QStringList>

ZVirtualServer::ZVirtualServer(QObject* parent) : QObject(parent) {}

QString ZVirtualServer::ErrorText(const QList<QSslError>& errors)
{
    QStringList texts;
    for (const QSslError& error : errors)
        texts << error.errorString();
    return QStringLiteral("SSL错误: %1").arg(texts.join(QStringLiteral(", ")));
}

// With the authenticator left unfilled, Qt lets the request fail with an authentication error.
void ZVirtualServer::SlotAuthenticationRequired(QNetworkReply*, QAuthenticator*) {}

void ZVirtualServer::SslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    const auto answer = QMessageBox::warning(nullptr, QStringLiteral("下载"), ErrorText(errors),
                                             QMessageBox::Ignore | QMessageBox::Abort, QMessageBox::NoButton);
    // Qt honours this only while its sslErrors signal is being handled, hence the blocking box;
    // any other answer leaves the connection to fail.
    if (answer == QMessageBox::Ignore && reply)
        reply->ignoreSslErrors();
}
