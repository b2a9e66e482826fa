#pragma once

#include "QuorPlatform/Process/QuorProcessFacts.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionReplaceOutcome.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// A client that read a replacement offered on the clipboard for the paste keys.
struct PasteReader {
    // The X client, by the base of its resource ids; 0 for this process reading its own content
    // directly.
    unsigned long client = 0;
    // Its process as the X server names it; nothing where it cannot tell.
    std::optional<quor::platform::ProcessFacts> process;

    bool operator==(const PasteReader& other) const = default;
};

// One read of the replacement.
struct PasteRead {
    PasteReader reader;
    qint64 msAfterClaim = 0;
    // Set for a read served after the paste keys were on their way.
    std::optional<qint64> msAfterKeys;
    // False for a further request of a fetch already counted (see FetchCounter).
    bool startsFetch = true;

    bool operator==(const PasteRead& other) const = default;
};

// The window the paste keys went to.
struct PasteTarget {
    // The clients of the focused window and of its top-level window.
    QList<unsigned long> clients;
    std::optional<quor::platform::ProcessFacts> process;
    // The keys went to a window of this application, whose widgets read the clipboard directly.
    bool isThisApplication = false;
};

// Tells from the reads of a replacement whether the target pasted it. X11 paste is a request the
// target makes when it gets to it. Only these reads are the target's: one by its own client or
// process, one inside this process when the keys went to one of its windows, and one by a second
// process of the same program (a compatibility layer's clipboard process) that does not read
// claims on its own. A clipboard manager is a program of its own, so its reads never decide,
// whenever they come; nor does one that the target started (a manager run from a terminal's
// shell), nor the desktop shell that started the target, nor an interpreter or runtime that
// unrelated programs share. A process that forwards other machines' clients (ssh -X) carries
// the process number of every client it forwards, so its number proves nothing.
class PasteReadJudge {
public:
    enum class Role { target, helper, thisProcess, other };

    static Role roleOf(const PasteReader& reader, const PasteTarget& target);
    // The outcome the reads so far decide, or nothing while the wait goes on. Only a read that
    // begins a fetch counts. `claimReaders` are the clients that read content this process offered
    // without being asked to paste it: such a client reads every claim on its own, so its first
    // fetch of this one is that read and not the paste; only its next fetch is. A target that has
    // made only that one fetch by the end of the wait, or read the claim only before the keys, may
    // still paste, or paste what it read then: whether it pasted is not known. A second process of the target's program that reads claims
    // so, or read this one before the keys, is another program. Another program's first read of
    // this kind tells nothing either, whether it came before the keys or after them. `takenOver`
    // tells that another program owns the clipboard now; `boundPassed` that the wait is over.
    static std::optional<SelectionReplaceOutcome> judge(const QList<PasteRead>& reads, const PasteTarget& target,
                                                        const QSet<unsigned long>& claimReaders, bool takenOver,
                                                        bool boundPassed);
    // By client known to read every claim, how many of its fetches of this claim are those reads: one
    // for each claim of ours since the last one it read, this one included. Served from this claim, a
    // read it makes of an earlier claim of ours that this one followed within moments reads this one.
    using ClaimReads = QHash<unsigned long, int>;
    // The same, counted per claim: a fetch is a paste only where it is more than those.
    static std::optional<SelectionReplaceOutcome> judge(const QList<PasteRead>& reads, const PasteTarget& target,
                                                        const ClaimReads& claimReads, bool takenOver,
                                                        bool boundPassed);
    // Interpreters and runtimes that unrelated programs run in.
    static bool isSharedInterpreter(const QString& executableName);
    // Programs that connect other machines' (or sandboxes') clients to this display as their own.
    static bool isForwardingProcess(const QString& executableName);
    // Clipboard managers: programs that read every copy to keep it, and put it back later, without
    // claiming the clipboard while its owner lives.
    static bool isClipboardManager(const QString& executableName);
    // One log line: the outcome and who read the replacement when.
    static QString describe(SelectionReplaceOutcome outcome, const QList<PasteRead>& reads, const PasteTarget& target);
};

// The outcome's name in the log.
QString selectionReplaceOutcomeName(SelectionReplaceOutcome outcome);
