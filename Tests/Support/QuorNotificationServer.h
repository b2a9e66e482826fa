#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The test's own notification service: records what programs ask the desktop to show. Register it
// on a bus of the test's own (QuorPrivateSessionBus) as org.freedesktop.Notifications at
// /org/freedesktop/Notifications.
class QuorNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString summary;
        QString body;
        int timeout = 0;
    };
    QList<Shown> shown;

    // The bodies shown from `from` on, in order.
    QStringList bodies(qsizetype from = 0) const;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
};
