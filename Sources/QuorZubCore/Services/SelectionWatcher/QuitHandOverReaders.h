#pragma once

#include "QuorZubCore/Services/SelectionWatcher/ClaimReadLog.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The programs a quit waits for before it gives our clipboard up (claim `claim`, the last of our
// claims in a row since another client's), told from what they asked of our claims (ClaimReadLog)
// and the facts of the hand-over: each, once it has read the claim whole, keeps it rather than an
// earlier one. Lives on the GUI thread, as the log it reads.
class QuitHandOverReaders {
public:
    // Those that have not read the claim whole yet: the clipboard managers and readers of every claim
    // seen copying (they began to read this claim, or read earlier ones), worth a long wait for what
    // they copy is the user's; and, looked for briefly, the managers known only by their programs'
    // names (one may begin) and any other program that began to read this claim.
    struct Pending {
        QSet<unsigned long> copying;
        QSet<unsigned long> briefly;
        // The requests those copying made of the claim: it grows while they go on.
        qsizetype copyingRequests = 0;
    };

    QuitHandOverReaders(const ClaimReadLog& log, PasteFacts::HandOver facts, quint64 claim, quint64 claimsInARow);

    // The manager that saves whole clipboards (it owns CLIPBOARD_MANAGER) was asked to save ours, and
    // answered, saying whether it saved it. Asked and silent, it is at work: a busy one answers late.
    void managerAsked() { m_managerAsked = true; }
    void managerAnswered(bool saved)
    {
        m_managerAsked = false;
        m_managerSaved = saved;
    }
    Pending pending() const;

private:
    bool hasReadWhole(unsigned long reader) const;
    bool isSeenCopying(unsigned long client) const;
    QSet<unsigned long> beganReading() const;

    const ClaimReadLog& m_log;
    PasteFacts::HandOver m_facts;
    quint64 m_claim;
    QSet<unsigned long> m_offered;
    // Our claims in a row, the latest first.
    QList<quint64> m_ourClaims;
    // The clients known to read every claim, and the manager that saves whole clipboards; and the
    // clipboard manager programs running, each with its clients.
    QSet<unsigned long> m_readers;
    QHash<QString, QSet<unsigned long>> m_managerPrograms;
    bool m_managerAsked = false;
    bool m_managerSaved = false;
};
