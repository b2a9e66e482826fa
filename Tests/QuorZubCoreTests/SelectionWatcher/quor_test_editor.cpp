// A small editor for the end-to-end tests: one line of text that can be selected with the mouse,
// copied with Ctrl+C and pasted over with Ctrl+V, with a WM_CLASS of the test's choice. It
// publishes PRIMARY on the release that ends a selection (or not, with --no-primary), can be
// slowed down, logs the key chords it receives, and answers commands on stdin with JSON lines on
// stdout:
//   text | set-text <base64> | set-clipboard-text <base64> | set-clipboard-rich | dump-clipboard |
//   set-clipboard-slow <ms> (answers every request that late, each announced by a "serving" event) |
//   on-claim <off|fetch|take-over|keep> <ms>[,<ms>...] (that long after another client claims the
//     clipboard, fetches its text (or a picture, where it offers no text), logged as
//     "fetched-clipboard", once per time given; with
//     take-over it then claims the clipboard at the last time given, with "managed: " and the text
//     first fetched, as a clipboard manager might; with keep, with the text first fetched as it
//     was, as a manager keeping every copy alive or a clipboard sync tool does; with split <ms>,<gap>
//     it reads the text in two requests, UTF8_STRING and then text/plain <gap> ms later, each logged
//     as "fetched-part", as a client that reads every format it knows of each claim; with
//     keep-late <read>,<claim> it reads at the first time and claims what it read at the second,
//     heeding no other claim meanwhile, as a keeper whose copy is slow to come; with look-keep
//     <look>,<keep> it asks the claim for its list of formats at the first time, announced by a
//     "looked" event, and reads its text and claims it as it was at the second, as a keeper that
//     looks at what a claim offers before it takes it) |
//   publish-big <primary|clipboard> <lines> (bigText() below, without showing it) |
//   set-clipboard-picture <width> <height> <photo|screen> (copies a picture as the toolkit's Copy
//     Image does, every encoding made on request; answers with its digest) |
//   copy-delay <ms|hold> (hold: Ctrl+C copies only at copy-now, and is announced by a "copy-held"
//     event; every reader given a copy's text is announced by a "copy-served" event) | copy-now [at-once] | paste-delay <ms> |
//   learn-time (learns the server's time now, so that a claim made soon after wins over earlier ones) |
//   copy-text-in <ms> <base64> [fresh] (claims the clipboard with that text that long from now,
//     without learning the time again, as a program copying at once; with fresh, stamped with the
//     server's time then, as a program copying on a key press then) |
//   ignore-paste <1|0> (Ctrl+V pastes and fetches nothing) |
//   on-unselect <keep|release> (what End, which moves the caret to the end, does with PRIMARY once
//     the selection is empty: keep it as it was, as Qt's text widgets do, or release it, as GTK's
//     do; Shift+End selects to the end and claims PRIMARY again, as either does; each is announced
//     by a "caret" event once the server has it) |
//   keys | clear-keys | pty-input | activate | quit
// With --terminal it behaves like a terminal emulator: it holds the master side of a
// pseudo-terminal and writes the keys it is given there as a terminal does (a plain Ctrl+C is the
// interrupt byte 0x03, also logged as "interrupt"); Ctrl+Shift+C / Ctrl+Shift+V copy and paste.
// pty-input answers the bytes the program on the other side received, in hex. With --no-pid the
// window does not announce its process (_NET_WM_PID), as some clients do not. With --background
// it shows no window and reads no commands, and --on-claim <mode>:<ms>[,<ms>...] sets what the
// on-claim command would (a clipboard manager started from a shell).
#include "ClipboardTestContent.h"
#include "TestCommandLines.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <xcb/xcb.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

namespace {

void emitLine(const QJsonObject& object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

QImage testImage()
{
    QImage image(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgba(x * 6, y * 11, (x * y) % 256, 255));
        }
    }
    return image;
}

QString imageDigest(const QImage& image)
{
    const QImage normalized = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < normalized.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(normalized.constScanLine(y)), normalized.width() * 4));
    }
    return QString::fromLatin1(hash.result().toHex()) + QStringLiteral("@%1x%2").arg(normalized.width()).arg(normalized.height());
}

// The text publish-big offers: `lines` copies of one line with a few non-Latin-1 letters, joined.
QString bigText(int lines)
{
    return QStringLiteral("Çok büyük seçim · big selection 0123456789;").repeated(lines);
}

// A copy's content that says when its text is handed to a reader ("copy-served"): a test can
// then act after the reader has the selection's copy, whatever the machine's load.
class AnnouncedMimeData : public QMimeData {
protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType.startsWith(QStringLiteral("text/plain"))) {
            emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("copy-served")}});
        }
        return QMimeData::retrieveData(mimeType, type);
    }
};

// Clipboard content whose owner takes its time over every request.
class SlowMimeData : public QMimeData {
public:
    explicit SlowMimeData(int delayMs) : m_delayMs(delayMs) {}

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("serving")}});
        QThread::msleep(static_cast<unsigned long>(m_delayMs));
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    int m_delayMs;
};

// The two sides of a pseudo-terminal: the master a terminal emulator writes keys to, and the slave
// side, in raw mode, where the program inside would read them (here: collected as they come).
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            return;
        }
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios mode{};
        if (m_slave >= 0 && ::tcgetattr(m_slave, &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(m_slave, TCSANOW, &mode);
        }
    }
    ~PseudoTerminal()
    {
        for (const int descriptor : {m_slave, m_master}) {
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    void type(const QByteArray& bytes) const
    {
        if (m_master >= 0 && !bytes.isEmpty()) {
            [[maybe_unused]] const ssize_t written = ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
        }
    }
    // Everything the program inside has received so far.
    QByteArray received()
    {
        char buffer[256];
        ssize_t count = 0;
        while (m_slave >= 0 && (count = ::read(m_slave, buffer, sizeof buffer)) > 0) {
            m_received.append(buffer, count);
        }
        return m_received;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_received;
};

class EditorLine : public QWidget {
public:
    EditorLine(QString text, bool publishPrimary, bool terminal)
        : m_text(std::move(text)), m_publishPrimary(publishPrimary), m_terminal(terminal)
    {
        QFont big = font();
        big.setPixelSize(28);
        setFont(big);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(900, 80);
    }

    // Negative: a copy waits for copyHeld().
    int copyDelay = 0;
    int pasteDelay = 0;
    bool copyPending = false;
    bool ignoresPaste = false;
    // End releases PRIMARY once the selection is empty.
    bool releasesPrimaryWhenUnselected = false;
    // What to do when another client claims the clipboard: "off", "fetch" or "take-over", and when.
    QByteArray onClaim = "off";
    // Raised by each change of the above: a reaction still pending from before is dropped.
    quint64 onClaimGeneration = 0;
    bool keepingLate = false;
    QList<int> onClaimDelays;
    QJsonArray keys;
    std::unique_ptr<PseudoTerminal> pty;

    QString text() const { return m_text; }
    // Lets a held copy happen now; false when none was held.
    bool copyHeld()
    {
        if (!std::exchange(copyPending, false)) {
            return false;
        }
        copy();
        return true;
    }
    void setText(const QString& text)
    {
        m_text = text;
        m_anchor = m_cursor = 0;
        update();
    }

    // Global x of every character boundary and the global y of the text's middle.
    QJsonObject geometryReport() const
    {
        QJsonArray boundaries;
        for (int index = 0; index <= m_text.size(); ++index) {
            boundaries.append(mapToGlobal(QPoint(xOf(index), 0)).x());
        }
        return QJsonObject{{QStringLiteral("boundaries"), boundaries},
                           {QStringLiteral("y"), mapToGlobal(QPoint(0, height() / 2)).y()},
                           {QStringLiteral("right"), mapToGlobal(QPoint(width() - 10, 0)).x()}};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const auto [from, to] = selectionRange();
        if (to > from) {
            painter.fillRect(QRect(xOf(from), 10, xOf(to) - xOf(from), height() - 20), QColor(160, 200, 255));
        }
        painter.drawText(QPoint(margin, height() / 2 + QFontMetrics(font()).ascent() / 2), m_text);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_anchor = m_cursor = indexAt(event->position().x());
            update();
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if ((event->buttons() & Qt::LeftButton) != 0) {
            m_cursor = indexAt(event->position().x());
            update();
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const int index = indexAt(event->position().x());
        if (index >= m_text.size() || m_text.at(index).isSpace()) {
            m_anchor = m_cursor = index;
        } else {
            int start = index;
            int end = index;
            while (start > 0 && !m_text.at(start - 1).isSpace()) {
                --start;
            }
            while (end < m_text.size() && !m_text.at(end).isSpace()) {
                ++end;
            }
            m_anchor = start;
            m_cursor = end;
        }
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_publishPrimary && !selectedText().isEmpty()) {
            QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
            QString chord;
            chord += (modifiers & Qt::ControlModifier) != 0 ? QStringLiteral("ctrl+") : QString();
            chord += (modifiers & Qt::AltModifier) != 0 ? QStringLiteral("alt+") : QString();
            chord += (modifiers & Qt::ShiftModifier) != 0 ? QStringLiteral("shift+") : QString();
            chord += QChar(QLatin1Char(static_cast<char>('a' + (event->key() - Qt::Key_A))));
            keys.append(chord);
        }
        const Qt::KeyboardModifiers copyModifiers =
            m_terminal ? (Qt::ControlModifier | Qt::ShiftModifier) : Qt::KeyboardModifiers(Qt::ControlModifier);
        if (event->key() == Qt::Key_C && modifiers == copyModifiers) {
            if (copyDelay < 0) {
                copyPending = true;
                emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("copy-held")}});
            } else {
                QTimer::singleShot(copyDelay, this, [this] { copy(); });
            }
        } else if (event->key() == Qt::Key_V && modifiers == copyModifiers) {
            if (!ignoresPaste) {
                QTimer::singleShot(pasteDelay, this, [this] { paste(); });
            }
        } else if (m_terminal && event->key() == Qt::Key_C && modifiers == Qt::ControlModifier) {
            keys.append(QStringLiteral("interrupt"));
        } else if (event->key() == Qt::Key_End && (modifiers & ~Qt::ShiftModifier) == 0) {
            moveCaretToTheEnd(modifiers == Qt::ShiftModifier);
        }
        if (pty && modifiers != (Qt::ControlModifier | Qt::ShiftModifier)) {
            // What a terminal sends the program for the key: Ctrl+letter is its control byte.
            const bool control = (modifiers & Qt::ControlModifier) != 0;
            const bool letter = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z;
            pty->type(control && letter ? QByteArray(1, static_cast<char>(event->key() - Qt::Key_A + 1))
                                        : event->text().toUtf8());
        }
    }

private:
    static constexpr int margin = 20;

    int xOf(int index) const { return margin + QFontMetrics(font()).horizontalAdvance(m_text.left(index)); }

    // Of boundaries at one place (around a line break, which takes no room) the last.
    int indexAt(double x) const
    {
        int best = 0;
        for (int index = 0; index <= m_text.size(); ++index) {
            if (std::abs(xOf(index) - x) <= std::abs(xOf(best) - x)) {
                best = index;
            }
        }
        return best;
    }

    std::pair<int, int> selectionRange() const { return {std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor)}; }
    QString selectedText() const
    {
        const auto [from, to] = selectionRange();
        return m_text.mid(from, to - from);
    }

    void copy()
    {
        if (!selectedText().isEmpty()) {
            auto* data = new AnnouncedMimeData();
            data->setText(selectedText());
            QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        }
    }

    void moveCaretToTheEnd(bool select)
    {
        m_cursor = static_cast<int>(m_text.size());
        if (!select) {
            m_anchor = m_cursor;
        }
        update();
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (m_publishPrimary && !selectedText().isEmpty()) {
            clipboard->setText(selectedText(), QClipboard::Selection);
        } else if (releasesPrimaryWhenUnselected && clipboard->ownsSelection()) {
            clipboard->clear(QClipboard::Selection);
        }
        // A round trip on the toolkit's connection: the server has the claim or the release before
        // anyone hears of it.
        if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            XGetSelectionOwner(x11->display(), XA_PRIMARY);
        }
        emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("caret")}, {QStringLiteral("selected"), selectedText()}});
    }

    void paste()
    {
        const QString pasted = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        const auto [from, to] = selectionRange();
        m_text = m_text.left(from) + pasted + m_text.mid(to);
        m_anchor = m_cursor = from + static_cast<int>(pasted.size());
        update();
        emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("pasted")}, {QStringLiteral("text"), pasted}});
    }

    QString m_text;
    bool m_publishPrimary;
    bool m_terminal;
    int m_anchor = 0;
    int m_cursor = 0;
};

// A command from stdin carries no event, so the toolkit's idea of the server's time may be older
// than the present owner's claim, and an owner refuses a request stamped before its claim. A change
// of a property of our own window comes back stamped with the server's time, which the toolkit
// takes once it has handled the notification; what waits for the lesson runs after that, however
// loaded the machine.
class ServerTimeLessons final : public QAbstractNativeEventFilter {
public:
    static void learn(QWidget& widget, std::function<void()> then)
    {
        static ServerTimeLessons lessons;
        lessons.ask(widget, std::move(then));
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY
            || static_cast<const xcb_property_notify_event_t*>(message)->atom != m_atom || m_waiting.empty()) {
            return false;
        }
        // Notifications come in the order of the changes. Queued: the toolkit sets its time once
        // the filters have seen the event.
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(m_waiting.front()));
        m_waiting.pop_front();
        return false;
    }

private:
    ServerTimeLessons() { QCoreApplication::instance()->installNativeEventFilter(this); }

    void ask(QWidget& widget, std::function<void()> then)
    {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr) {
            QTimer::singleShot(0, QCoreApplication::instance(), std::move(then));
            return;
        }
        Display* display = x11->display();
        if (m_atom == 0) {
            m_atom = XInternAtom(display, "_QUOR_TEST_TIME", False);
        }
        m_waiting.push_back(std::move(then));
        const unsigned char none = 0;
        XChangeProperty(display, widget.window()->winId(), m_atom, XA_CARDINAL, 8, PropModeReplace, &none, 1);
        XFlush(display);
    }

    unsigned long m_atom = 0;
    std::deque<std::function<void()>> m_waiting;
};

// A user copies with a key press, whose time stamps the new ownership. A command from stdin
// carries no event, so first make the toolkit learn the current server time from a property
// change on our own window; an older stamp could lose against the last owner's.
void claimWithFreshTime(QWidget& editor, QMimeData* data, QClipboard::Mode mode, std::function<void()> claimed)
{
    static int stamp = 0;
    editor.window()->setWindowTitle(QStringLiteral("editor %1").arg(++stamp));
    QTimer::singleShot(150, &editor, [data, mode, claimed = std::move(claimed)] {
        QGuiApplication::clipboard()->setMimeData(data, mode);
        claimed();
    });
}

// One request for the clipboard in format `target`, on a connection of its own (the same process,
// so the same program): the text it brought.
QString convertClipboard(const char* target)
{
    static Display* display = XOpenDisplay(nullptr);
    static const Window window =
        display != nullptr ? XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0) : None;
    if (display == nullptr) {
        return {};
    }
    const Atom property = XInternAtom(display, "QUOR_SPLIT_READ", False);
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, target, False), property,
                      window, CurrentTime);
    XFlush(display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    XEvent event;
    while (!XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
        if (std::chrono::steady_clock::now() > end) {
            return {};
        }
        QThread::msleep(2);
    }
    if (event.xselection.property == None) {
        return {};
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &remaining,
                       &data);
    const QString text = data != nullptr && format == 8
                             ? QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count))
                             : QString();
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

// Reads another client's claim in two requests, `gapMs` apart.
void readInTwoParts(EditorLine& editor, quint64 generation, int gapMs)
{
    if (editor.onClaimGeneration != generation || QGuiApplication::clipboard()->ownsClipboard()) {
        return;
    }
    emitLine({{QStringLiteral("event"), QStringLiteral("fetched-part")}, {QStringLiteral("text"), convertClipboard("UTF8_STRING")}});
    QTimer::singleShot(gapMs, &editor, [&editor, generation] {
        if (editor.onClaimGeneration == generation) {
            emitLine({{QStringLiteral("event"), QStringLiteral("fetched-part")},
                      {QStringLiteral("text"), convertClipboard("text/plain")}});
        }
    });
}

// keep-late <read>,<claim>: reads the claim's text that long after it, and claims what it read at
// the second time, stamped then; claims heard meanwhile are let go, one copy being under way.
void keepLate(EditorLine& editor)
{
    if (editor.keepingLate) {
        return;
    }
    editor.keepingLate = true;
    const quint64 generation = editor.onClaimGeneration;
    QTimer::singleShot(editor.onClaimDelays.value(0), &editor, [&editor, generation] {
        if (editor.onClaimGeneration != generation) {
            editor.keepingLate = false;
            return;
        }
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        emitLine({{QStringLiteral("event"), QStringLiteral("fetched-clipboard")}, {QStringLiteral("text"), text}});
        const int rest = std::max(0, editor.onClaimDelays.value(1) - editor.onClaimDelays.value(0));
        QTimer::singleShot(rest, &editor, [&editor, generation, text] {
            if (editor.onClaimGeneration != generation || text.isEmpty()) {
                editor.keepingLate = false;
                return;
            }
            ServerTimeLessons::learn(editor, [&editor, text] {
                auto* data = new QMimeData();
                data->setText(text);
                QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
                editor.keepingLate = false;
            });
        });
    });
}

// look-keep <look>,<keep>: see the commands above.
void lookThenKeep(EditorLine& editor)
{
    const quint64 generation = editor.onClaimGeneration;
    QTimer::singleShot(editor.onClaimDelays.value(0), &editor, [&editor, generation] {
        if (editor.onClaimGeneration != generation || QGuiApplication::clipboard()->ownsClipboard()) {
            return;
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        emitLine({{QStringLiteral("event"), QStringLiteral("looked")},
                  {QStringLiteral("formats"), QJsonArray::fromStringList(data != nullptr ? data->formats() : QStringList())}});
        const int rest = std::max(0, editor.onClaimDelays.value(1) - editor.onClaimDelays.value(0));
        QTimer::singleShot(rest, &editor, [&editor, generation] {
            if (editor.onClaimGeneration != generation || QGuiApplication::clipboard()->ownsClipboard()) {
                return;
            }
            const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
            emitLine({{QStringLiteral("event"), QStringLiteral("fetched-clipboard")}, {QStringLiteral("text"), text}});
            if (text.isEmpty()) {
                return;
            }
            ServerTimeLessons::learn(editor, [text] {
                auto* kept = new QMimeData();
                kept->setText(text);
                QGuiApplication::clipboard()->setMimeData(kept, QClipboard::Clipboard);
            });
        });
    });
}

// Fetches what another client just put on the clipboard, and with take-over offers it as its own.
void reactToClaim(EditorLine& editor)
{
    if (editor.onClaim == "off" || editor.onClaimDelays.isEmpty() || QGuiApplication::clipboard()->ownsClipboard()) {
        return;
    }
    if (editor.onClaim == "keep-late") {
        keepLate(editor);
        return;
    }
    if (editor.onClaim == "look-keep") {
        lookThenKeep(editor);
        return;
    }
    if (editor.onClaim == "split") {
        QTimer::singleShot(editor.onClaimDelays.value(0), &editor,
                           [&editor, generation = editor.onClaimGeneration, gap = editor.onClaimDelays.value(1)] {
                               readInTwoParts(editor, generation, gap);
                           });
        return;
    }
    const bool keeps = editor.onClaim == "keep";
    const bool takesOver = keeps || editor.onClaim == "take-over";
    if (takesOver) {
        // Learns a time later than the claim's at once (a property change of our own), so that the
        // take-over may come as soon as a manager's would.
        static int stamp = 0;
        editor.window()->setWindowTitle(QStringLiteral("manager %1").arg(++stamp));
    }
    auto firstFetched = std::make_shared<QString>();
    const quint64 generation = editor.onClaimGeneration;
    for (int index = 0; index < editor.onClaimDelays.size(); ++index) {
        const bool last = index + 1 == editor.onClaimDelays.size();
        QTimer::singleShot(editor.onClaimDelays.at(index), &editor, [&editor, generation, firstFetched, takesOver, keeps, last] {
            // A reaction of a mode since changed is dropped; one to a claim it has since taken over
            // itself has nothing left to read.
            if (editor.onClaimGeneration != generation || QGuiApplication::clipboard()->ownsClipboard()) {
                return;
            }
            const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
            QJsonObject fetched{{QStringLiteral("event"), QStringLiteral("fetched-clipboard")}, {QStringLiteral("text"), text}};
            // A picture with no text is read as the picture, as a clipboard sync reads what it knows.
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
            if (text.isEmpty() && data != nullptr && data->hasImage()) {
                fetched.insert(QStringLiteral("image"), imageDigest(qvariant_cast<QImage>(data->imageData())));
            }
            emitLine(fetched);
            if (firstFetched->isEmpty()) {
                *firstFetched = text;
            }
            // Nothing read is nothing to keep.
            if (takesOver && last && !firstFetched->isEmpty()) {
                auto* data = new QMimeData();
                data->setText(keeps ? *firstFetched : QStringLiteral("managed: ") + *firstFetched);
                QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
            }
        });
    }
}

QJsonObject clipboardReport()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QJsonObject report{{QStringLiteral("reply"), QStringLiteral("dump-clipboard")}};
    if (data == nullptr) {
        return report;
    }
    QJsonArray formats;
    for (const QString& format : data->formats()) {
        formats.append(format);
    }
    report.insert(QStringLiteral("formats"), formats);
    if (data->hasText()) {
        report.insert(QStringLiteral("text"), data->text());
    }
    if (data->hasHtml()) {
        report.insert(QStringLiteral("html"), data->html());
    }
    const QByteArray custom = data->data(QStringLiteral("application/x-quor-test"));
    if (!custom.isEmpty()) {
        report.insert(QStringLiteral("custom"), QString::fromLatin1(custom.toBase64()));
    }
    if (data->hasImage()) {
        report.insert(QStringLiteral("image"), imageDigest(qvariant_cast<QImage>(data->imageData())));
    }
    report.insert(QStringLiteral("empty"), data->formats().contains(QStringLiteral("application/x-quor-empty")));
    return report;
}

void handleCommand(EditorLine& editor, const QByteArray& line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    const QByteArray command = parts.value(0);
    const QByteArray argument = parts.value(1);
    QJsonObject reply{{QStringLiteral("reply"), QString::fromLatin1(command)}};
    if (command == "text") {
        reply.insert(QStringLiteral("value"), editor.text());
    } else if (command == "set-text") {
        editor.setText(QString::fromUtf8(QByteArray::fromBase64(argument)));
        reply = editor.geometryReport();
        reply.insert(QStringLiteral("reply"), QStringLiteral("set-text"));
    } else if (command == "set-clipboard-text" || command == "set-clipboard-rich" || command == "set-clipboard-slow"
               || command == "publish-big") {
        QMimeData* data = nullptr;
        QClipboard::Mode mode = QClipboard::Clipboard;
        if (command == "set-clipboard-text") {
            data = new QMimeData();
            data->setText(QString::fromUtf8(QByteArray::fromBase64(argument)));
        } else if (command == "set-clipboard-slow") {
            data = new SlowMimeData(argument.toInt());
            data->setText(QStringLiteral("slowly served"));
            data->setData(QStringLiteral("application/x-quor-test"), QByteArray("slow bytes"));
        } else if (command == "publish-big") {
            data = new QMimeData();
            data->setText(bigText(parts.value(2).toInt()));
            mode = argument == "primary" ? QClipboard::Selection : QClipboard::Clipboard;
        } else {
            data = new QMimeData();
            data->setText(QStringLiteral("User's clip: çalışma ✓"));
            data->setHtml(QStringLiteral("<b>User's</b> clip"));
            data->setImageData(testImage());
            data->setData(QStringLiteral("application/x-quor-test"), QByteArray("\x00\x01\x02 bytes \xff", 12));
            data->setData(QStringLiteral("application/x-quor-empty"), QByteArray());
        }
        claimWithFreshTime(editor, data, mode, [reply] { emitLine(reply); });
        return;
    } else if (command == "set-clipboard-picture") {
        const int width = argument.toInt();
        const int height = parts.value(2).toInt();
        const QImage picture = parts.value(3) == "screen" ? quorScreenLikePicture(width, height)
                                                          : quorPhotoLikePicture(width, height);
        auto* data = new QMimeData();
        data->setImageData(picture);
        reply.insert(QStringLiteral("digest"), quorPictureDigest(picture));
        claimWithFreshTime(editor, data, QClipboard::Clipboard, [reply] { emitLine(reply); });
        return;
    } else if (command == "dump-clipboard") {
        // Asked with a time no older than the present owner's claim.
        ServerTimeLessons::learn(editor, [] { emitLine(clipboardReport()); });
        return;
    } else if (command == "copy-delay") {
        editor.copyDelay = argument == "hold" ? -1 : argument.toInt();
        editor.copyPending = false;
    } else if (command == "copy-now") {
        // Stamped with a fresh time, as by a program that copies when it gets to it; with at-once, at
        // once, stamped with the time of the copy keys.
        if (!editor.copyPending) {
            reply.insert(QStringLiteral("copied"), false);
        } else if (argument == "at-once") {
            reply.insert(QStringLiteral("copied"), editor.copyHeld());
        } else {
            static int stamp = 0;
            editor.window()->setWindowTitle(QStringLiteral("late copy %1").arg(++stamp));
            QTimer::singleShot(150, &editor, [&editor, reply]() mutable {
                reply.insert(QStringLiteral("copied"), editor.copyHeld());
                emitLine(reply);
            });
            return;
        }
    } else if (command == "learn-time") {
        static int stamp = 0;
        editor.window()->setWindowTitle(QStringLiteral("learning %1").arg(++stamp));
        QTimer::singleShot(150, &editor, [reply] { emitLine(reply); });
        return;
    } else if (command == "copy-text-in") {
        const QString text = QString::fromUtf8(QByteArray::fromBase64(parts.value(2)));
        const bool fresh = parts.value(3) == "fresh";
        QTimer::singleShot(std::max(0, argument.toInt()), &editor, [&editor, text, fresh] {
            const auto claim = [text] {
                auto* data = new QMimeData();
                data->setText(text);
                QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
                emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("copied")}});
            };
            if (fresh) {
                ServerTimeLessons::learn(editor, claim);
            } else {
                claim();
            }
        });
    } else if (command == "paste-delay") {
        editor.pasteDelay = argument.toInt();
    } else if (command == "ignore-paste") {
        editor.ignoresPaste = argument != "0";
    } else if (command == "on-unselect") {
        editor.releasesPrimaryWhenUnselected = argument == "release";
    } else if (command == "on-claim") {
        QList<int> delays;
        for (const QByteArray& delay : parts.value(2).split(',')) {
            if (!delay.isEmpty()) {
                delays.append(delay.toInt());
            }
        }
        ++editor.onClaimGeneration;
        // Every claim made before the command is heard under the mode before it: the new one holds
        // once the server has answered a request sent after them.
        ServerTimeLessons::learn(editor, [&editor, mode = argument, delays, reply] {
            editor.onClaim = mode;
            editor.onClaimDelays = delays;
            ++editor.onClaimGeneration;
            emitLine(reply);
        });
        return;
    } else if (command == "pty-input") {
        reply.insert(QStringLiteral("hex"), QString::fromLatin1(editor.pty ? editor.pty->received().toHex() : QByteArray()));
    } else if (command == "keys") {
        reply.insert(QStringLiteral("keys"), editor.keys);
    } else if (command == "clear-keys") {
        editor.keys = QJsonArray();
    } else if (command == "activate") {
        editor.window()->raise();
        editor.window()->activateWindow();
        editor.setFocus();
    } else if (command == "quit") {
        emitLine(reply);
        QCoreApplication::quit();
        return;
    }
    emitLine(reply);
}

} // namespace

int main(int argc, char** argv)
{
    // WM_CLASS is (RESOURCE_NAME, application name): set both before the first window exists.
    QString className = QStringLiteral("QuorTestEditor");
    for (int index = 1; index + 1 < argc; ++index) {
        if (QByteArray(argv[index]) == "--class") {
            className = QString::fromLocal8Bit(argv[index + 1]);
        }
    }
    qputenv("RESOURCE_NAME", className.toLower().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(className);

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("class"), QStringLiteral("WM_CLASS class"), QStringLiteral("name")});
    parser.addOption({QStringLiteral("text"), QStringLiteral("initial text"), QStringLiteral("text")});
    parser.addOption({QStringLiteral("no-primary"), QStringLiteral("never publish PRIMARY")});
    parser.addOption({QStringLiteral("terminal"), QStringLiteral("copy and paste like a terminal")});
    parser.addOption({QStringLiteral("at"), QStringLiteral("window position x,y"), QStringLiteral("x,y")});
    parser.addOption({QStringLiteral("no-pid"), QStringLiteral("do not announce the process (_NET_WM_PID)")});
    parser.addOption({QStringLiteral("background"), QStringLiteral("no window, no commands")});
    parser.addOption({QStringLiteral("on-claim"), QStringLiteral("what to do on another client's claim"),
                      QStringLiteral("mode:ms,...")});
    parser.process(app);

    EditorLine editor(parser.value(QStringLiteral("text")), !parser.isSet(QStringLiteral("no-primary")),
                      parser.isSet(QStringLiteral("terminal")));
    if (parser.isSet(QStringLiteral("terminal"))) {
        editor.pty = std::make_unique<PseudoTerminal>();
    }
    if (parser.isSet(QStringLiteral("on-claim"))) {
        const QStringList onClaim = parser.value(QStringLiteral("on-claim")).split(QLatin1Char(':'));
        editor.onClaim = onClaim.value(0).toLatin1();
        for (const QString& delay : onClaim.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            editor.onClaimDelays.append(delay.toInt());
        }
    }
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &editor, [&editor](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) {
            reactToClaim(editor);
        }
    });
    if (parser.isSet(QStringLiteral("background"))) {
        // Ends with the process that started it, as a helper of a shell's session would.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        return QApplication::exec();
    }
    editor.setWindowTitle(className);
    const QStringList at = parser.value(QStringLiteral("at")).split(QLatin1Char(','));
    if (at.size() == 2) {
        editor.move(at.at(0).toInt(), at.at(1).toInt());
    }
    editor.show();
    editor.raise();
    editor.activateWindow();
    // The toolkit announces it when it makes the window.
    if (const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        x11 != nullptr && parser.isSet(QStringLiteral("no-pid"))) {
        Display* display = x11->display();
        XDeleteProperty(display, editor.winId(), XInternAtom(display, "_NET_WM_PID", False));
        XFlush(display);
    }
    quorReadCommandLines(app, [&editor](const QByteArray& line) { handleCommand(editor, line); });

    // Ready once the window is mapped, placed and focused, so reported positions are final.
    auto* ready = new QTimer(&app);
    QObject::connect(ready, &QTimer::timeout, &app, [&editor, ready] {
        if (!editor.isActiveWindow()) {
            editor.activateWindow();
            return;
        }
        ready->stop();
        QJsonObject report = editor.geometryReport();
        report.insert(QStringLiteral("event"), QStringLiteral("ready"));
        report.insert(QStringLiteral("pid"), static_cast<qint64>(QCoreApplication::applicationPid()));
        report.insert(QStringLiteral("window"), static_cast<qint64>(editor.winId()));
        emitLine(report);
    });
    ready->start(50);
    return QApplication::exec();
}
