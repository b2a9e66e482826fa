/*
 * Writes a session bus configuration into a temporary folder, starts dbus-daemon with it, reads
 * the address the daemon prints and connects this process under a name built from the daemon's
 * pid. Any step that fails returns early and leaves the address empty. The destructor drops that
 * connection before it ends the daemon.
 */
#include "Support/QuorPrivateSessionBus.h"

#include "Support/QuorTestProcesses.h"
#include "Support/QuorTestWaiting.h"

#include <QFile>

namespace {
QByteArray configuration(const QString& folder)
{
    // The bus listens on a socket in the temporary folder and authenticates clients by their own
    // identity; the policy lets any client own any name, send to any destination and eavesdrop.
    return QByteArrayLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=")
        + folder.toUtf8()
        + QByteArrayLiteral("</listen>\n"
                            "  <auth>EXTERNAL</auth>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n"
                            "  </policy>\n"
                            "</busconfig>\n");
}
} // namespace

QuorPrivateSessionBus::QuorPrivateSessionBus()
{
    const QString config = m_folder.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!m_folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(configuration(m_folder.path())) < 0) {
        return;
    }
    file.close();
    quorEndWithThisProcess(m_daemon);
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    // The daemon prints its address once it listens.
    if (!quorWaitFor([this] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; })
        || !m_daemon.canReadLine()) {
        return;
    }
    const QString address = QString::fromUtf8(m_daemon.readLine().trimmed());
    // The daemon's pid gives each bus its own connection name, so two buses in one process do not
    // share one named connection.
    m_connectionName = QStringLiteral("quor-private-bus-%1").arg(m_daemon.processId());
    if (QDBusConnection::connectToBus(address, m_connectionName).isConnected()) {
        m_address = address;
    }
}

QuorPrivateSessionBus::~QuorPrivateSessionBus()
{
    if (!m_connectionName.isEmpty()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}
