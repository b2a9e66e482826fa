#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class X11TestDriver;

// A text editor or terminal Linux users run (the package's own program), started on the test
// display with a document of its own, alone and headless: a home of its own, settings kept in
// memory (no settings daemon), no session of earlier documents to restore, no single-instance
// server shared with another run, no accessibility bus. Gone, with every process it started,
// with the handle.
class QuorRealEditor {
public:
    enum class Kind { Mousepad, GnomeTextEditor, FeatherPad, XEdit, XTerm };

    static QString name(Kind kind);

    // Starts it on a document of `lines` (each ended by a line break) and waits until its window is
    // up and has the keyboard focus; the terminal, until the program inside it reads what it is
    // sent.
    QuorRealEditor(Kind kind, const QStringList& lines);
    ~QuorRealEditor();
    QuorRealEditor(const QuorRealEditor&) = delete;
    QuorRealEditor& operator=(const QuorRealEditor&) = delete;

    Kind kind() const { return m_kind; }
    bool isReady() const { return m_window != 0; }
    // Why it is not ready, with the end of its output.
    QString failure() const;
    qint64 pid() const { return m_process.processId(); }
    unsigned long window() const { return m_window; }

    // Where a click lands in its text: the middle of its window, or of the window of its own the
    // text is in (xedit's text widget).
    QPoint textPoint() const;

    // Stops and continues every process of it (SIGSTOP, SIGCONT), as a machine too busy to run it
    // for a while does.
    void pause();
    void resume();

    // Whether its title marks the document changed since it was opened (mousepad's and FeatherPad's
    // lead with '*').
    bool showsModified() const;
    // The document's lines as the editor holds them: a marker typed at its end (Ctrl+End, '.') and
    // Ctrl+S save it, and the marker is taken off again. Nothing when it was not saved in time.
    std::optional<QStringList> savedLines(X11TestDriver& input);
    // The document's lines as its file holds them.
    QStringList fileLines() const;
    // The terminal: what the program inside it has received so far.
    QByteArray received() const;

private:
    bool start(const QStringList& lines);
    bool waitUntilReady();
    unsigned long findWindow() const;
    QByteArray fileContent() const;
    void signalGroup(int signal) const;
    void stop();

    Kind m_kind;
    QTemporaryDir m_folder;
    QProcess m_process;
    unsigned long m_window = 0;
    bool m_paused = false;
    QString m_failure;
};
