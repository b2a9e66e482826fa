#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own, for a program under test that must meet the test's stand-in for
// a desktop service (a notification server, a file manager) and no other: on the test desktop's
// shared bus, every test program that runs at the same time meets the same well-known names. It
// starts no service by itself. Ended, with its connections, when it goes.
class QuorPrivateSessionBus {
public:
    QuorPrivateSessionBus();
    ~QuorPrivateSessionBus();
    QuorPrivateSessionBus(const QuorPrivateSessionBus&) = delete;
    QuorPrivateSessionBus& operator=(const QuorPrivateSessionBus&) = delete;

    // Empty when the bus did not start (the daemon's output then says why).
    QString address() const { return m_address; }
    QByteArray output() { return m_output += m_daemon.readAllStandardError(); }
    // This process's connection to the bus: register the stand-in's objects and name on it.
    QDBusConnection connection() const { return QDBusConnection(m_connectionName); }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    QByteArray m_output;
};
