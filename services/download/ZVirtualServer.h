// Interactive answers to a network access object's credential and
// certificate questions: the user decides whether a certificate problem is
// let through.
#pragma once

#include <QList>
#include <QObject>
#include <QSslError>

class QAuthenticator;
class QNetworkReply;

class ZVirtualServer : public QObject {
    Q_OBJECT
public:
    explicit ZVirtualServer(QObject* parent);

    // "SSL错误: <errors>"; the reply's errors are ignored only when the user says so.
    static QString ErrorText(const QList<QSslError>& errors);

public slots:
    void SlotAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void SslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
};
