#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QuorClipboardClaimProbe;

// One of the clipboard managers Linux users run (the package's own program), started in the test's
// desktop with a home, settings and session bus of its own: it reaches no service of the machine's
// and no other test's, and its settings keep it from popping anything up or grabbing hot keys.
//
// Ready once it has shown that it works: it has read a claim of CLIPBOARD this handle made
// (readyText(); xfce4-clipman has also copied every format of it and owns CLIPBOARD_MANAGER;
// xclipboard has claimed the clipboard with what it read, as it does with every copy). That claim
// stays on the clipboard, served from a thread of the handle's own so that a manager that polls is
// never kept waiting, until another client claims the clipboard.
//
// Stopped with the handle: the manager and every process it or its bus started are gone, and its
// clients own no selection, before the destructor returns.
class QuorRealClipboardManager {
public:
    // XClipboard is X.org's own (x11-apps): it owns CLIPBOARD_MANAGER, keeps no history, and claims
    // every copy it reads with the text it read.
    enum class Kind { XfceClipman, Diodon, Parcellite, CopyQ, GPaste, XClipboard };

    // The managers that keep a history of copies (every kind but XClipboard).
    static QList<Kind> kinds();
    static QString name(Kind kind);
    // Whether the programs it needs are installed: a test skips the kinds that are not.
    static bool isInstalled(Kind kind);
    static QByteArray readyText();

    explicit QuorRealClipboardManager(Kind kind);
    ~QuorRealClipboardManager();
    QuorRealClipboardManager(const QuorRealClipboardManager&) = delete;
    QuorRealClipboardManager& operator=(const QuorRealClipboardManager&) = delete;

    Kind kind() const { return m_kind; }
    bool isReady() const { return m_ready; }
    // The manager's process, for a clock that counts the time the desktop's programs were at work.
    qint64 pid() const { return m_manager.processId(); }
    // Why it is not ready, with the end of the manager's own output.
    QString failure() const;

    // Whether the client that made `window` is the manager or a process it started.
    bool isManagersClient(unsigned long window);
    // Whether the manager's clients own CLIPBOARD / CLIPBOARD_MANAGER.
    bool ownsClipboard();
    bool ownsClipboardManager();

private:
    bool writeSettings();
    bool startBus();
    bool startManager();
    void startTray();
    void waitUntilReady();
    // Every live process of the manager's process group; remembers them for isManagersClient().
    QList<qint64> groupProcesses();
    void stop();
    bool ownsSelection(const char* selection);

    Kind m_kind;
    QTemporaryDir m_folder;
    QProcess m_bus;
    QProcess m_manager;
    QProcess m_tray;
    QByteArray m_busAddress;
    qint64 m_group = 0;
    QSet<qint64> m_processes;
    std::unique_ptr<QuorClipboardClaimProbe> m_probe;
    bool m_ready = false;
    QString m_failure;
};
