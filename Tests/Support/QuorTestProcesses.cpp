/*
 * Prepares the programs that tests start as child processes. One function ties a QProcess's life
 * to this process through the kernel's parent-death signal. The other builds an environment that
 * gives the child fresh home, XDG and runtime folders under a given folder, and pins it to X11
 * without accessibility or session services.
 */
#include "Support/QuorTestProcesses.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

#include <sys/prctl.h>

void quorEndWithThisProcess(QProcess& process)
{
    // The modifier runs in the child between fork and exec, so the kernel sends SIGKILL to the
    // started program once its parent dies.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

QProcessEnvironment quorOwnHomeEnvironment(const QString& folder)
{
    const QString home = folder + QStringLiteral("/home");
    const QString runtime = folder + QStringLiteral("/run");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The XDG values are read back from the entries just inserted, so each folder is made below
    // the new home, and mkpath creates home itself as their parent.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        QDir().mkpath(environment.value(QLatin1String(name)));
    }
    QDir().mkpath(runtime);
    // Owner-only access (0700) is the mode the XDG base directory rules ask of a runtime folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("none"));
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Dropping these keeps the child away from a session manager or Wayland compositor that this
    // process's own environment may name.
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}
