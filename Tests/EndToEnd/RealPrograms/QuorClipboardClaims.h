#pragma once

#include <QString>
#include <QStringList>

struct _XDisplay;

// The claims of CLIPBOARD as the X server tells of them (XFixes), on a connection of its own: facts
// about the clipboard that reading it would change, since a read of a replacement is a fact the
// program judges. Counted from when it was made.
class QuorClipboardClaims {
public:
    QuorClipboardClaims();
    ~QuorClipboardClaims();
    QuorClipboardClaims(const QuorClipboardClaims&) = delete;
    QuorClipboardClaims& operator=(const QuorClipboardClaims&) = delete;

    bool isReady() const { return m_display != nullptr; }
    qint64 count();
    // Who claimed it, and at which server time, the last `last` times.
    QString lastClaimers(qsizetype last);

private:
    _XDisplay* m_display = nullptr;
    int m_eventBase = 0;
    qint64 m_count = 0;
    QStringList m_claimers;
};
