#include "QuorRealEditor.h"

#include "QuorZubCoreTests/SelectionWatcher/X11TestDriver.h"
#include "Support/QuorTestProcesses.h"
#include "Support/QuorTestWaiting.h"

#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QStandardPaths>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {
using Kind = QuorRealEditor::Kind;

const QString kDocument = QStringLiteral("document.txt");
// The program inside the terminal writes what it receives here, once it reads its keys raw.
const QString kReceived = QStringLiteral("received");
constexpr char kMarker = '.';

struct Program {
    QString path;
    QStringList arguments;
};

Program program(Kind kind, const QTemporaryDir& folder)
{
    const QString document = folder.filePath(kDocument);
    switch (kind) {
    case Kind::Mousepad:
        return {QStringLiteral("mousepad"), {QStringLiteral("--disable-server"), document}};
    case Kind::GnomeTextEditor:
        return {QStringLiteral("gnome-text-editor"), {QStringLiteral("--standalone"), document}};
    case Kind::FeatherPad:
        return {QStringLiteral("featherpad"), {QStringLiteral("--standalone"), document}};
    case Kind::XEdit:
        return {QStringLiteral("xedit"), {document}};
    case Kind::XTerm: {
        // The document shown, then a program that takes every byte the terminal sends it as it comes.
        const QString inside = QStringLiteral("cat '%1'; stty raw -echo; exec cat > '%2'")
                                   .arg(document, folder.filePath(kReceived));
        return {QStringLiteral("xterm"),
                {QStringLiteral("-geometry"), QStringLiteral("100x40"), QStringLiteral("-e"), QStringLiteral("sh"),
                 QStringLiteral("-c"), inside}};
    }
    }
    return {};
}

QProcessEnvironment environment(const QTemporaryDir& folder)
{
    QProcessEnvironment env = quorOwnHomeEnvironment(folder.path());
    // Settings in memory, local files only, no portal: nothing the toolkit would ask a daemon for.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    env.insert(QStringLiteral("GTK_USE_PORTAL"), QStringLiteral("0"));
    return env;
}

Display* display()
{
    quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
    return connection != nullptr ? connection->display() : nullptr;
}

bool isViewable(unsigned long window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display(), window, &attributes) != 0 && attributes.map_state == IsViewable;
}

QRect rootGeometry(unsigned long window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display(), window, &attributes) == 0) {
        return {};
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display(), window, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

QList<unsigned long> childrenOf(unsigned long window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    QList<unsigned long> result;
    if (XQueryTree(display(), window, &root, &parent, &children, &count) != 0 && children != nullptr) {
        for (unsigned int index = 0; index < count; ++index) {
            result.append(children[index]);
        }
        XFree(children);
    }
    return result;
}

// The deepest viewable window under `window` (itself included) that covers at least `minimumArea`.
std::pair<unsigned long, int> deepestLarge(unsigned long window, qint64 minimumArea, int depth)
{
    std::pair<unsigned long, int> best{window, depth};
    for (const unsigned long child : childrenOf(window)) {
        const QRect area = rootGeometry(child);
        if (!isViewable(child) || qint64(area.width()) * area.height() < minimumArea) {
            continue;
        }
        const auto deeper = deepestLarge(child, minimumArea, depth + 1);
        if (deeper.second > best.second) {
            best = deeper;
        }
    }
    return best;
}

// The text without the marker typed at its end and the line breaks around it (editors differ in
// the line break they keep or add at the end of a file); nothing while the marker is not there.
std::optional<QStringList> linesBeforeMarker(QByteArray text)
{
    while (text.endsWith('\n')) {
        text.chop(1);
    }
    if (!text.endsWith(kMarker)) {
        return std::nullopt;
    }
    text.chop(1);
    while (text.endsWith('\n')) {
        text.chop(1);
    }
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}
} // namespace

QString QuorRealEditor::name(Kind kind)
{
    switch (kind) {
    case Kind::Mousepad:
        return QStringLiteral("mousepad");
    case Kind::GnomeTextEditor:
        return QStringLiteral("gnome-text-editor");
    case Kind::FeatherPad:
        return QStringLiteral("featherpad");
    case Kind::XEdit:
        return QStringLiteral("xedit");
    case Kind::XTerm:
        return QStringLiteral("xterm");
    }
    return {};
}

QuorRealEditor::QuorRealEditor(Kind kind, const QStringList& lines)
    : m_kind(kind)
    , m_folder(QDir::tempPath() + QStringLiteral("/QuorRealEditor-XXXXXX"))
{
    if (start(lines)) {
        waitUntilReady();
    }
}

QuorRealEditor::~QuorRealEditor()
{
    stop();
}

QString QuorRealEditor::failure() const
{
    QFile log(m_folder.filePath(QStringLiteral("output.log")));
    const QByteArray output = log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
    return output.isEmpty() ? m_failure : m_failure + QStringLiteral("; its output ends: ") + QString::fromUtf8(output);
}

bool QuorRealEditor::start(const QStringList& lines)
{
    const Program started = program(m_kind, m_folder);
    if (QStandardPaths::findExecutable(started.path).isEmpty()) {
        m_failure = name(m_kind) + QStringLiteral(" is not installed (scripts/deps.sh)");
        return false;
    }
    QFile document(m_folder.filePath(kDocument));
    if (!m_folder.isValid() || !document.open(QIODevice::WriteOnly)
        || document.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0) {
        m_failure = QStringLiteral("cannot write its document");
        return false;
    }
    document.close();
    m_process.setProgram(started.path);
    m_process.setArguments(started.arguments);
    m_process.setProcessEnvironment(environment(m_folder));
    m_process.setWorkingDirectory(m_folder.path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_folder.filePath(QStringLiteral("output.log")));
    // In a process group of its own (a terminal's shell and program with it), ending with the test.
    m_process.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
    });
    m_process.start();
    if (!m_process.waitForStarted(quorPatienceMs)) {
        m_failure = QStringLiteral("did not start: ") + m_process.errorString();
        return false;
    }
    return true;
}

bool QuorRealEditor::waitUntilReady()
{
    unsigned long window = 0;
    const auto active = [&window] {
        const unsigned long root = DefaultRootWindow(display());
        quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
        return connection->windowProperty(root, "_NET_ACTIVE_WINDOW") == window;
    };
    const bool up = quorWaitFor([&] {
        window = findWindow();
        return (window != 0 && active()) || m_process.state() == QProcess::NotRunning;
    });
    if (m_process.state() == QProcess::NotRunning) {
        m_failure = QStringLiteral("ended before its window came up");
        return false;
    }
    if (!up) {
        m_failure = window == 0 ? QStringLiteral("no window of it came up within %1 ms").arg(quorPatienceMs)
                                : QStringLiteral("its window never got the keyboard focus");
        return false;
    }
    if (m_kind == Kind::XTerm && !quorWaitFor([this] { return QFile::exists(m_folder.filePath(kReceived)); })) {
        m_failure = QStringLiteral("the program inside the terminal never started reading");
        return false;
    }
    // The editors that open a file after their window is up name it in the title once they have it.
    const bool titled = m_kind == Kind::Mousepad || m_kind == Kind::GnomeTextEditor || m_kind == Kind::FeatherPad;
    if (titled && !quorWaitFor([window] {
            quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
            return connection->stringProperty(window, "_NET_WM_NAME").value_or(QString()).contains(kDocument);
        })) {
        m_failure = QStringLiteral("its title never named the document");
        return false;
    }
    m_window = window;
    return true;
}

unsigned long QuorRealEditor::findWindow() const
{
    quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
    if (connection == nullptr) {
        return 0;
    }
    XSync(connection->display(), False);
    const auto clients = connection->property32(connection->root(), connection->atom("_NET_CLIENT_LIST"));
    for (const unsigned long window : clients.value_or(QList<unsigned long>{})) {
        // Xt programs name no process of theirs on their windows: the server knows it.
        std::optional<qint64> process = connection->clientProcess(window);
        if (!process) {
            process = connection->cardinalProperty(window, "_NET_WM_PID");
        }
        if (process == pid() && isViewable(window)) {
            return window;
        }
    }
    return 0;
}

QPoint QuorRealEditor::textPoint() const
{
    const QRect whole = rootGeometry(m_window);
    // A window of its own for the text covers most of the top-level window; buttons, menus and
    // scroll bars do not.
    const qint64 minimumArea = qint64(whole.width()) * whole.height() / 3;
    return rootGeometry(deepestLarge(m_window, minimumArea, 0).first).center();
}

void QuorRealEditor::signalGroup(int signal) const
{
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(-m_process.processId()), signal);
    }
}

void QuorRealEditor::pause()
{
    signalGroup(SIGSTOP);
    m_paused = true;
}

void QuorRealEditor::resume()
{
    signalGroup(SIGCONT);
    m_paused = false;
}

bool QuorRealEditor::showsModified() const
{
    quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
    return connection != nullptr && m_window != 0
           && connection->stringProperty(m_window, "_NET_WM_NAME").value_or(QString()).startsWith(QLatin1Char('*'));
}

QByteArray QuorRealEditor::fileContent() const
{
    QFile file(m_folder.filePath(kDocument));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<QStringList> QuorRealEditor::savedLines(X11TestDriver& input)
{
    input.key("ctrl+End");
    input.key("period");
    input.key("ctrl+s");
    std::optional<QStringList> lines;
    quorWaitFor([&] { return (lines = linesBeforeMarker(fileContent())).has_value(); });
    return lines;
}

QStringList QuorRealEditor::fileLines() const
{
    QByteArray text = fileContent();
    text.chop(text.endsWith('\n') ? 1 : 0);
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

QByteArray QuorRealEditor::received() const
{
    QFile file(m_folder.filePath(kReceived));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void QuorRealEditor::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    signalGroup(SIGTERM);
    // A stopped program takes the signal once it runs again.
    if (m_paused) {
        resume();
    }
    if (!m_process.waitForFinished(5000)) {
        signalGroup(SIGKILL);
        m_process.waitForFinished(5000);
    }
}
