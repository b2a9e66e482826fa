#include "Support/QuorRealClipboardManager.h"

#include "Support/QuorClipboardClaimProbe.h"
#include "Support/QuorRootWindowProperties.h"
#include "Support/QuorTestProcesses.h"
#include "Support/QuorTestWaiting.h"

#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {
using Kind = QuorRealClipboardManager::Kind;

struct Program {
    QString path;
    QStringList arguments;
};

struct BusService {
    QString name;
    QString command;
};

QString executable(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

// The command that serves a bus name, as the machine's own service file names it (xfconfd lives
// in an architecture's library folder).
QString machineServiceCommand(const QString& busName)
{
    QFile file(QStringLiteral("/usr/share/dbus-1/services/%1.service").arg(busName));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Exec=")) {
            return QString::fromUtf8(line.mid(5).trimmed());
        }
    }
    return {};
}

Program managerProgram(Kind kind)
{
    switch (kind) {
    case Kind::XfceClipman:
        return {executable(QStringLiteral("xfce4-clipman")), {}};
    case Kind::Diodon:
        return {executable(QStringLiteral("diodon")), {}};
    case Kind::Parcellite:
        // No tray icon: the test desktop has no tray.
        return {executable(QStringLiteral("parcellite")), {QStringLiteral("-n")}};
    case Kind::CopyQ:
        return {executable(QStringLiteral("copyq")), {}};
    case Kind::GPaste:
        // The daemon alone, as a desktop session starts it; the package puts it outside PATH.
        return {QStringLiteral("/usr/libexec/gpaste/gpaste-daemon"), {}};
    case Kind::XClipboard:
        // Its window in the top right corner, clear of the windows tests place in the middle.
        return {executable(QStringLiteral("xclipboard")), {QStringLiteral("-geometry"), QStringLiteral("-0+0")}};
    }
    return {};
}

// What the manager asks for on its session bus, started by the bus when asked. Nothing else is
// there to start: the bus looks in no folder of the machine's.
QList<BusService> busServices(Kind kind)
{
    switch (kind) {
    case Kind::XfceClipman:
        // Its settings.
        return {{QStringLiteral("org.xfce.Xfconf"), machineServiceCommand(QStringLiteral("org.xfce.Xfconf"))}};
    case Kind::Diodon: {
        // Its history. Without the data hub, which is not installed and would only log its absence.
        const QString daemon = executable(QStringLiteral("zeitgeist-daemon"));
        const QString command = daemon.isEmpty() ? QString() : daemon + QStringLiteral(" --no-datahub");
        return {{QStringLiteral("org.gnome.zeitgeist.Engine"), command}};
    }
    default:
        return {};
    }
}

// Settings that keep each manager from popping anything up, grabbing hot keys (the program's own
// Ctrl+Alt+P among them) or keeping a history on disk; everything about the clipboard stays as
// the package sets it. Paths are relative to its home.
QList<std::pair<QString, QByteArray>> settingsFiles(Kind kind)
{
    switch (kind) {
    case Kind::XfceClipman:
        // No action menu on a copied text that matches an action's pattern, no QR code, only
        // CLIPBOARD in the history.
        return {{QStringLiteral(".config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"),
                 R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="plugins" type="empty">
    <property name="clipman" type="empty">
      <property name="settings" type="empty">
        <property name="enable-actions" type="bool" value="false"/>
        <property name="add-primary-clipboard" type="bool" value="false"/>
        <property name="save-on-quit" type="bool" value="false"/>
        <property name="show-qr-code" type="bool" value="false"/>
      </property>
      <property name="tweaks" type="empty">
        <property name="never-confirm-history-clear" type="bool" value="true"/>
      </property>
    </property>
  </property>
</channel>
)"}};
    case Kind::Diodon:
        // No indicator plugin: it looks for a tray the test desktop has not got.
        return {{QStringLiteral(".config/glib-2.0/settings/keyfile"),
                 "[net/launchpad/diodon/plugins]\nactive-plugins=[]\n"}};
    case Kind::Parcellite:
        // Empty keys: by default it grabs Ctrl+Alt+A, H, P and X.
        return {{QStringLiteral(".config/parcellite/parcelliterc"),
                 "[rc]\nuse_copy=true\nuse_primary=false\nsynchronize=false\nsave_history=false\n"
                 "history_key=\nactions_key=\nmenu_key=\nphistory_key=\n"}};
    case Kind::CopyQ:
        return {{QStringLiteral(".config/copyq/copyq.conf"),
                 "[Options]\ncheck_clipboard=true\ncheck_selection=false\ncopy_clipboard=false\ncopy_selection=false\n"
                 "native_notifications=false\nitem_popup_interval=0\nclipboard_notification_lines=0\n"
                 "confirm_exit=false\nautostart=false\nhide_main_window=true\ntabs=&clipboard\n"}};
    case Kind::GPaste:
        return {{QStringLiteral(".config/glib-2.0/settings/keyfile"), "[org/gnome/GPaste]\nsave-history=false\n"}};
    case Kind::XClipboard:
        // It has none: it keeps only the copy it shows.
        return {};
    }
    return {};
}

// The clipboard formats the manager has read once it has read a claim: xfce4-clipman's own copy of
// every format (which it puts back when the owner goes) comes after its history's text.
QSet<QByteArray> formatsRead(Kind kind)
{
    if (kind == Kind::XfceClipman) {
        return {"TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8", "STRING"};
    }
    return {};
}

bool isExecutable(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isExecutable();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Ends with this test process, however it ends, in a process group of its own (`group` 0) or of
// another process of the manager's, which ends them all at once.
void runInGroup(QProcess& process, pid_t group)
{
    process.setChildProcessModifier([group] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, group);
    });
}

struct ProcessStatus {
    qint64 group = 0;
    bool alive = false;
};

// From /proc/<pid>/stat: "pid (name) state ppid pgrp ..."; the name may hold spaces and brackets.
ProcessStatus processStatus(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 3) {
        return {};
    }
    // A zombie has ended: it only waits for its parent to be told.
    return {fields.at(2).toLongLong(), fields.at(0) != "Z" && fields.at(0) != "X"};
}
} // namespace

QList<QuorRealClipboardManager::Kind> QuorRealClipboardManager::kinds()
{
    return {Kind::XfceClipman, Kind::Diodon, Kind::Parcellite, Kind::CopyQ, Kind::GPaste};
}

QString QuorRealClipboardManager::name(Kind kind)
{
    switch (kind) {
    case Kind::XfceClipman:
        return QStringLiteral("xfce4-clipman");
    case Kind::Diodon:
        return QStringLiteral("diodon");
    case Kind::Parcellite:
        return QStringLiteral("parcellite");
    case Kind::CopyQ:
        return QStringLiteral("copyq");
    case Kind::GPaste:
        return QStringLiteral("gpaste");
    case Kind::XClipboard:
        return QStringLiteral("xclipboard");
    }
    return {};
}

bool QuorRealClipboardManager::isInstalled(Kind kind)
{
    if (!isExecutable(executable(QStringLiteral("dbus-daemon"))) || !isExecutable(managerProgram(kind).path)) {
        return false;
    }
    const QList<BusService> services = busServices(kind);
    return std::all_of(services.cbegin(), services.cend(), [](const BusService& service) {
        return isExecutable(service.command.section(u' ', 0, 0));
    });
}

QByteArray QuorRealClipboardManager::readyText()
{
    return QByteArrayLiteral("clipboard manager ready");
}

QuorRealClipboardManager::QuorRealClipboardManager(Kind kind)
    : m_kind(kind)
    , m_folder(QDir::tempPath() + QStringLiteral("/QuorRealClipboardManager-XXXXXX"))
{
    if (!QuorRootWindowProperties().onTestDesktop()) {
        // It would take the user's clipboard over, not a test desktop's.
        m_failure = QStringLiteral("not on the private test desktop (scripts/with-test-env.sh)");
        return;
    }
    if (!isInstalled(kind)) {
        m_failure = name(kind) + QStringLiteral(" is not installed");
        return;
    }
    if (!m_folder.isValid()) {
        m_failure = QStringLiteral("no folder of its own: ") + m_folder.errorString();
        return;
    }
    if (!writeSettings() || !startBus() || !startManager()) {
        return;
    }
    waitUntilReady();
}

QuorRealClipboardManager::~QuorRealClipboardManager()
{
    stop();
}

QString QuorRealClipboardManager::failure() const
{
    QFile log(m_folder.filePath(QStringLiteral("manager.log")));
    const QByteArray output = log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
    return output.isEmpty() ? m_failure : m_failure + QStringLiteral("; its output ends: ") + QString::fromUtf8(output);
}

bool QuorRealClipboardManager::writeSettings()
{
    const QDir home(m_folder.filePath(QStringLiteral("home")));
    for (const auto& [path, content] : settingsFiles(m_kind)) {
        if (!writeFile(home.filePath(path), content)) {
            m_failure = QStringLiteral("cannot write ") + home.filePath(path);
            return false;
        }
    }
    const QDir services(m_folder.filePath(QStringLiteral("services")));
    for (const BusService& service : busServices(m_kind)) {
        const QByteArray file =
            "[D-BUS Service]\nName=" + service.name.toUtf8() + "\nExec=" + service.command.toUtf8() + '\n';
        if (!writeFile(services.filePath(service.name + QStringLiteral(".service")), file)) {
            m_failure = QStringLiteral("cannot write the bus's services");
            return false;
        }
    }
    // The bus's one service folder is the manager's own (empty for most).
    QDir().mkpath(services.path());
    const QByteArray config =
        R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + m_folder.path().toHtmlEscaped().toUtf8() + R"(</listen>
  <servicedir>)" + services.path().toHtmlEscaped().toUtf8() + R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    if (!writeFile(m_folder.filePath(QStringLiteral("bus.conf")), config)) {
        m_failure = QStringLiteral("cannot write the bus's configuration");
        return false;
    }
    return true;
}

bool QuorRealClipboardManager::startBus()
{
    m_bus.setProgram(executable(QStringLiteral("dbus-daemon")));
    m_bus.setArguments({QStringLiteral("--config-file=") + m_folder.filePath(QStringLiteral("bus.conf")),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    m_bus.setStandardErrorFile(m_folder.filePath(QStringLiteral("bus.log")));
    runInGroup(m_bus, 0);
    m_bus.start();
    if (!quorWaitFor([this] { return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning; }) ||
        !m_bus.canReadLine()) {
        m_failure = QStringLiteral("its session bus did not start");
        return false;
    }
    m_busAddress = m_bus.readLine().trimmed();
    m_group = m_bus.processId();
    return true;
}

// xfce4-clipman quits a minute after it starts when its icon found no tray, as on the test
// desktop: it gets one of its own (trayer), as a desktop panel would give it.
void QuorRealClipboardManager::startTray()
{
    const QString tray = executable(QStringLiteral("trayer"));
    if (m_kind != Kind::XfceClipman || tray.isEmpty()) {
        return;
    }
    m_tray.setProgram(tray);
    m_tray.setArguments({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request")});
    m_tray.setProcessChannelMode(QProcess::MergedChannels);
    m_tray.setStandardOutputFile(m_folder.filePath(QStringLiteral("tray.log")));
    runInGroup(m_tray, static_cast<pid_t>(m_group));
    m_tray.start();
    m_tray.waitForStarted(quorPatienceMs);
}

bool QuorRealClipboardManager::startManager()
{
    startTray();
    QProcessEnvironment environment = quorOwnHomeEnvironment(m_folder.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_busAddress));
    // GSettings would keep its settings through a settings service instead of a file.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    const Program program = managerProgram(m_kind);
    m_manager.setProgram(program.path);
    m_manager.setArguments(program.arguments);
    m_manager.setProcessEnvironment(environment);
    m_manager.setWorkingDirectory(environment.value(QStringLiteral("HOME")));
    m_manager.setProcessChannelMode(QProcess::MergedChannels);
    m_manager.setStandardOutputFile(m_folder.filePath(QStringLiteral("manager.log")));
    runInGroup(m_manager, static_cast<pid_t>(m_group));
    m_manager.start();
    if (!m_manager.waitForStarted(quorPatienceMs)) {
        m_failure = QStringLiteral("did not start: ") + m_manager.errorString();
        return false;
    }
    return true;
}

void QuorRealClipboardManager::waitUntilReady()
{
    m_probe = std::make_unique<QuorClipboardClaimProbe>(readyText(), m_group, formatsRead(m_kind));
    // xclipboard takes the probe's claim over with what it read.
    const bool takesEveryCopy = m_kind == Kind::XClipboard;
    const auto ready = [this, takesEveryCopy] {
        if (!m_probe->hasBeenRead()) {
            return false;
        }
        if (takesEveryCopy) {
            return ownsClipboard();
        }
        return m_kind != Kind::XfceClipman || ownsClipboardManager();
    };
    const auto hopeless = [this, takesEveryCopy] {
        return m_manager.state() == QProcess::NotRunning || (m_probe->lostClaim() && !takesEveryCopy)
               || m_probe->failed();
    };
    quorWaitFor([&] { return ready() || hopeless(); });
    groupProcesses();
    m_ready = ready() && !hopeless();
    if (m_ready) {
        return;
    }
    if (m_manager.state() == QProcess::NotRunning) {
        m_failure = QStringLiteral("ended before it was ready");
    } else if (m_probe->lostClaim()) {
        m_failure = QStringLiteral("another client claimed the clipboard before it read the claim made to try it");
    } else if (m_probe->failed()) {
        m_failure = QStringLiteral("no display for the claim made to try it");
    } else {
        m_failure = QStringLiteral("did not read a claim of the clipboard within %1 ms").arg(quorPatienceMs);
    }
}

QList<qint64> QuorRealClipboardManager::groupProcesses()
{
    QList<qint64> processes;
    if (m_group <= 0) {
        return processes;
    }
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        const qint64 value = pid.toLongLong(&number);
        if (!number) {
            continue;
        }
        const ProcessStatus status = processStatus(pid);
        if (status.alive && status.group == m_group) {
            processes.append(value);
            m_processes.insert(value);
        }
    }
    return processes;
}

bool QuorRealClipboardManager::isManagersClient(unsigned long window)
{
    quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
    const std::optional<qint64> process = connection != nullptr ? connection->clientProcess(window) : std::nullopt;
    if (!process) {
        return false;
    }
    groupProcesses();
    return m_processes.contains(*process);
}

bool QuorRealClipboardManager::ownsSelection(const char* selection)
{
    quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return false;
    }
    const Window owner = XGetSelectionOwner(connection->display(), connection->atom(selection));
    return owner != None && isManagersClient(owner);
}

bool QuorRealClipboardManager::ownsClipboard()
{
    return ownsSelection("CLIPBOARD");
}

bool QuorRealClipboardManager::ownsClipboardManager()
{
    return ownsSelection("CLIPBOARD_MANAGER");
}

void QuorRealClipboardManager::stop()
{
    if (m_group > 0) {
        const auto gone = [this] { return groupProcesses().isEmpty(); };
        ::kill(static_cast<pid_t>(-m_group), SIGTERM);
        if (!quorWaitFor(gone, std::chrono::seconds(5))) {
            ::kill(static_cast<pid_t>(-m_group), SIGKILL);
            quorWaitFor(gone, std::chrono::seconds(5));
        }
        m_manager.waitForFinished(1000);
        m_tray.waitForFinished(1000);
        m_bus.waitForFinished(1000);
    }
    // Only now: a manager still running would take the probe's claim over as it ends.
    m_probe.reset();
    // Its clients' selections go once the server has seen their connections close.
    quorWaitFor([this] { return !ownsClipboard() && !ownsClipboardManager(); }, std::chrono::seconds(5));
}
