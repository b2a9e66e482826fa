#pragma once

#include <QByteArray>
#include <QSet>

#include <atomic>
#include <stop_token>
#include <thread>

namespace quor::platform {
class X11Connection;
}

// A claim of CLIPBOARD (text in a few formats) served from a thread and an X connection of its own
// until another client claims the clipboard: whoever reads it is answered at once, whatever the
// test's thread is doing. It tells when the clients of one process group (a clipboard manager and
// what it started) have read it: converted every format of `required`, or any text format when
// that is empty. Until then it claims again whenever they stay quiet for a while, for a manager
// that was not yet listening when it claimed before.
class QuorClipboardClaimProbe {
public:
    QuorClipboardClaimProbe(QByteArray text, qint64 readersGroup, QSet<QByteArray> required);
    ~QuorClipboardClaimProbe();
    QuorClipboardClaimProbe(const QuorClipboardClaimProbe&) = delete;
    QuorClipboardClaimProbe& operator=(const QuorClipboardClaimProbe&) = delete;

    bool hasBeenRead() const { return m_read; }
    // Another client claimed the clipboard: the probe serves nothing any more.
    bool lostClaim() const { return m_lost; }
    // No display to claim on.
    bool failed() const { return m_failed; }

private:
    void run(const std::stop_token& stop);
    void answer(quor::platform::X11Connection& connection, const void* request);
    bool hasReadAll() const;
    bool isReader(quor::platform::X11Connection& connection, unsigned long requestor);

    const QByteArray m_text;
    const qint64 m_group;
    const QSet<QByteArray> m_required;
    // The thread's own.
    QSet<QByteArray> m_converted;
    unsigned long m_claimTime = 0;
    std::atomic<bool> m_read = false;
    std::atomic<bool> m_lost = false;
    std::atomic<bool> m_failed = false;
    // Last, so the thread ends before the members it uses go.
    std::jthread m_thread;
};
