/*
 * Records each Notify call by appending it to `shown` and returning an id; bodies() reads that
 * list back from a given index, while the other calls return fixed answers or do nothing.
 */
#include "Support/QuorNotificationServer.h"

QStringList QuorNotificationServer::bodies(qsizetype from) const
{
    QStringList result;
    for (qsizetype index = from; index < shown.size(); ++index) {
        result.append(shown.at(index).body);
    }
    return result;
}

uint QuorNotificationServer::Notify(const QString& /*app*/, uint replaces, const QString& /*icon*/,
                                    const QString& summary, const QString& body, const QStringList& /*actions*/,
                                    const QVariantMap& /*hints*/, int timeout)
{
    shown.append({summary, body, timeout});
    // A fresh id is the count after appending, so the first is 1 and the third 3, never 0; a
    // caller that names one to replace gets that id back.
    return replaces != 0 ? replaces : static_cast<uint>(shown.size());
}

QStringList QuorNotificationServer::GetCapabilities()
{
    return {QStringLiteral("body"), QStringLiteral("body-markup")};
}

void QuorNotificationServer::CloseNotification(uint /*id*/)
{
}

QString QuorNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("quor-test-notifications");
}
