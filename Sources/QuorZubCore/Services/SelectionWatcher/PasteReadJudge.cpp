/*
 * Decides from the reads of a replacement whether the paste target fetched it, and formats the
 * result for the log. roleOf sorts each reader as this process, the target, a helper of the target
 * or other, matching first by client number, then by pid, then by the same executable; forwarders
 * and shared interpreters are kept out of the pid and program matches. judge walks the reads in
 * order and subtracts the fetches each client makes of every claim on its own. It returns an
 * outcome only once the clipboard is taken over or the wait is over, unless a fetch beyond those
 * already proves a paste. The name tests are regex matches on the executable name with any "
 * (deleted)" suffix removed.
 */
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"

#include <QRegularExpression>
#include <QStringList>

using quor::platform::ProcessFacts;

namespace {
// The name a program file had: one replaced by an upgrade while it ran is shown as deleted.
QString programName(const QString& executableName)
{
    // The suffix is ten characters, so "klipper (deleted)" is chopped to "klipper".
    static const QString deleted = QStringLiteral(" (deleted)");
    return executableName.endsWith(deleted) ? executableName.chopped(deleted.size()) : executableName;
}

bool sameProgram(const ProcessFacts& reader, const ProcessFacts& target)
{
    // Both executables must be known and equal; a shared interpreter never makes two processes one
    // program, because unrelated scripts run in the same binary.
    return reader.executable && target.executable && *reader.executable == *target.executable
           && !PasteReadJudge::isSharedInterpreter(target.executableName);
}

QString readerName(const PasteReader& reader, PasteReadJudge::Role role)
{
    // This process is logged without a client number or a pid.
    if (role == PasteReadJudge::Role::thisProcess) {
        return QStringLiteral("this process");
    }
    QString name;
    switch (role) {
    case PasteReadJudge::Role::target: name = QStringLiteral("the target"); break;
    case PasteReadJudge::Role::helper: name = QStringLiteral("a helper of the target"); break;
    default: name = QStringLiteral("another client"); break;
    }
    // Gives the client in hex, then the pid and executable when known, for example "another client
    // 0x2400000 (pid 1234 editor)"; an empty executable name leaves "(pid 1234)".
    name += QStringLiteral(" 0x%1").arg(reader.client, 0, 16);
    if (reader.process) {
        name += QStringLiteral(" (pid %1%2)")
                    .arg(reader.process->pid)
                    .arg(reader.process->executableName.isEmpty() ? QString()
                                                                  : QLatin1Char(' ') + reader.process->executableName);
    }
    return name;
}
} // namespace

PasteReadJudge::Role PasteReadJudge::roleOf(const PasteReader& reader, const PasteTarget& target)
{
    // Client 0 stands for the in-process read of the content, not for an X client.
    if (reader.client == 0) {
        return Role::thisProcess;
    }
    if (target.clients.contains(reader.client)) {
        return Role::target;
    }
    // Without both processes no pid or program match can be tried.
    if (!reader.process || !target.process) {
        return Role::other;
    }
    // A forwarder's pid is shared by every client it carries, so neither side of the match may be
    // one.
    if (isForwardingProcess(reader.process->executableName) || isForwardingProcess(target.process->executableName)) {
        return Role::other;
    }
    // An application may talk to the server over more than one connection.
    if (reader.process->pid == target.process->pid) {
        return Role::target;
    }
    return sameProgram(*reader.process, *target.process) ? Role::helper : Role::other;
}

std::optional<SelectionReplaceOutcome> PasteReadJudge::judge(const QList<PasteRead>& reads, const PasteTarget& target,
                                                             const QSet<unsigned long>& claimReaders, bool takenOver,
                                                             bool boundPassed)
{
    ClaimReads claimReads;
    for (const unsigned long client : claimReaders) {
        // Each claim reader is taken to read this claim exactly once on its own.
        claimReads.insert(client, 1);
    }
    return judge(reads, target, claimReads, takenOver, boundPassed);
}

std::optional<SelectionReplaceOutcome> PasteReadJudge::judge(const QList<PasteRead>& reads, const PasteTarget& target,
                                                             const ClaimReads& claimReads, bool takenOver,
                                                             bool boundPassed)
{
    QHash<unsigned long, int> fetches;
    QSet<unsigned long> readBeforeKeys;
    bool targetReadOnce = false;
    bool othersRead = false;
    // Order matters: a read before the keys is remembered and changes how the same client's later
    // reads count.
    for (const PasteRead& read : reads) {
        // Further requests of one fetch are skipped, so a fetch made of several requests counts
        // once.
        if (!read.startsFetch) {
            continue;
        }
        Role role = roleOf(read.reader, target);
        const unsigned long client = read.reader.client;
        // A process of the target's program that reads claims unasked is a program of its own.
        if (role == Role::helper && (claimReads.contains(client) || readBeforeKeys.contains(client))) {
            role = Role::other;
        }
        // A client known to read every claim reads this one on its own, early or, on a busy machine,
        // after the keys: only a further fetch of its may be more.
        const bool beyondItsOwnReads = client == 0 || ++fetches[client] > claimReads.value(client, 0);
        if (read.msAfterKeys) {
            // An in-process read counts for the target only when the keys went to a window of this
            // application.
            const bool byTarget = role == Role::target || role == Role::helper
                                  || (role == Role::thisProcess && target.isThisApplication);
            if (byTarget) {
                // The first fetch beyond what the client reads on its own ends judging at once as
                // pasted, before takenOver or the bound are looked at.
                if (beyondItsOwnReads) {
                    return SelectionReplaceOutcome::pasted;
                }
                targetReadOnce = true;
            } else if (role == Role::other && beyondItsOwnReads) {
                // Only reads beyond a client's own count here, so a claim reader's routine fetch
                // does not.
                othersRead = true;
            }
        } else if (client != 0) {
            readBeforeKeys.insert(client);
            // Nobody asked it to paste yet: it reads claims on its own, and may paste what it read.
            targetReadOnce = targetReadOnce || role == Role::target;
        }
    }
    // A new owner ends the wait, bound or not, once no read has proved a paste.
    if (takenOver) {
        return SelectionReplaceOutcome::takenOver;
    }
    // nullopt keeps the caller waiting until boundPassed is set.
    if (!boundPassed) {
        return std::nullopt;
    }
    // Another program read it: a clipboard manager, perhaps a bridge the target pastes through.
    if (othersRead) {
        // A read by another program wins over the target's routine read.
        return SelectionReplaceOutcome::unconfirmed;
    }
    // Only the target's read of every claim came: it may paste later, or paste what it read then.
    return targetReadOnce ? SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim
                          : SelectionReplaceOutcome::notFetched;
}

bool PasteReadJudge::isSharedInterpreter(const QString& executableName)
{
    static const QRegularExpression interpreters(QStringLiteral(
        "^(python|pypy|perl|ruby|node|nodejs|java|gjs|gjs-console|lua|luajit|php|tclsh|wish|mono|mono-sgen|dotnet|"
        "electron|bash|sh|dash|zsh)[0-9.]*(-[0-9.]+)?$"));
    // python3.11, node-18 and sh match; python3x does not, because only digits, dots and one
    // dash-and-number suffix may follow the name.
    return interpreters.match(programName(executableName)).hasMatch();
}

bool PasteReadJudge::isForwardingProcess(const QString& executableName)
{
    // Only whole names match, so ssh-agent is not a forwarder.
    static const QRegularExpression forwarders(QStringLiteral("^(ssh|dbclient|socat|xpra|nxproxy)$"));
    return forwarders.match(programName(executableName)).hasMatch();
}

bool PasteReadJudge::isClipboardManager(const QString& executableName)
{
    static const QRegularExpression managers(
        QStringLiteral("^(xfce4-clipman|diodon|parcellite|clipit|copyq|gpaste-daemon|klipper|greenclip)$"));
    return managers.match(programName(executableName)).hasMatch();
}

QString PasteReadJudge::describe(SelectionReplaceOutcome outcome, const QList<PasteRead>& reads,
                                 const PasteTarget& target)
{
    // Builds a line such as "Replace: pasted (target pid 42 editor); read by the target 0x2400000
    // (pid 42 editor) at 12 ms after the claim, 3 ms after the keys". Each role is worked out
    // again with roleOf, so a helper that judge demoted is still named a helper here.
    QString line = QStringLiteral("Replace: %1").arg(selectionReplaceOutcomeName(outcome));
    if (target.process) {
        line += QStringLiteral(" (target pid %1 %2)").arg(target.process->pid).arg(target.process->executableName);
    }
    // With no reads the line ends by noting that nobody read the replacement.
    if (reads.isEmpty()) {
        return line + QStringLiteral("; nobody read the replacement");
    }
    QStringList described;
    for (const PasteRead& read : reads) {
        QString entry = readerName(read.reader, roleOf(read.reader, target))
                        + QStringLiteral(" at %1 ms after the claim").arg(read.msAfterClaim);
        entry += read.msAfterKeys ? QStringLiteral(", %1 ms after the keys").arg(*read.msAfterKeys)
                                  : QStringLiteral(", before the keys");
        described.append(entry);
    }
    return line + QStringLiteral("; read by ") + described.join(QStringLiteral("; "));
}

QString selectionReplaceOutcomeName(SelectionReplaceOutcome outcome)
{
    switch (outcome) {
    case SelectionReplaceOutcome::pasted: return QStringLiteral("pasted");
    case SelectionReplaceOutcome::notFetched: return QStringLiteral("notFetched");
    case SelectionReplaceOutcome::unconfirmed: return QStringLiteral("unconfirmed");
    case SelectionReplaceOutcome::noPasteKeys: return QStringLiteral("noPasteKeys");
    case SelectionReplaceOutcome::unavailable: return QStringLiteral("unavailable");
    case SelectionReplaceOutcome::calledOff: return QStringLiteral("calledOff");
    case SelectionReplaceOutcome::focusMoved: return QStringLiteral("focusMoved");
    case SelectionReplaceOutcome::takenOver: return QStringLiteral("takenOver");
    case SelectionReplaceOutcome::clipboardUnreadable: return QStringLiteral("clipboardUnreadable");
    case SelectionReplaceOutcome::clipboardTooLarge: return QStringLiteral("clipboardTooLarge");
    case SelectionReplaceOutcome::clipboardTooSlow: return QStringLiteral("clipboardTooSlow");
    case SelectionReplaceOutcome::clipboardChanging: return QStringLiteral("clipboardChanging");
    case SelectionReplaceOutcome::clipboardInNoReadableForm: return QStringLiteral("clipboardInNoReadableForm");
    case SelectionReplaceOutcome::anotherUnderWay: return QStringLiteral("anotherUnderWay");
    case SelectionReplaceOutcome::failed: return QStringLiteral("failed");
    case SelectionReplaceOutcome::oldClipboardPasted: return QStringLiteral("oldClipboardPasted");
    case SelectionReplaceOutcome::pasteNotSeen: return QStringLiteral("pasteNotSeen");
    case SelectionReplaceOutcome::keyboardHeld: return QStringLiteral("keyboardHeld");
    case SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim:
        return QStringLiteral("targetReadOnlyAsItReadsEveryClaim");
    case SelectionReplaceOutcome::selectionGone: return QStringLiteral("selectionGone");
    case SelectionReplaceOutcome::clipboardListsTooManyFormats: return QStringLiteral("clipboardListsTooManyFormats");
    case SelectionReplaceOutcome::clipboardFormatsUntold: return QStringLiteral("clipboardFormatsUntold");
    case SelectionReplaceOutcome::calledOffByQuit: return QStringLiteral("calledOffByQuit");
    case SelectionReplaceOutcome::keyPressedBeforeThePaste: return QStringLiteral("keyPressedBeforeThePaste");
    case SelectionReplaceOutcome::quitBeforeThePaste: return QStringLiteral("quitBeforeThePaste");
    }
    // Reached only for a value outside the listed enumerators.
    return QStringLiteral("unknown");
}
