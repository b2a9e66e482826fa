/*
 * Checks how PasteReadJudge decides a Replace's outcome from who read the replacement and when,
 * and also how it classifies process names and words its log line. Each row of the first test is
 * judged twice with the same reads, target, claim readers and take-over flag: once while the wait
 * still runs, and once after its bound has passed. The helpers in the unnamed namespace build the
 * reads. A read before the keys carries only its time after the claim. A read after the keys
 * carries both times.
 */
#include "Support/QuorTestSupport.h"

#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"

#include <QtTest>

using quor::platform::ProcessFacts;

namespace {
// Clients by the base of their resource ids, and their processes.
constexpr unsigned long editorClient = 0x1000000;
constexpr unsigned long editorSecondClient = 0x1200000;
constexpr unsigned long managerClient = 0x2000000;
constexpr unsigned long helperClient = 0x3000000;

// Every process here gets the same device number, so two facts share an executable identity
// exactly when their inodes match. The ancestors default to {1} when none are given.
ProcessFacts process(qint64 pid, quint64 inode, const QString& name, QList<qint64> ancestors = {1})
{
    ProcessFacts facts;
    facts.pid = pid;
    facts.executable = ProcessFacts::FileIdentity{2049, inode};
    facts.executableName = name;
    facts.ancestors = std::move(ancestors);
    return facts;
}

// The editor and the manager have the same parent, 300, but different inodes, so neither counts as
// a process of the other's program.
const ProcessFacts editor = process(400, 11, QStringLiteral("editor"), {300, 1});
const ProcessFacts manager = process(500, 22, QStringLiteral("manager"), {300, 1});

PasteReader reader(unsigned long client, std::optional<ProcessFacts> facts)
{
    return PasteReader{client, std::move(facts)};
}

PasteRead before(const PasteReader& who, qint64 msAfterClaim = 5)
{
    return PasteRead{who, msAfterClaim, std::nullopt};
}

// The keys are put 50 ms after the claim, so the time after the claim is the time after the keys
// plus 50. For example, after(reader, 112) yields 162 ms after the claim, which the log-line test
// expects.
PasteRead after(const PasteReader& who, qint64 msAfterKeys = 40)
{
    return PasteRead{who, msAfterKeys + 50, msAfterKeys};
}

// The last field is false here. It is true only in the row where the keys go into this process's
// own window.
PasteTarget editorTarget()
{
    return PasteTarget{{editorClient}, editor, false};
}

// The outcome is held as an int in an optional so that a row can give "no outcome yet" as an empty
// value and compare it with QCOMPARE.
std::optional<int> outcome(SelectionReplaceOutcome value)
{
    return static_cast<int>(value);
}
} // namespace

// These metatypes let the column types below be used in QTest data rows.
Q_DECLARE_METATYPE(QList<PasteRead>)
Q_DECLARE_METATYPE(QList<unsigned long>)
Q_DECLARE_METATYPE(PasteTarget)
Q_DECLARE_METATYPE(std::optional<int>)

class PasteReadJudgeTest : public QObject {
    Q_OBJECT

private slots:
    // Only the target's reads after the keys end the wait; a clipboard manager's never do, early or
    // late, so the user's clipboard never comes back before the target has fetched the paste.
    void theReadsDecideTheOutcome_data()
    {
        QTest::addColumn<QList<PasteRead>>("reads");
        QTest::addColumn<PasteTarget>("target");
        // Besides the manager, the clients that read every claim.
        QTest::addColumn<QList<unsigned long>>("alsoReadEveryClaim");
        QTest::addColumn<bool>("takenOver");
        // The outcome while the wait goes on, and once it is over.
        QTest::addColumn<std::optional<int>>("meanwhile");
        QTest::addColumn<std::optional<int>>("atTheEnd");

        const PasteReader byEditor = reader(editorClient, editor);
        const PasteReader byManager = reader(managerClient, manager);
        // An empty optional: judge has not decided yet.
        const std::optional<int> waiting;
        const QList<unsigned long> none;
        const QList<unsigned long> editorToo{editorClient};
        const auto pasted = outcome(SelectionReplaceOutcome::pasted);
        const auto unconfirmed = outcome(SelectionReplaceOutcome::unconfirmed);
        const auto notFetched = outcome(SelectionReplaceOutcome::notFetched);
        const auto takenOver = outcome(SelectionReplaceOutcome::takenOver);
        const auto onlyItsOwnRead = outcome(SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim);

        QTest::newRow("the target reads after the keys")
            << QList<PasteRead>{after(byEditor)} << editorTarget() << none << false << pasted << pasted;
        // The manager's read, even after the keys, decides nothing. Only the editor's later read
        // makes it pasted.
        QTest::newRow("a manager reads first, late, then the target")
            << QList<PasteRead>{after(byManager, 5), after(byEditor, 60)} << editorTarget() << none << false << pasted
            << pasted;
        // Two reads after the keys by a known claim reader end as unconfirmed. The single late
        // read in the next row ends as notFetched.
        QTest::newRow("only a manager reads after the keys")
            << QList<PasteRead>{after(byManager, 5), after(byManager, 505)} << editorTarget() << none << false
            << waiting << unconfirmed;
        QTest::newRow("a manager known to read every claim reads it once, late, after the keys")
            << QList<PasteRead>{after(byManager, 30)} << editorTarget() << none << false << waiting << notFetched;
        QTest::newRow("a manager reads only before the keys")
            << QList<PasteRead>{before(byManager)} << editorTarget() << none << false << waiting << notFetched;
        QTest::newRow("nobody reads") << QList<PasteRead>{} << editorTarget() << none << false << waiting << notFetched;
        // A take-over decides at once, before the bound, when the target has not read.
        QTest::newRow("a manager reads, then takes the clipboard over")
            << QList<PasteRead>{before(byManager), after(byManager)} << editorTarget() << none << true << takenOver
            << takenOver;
        // A read by the target after the keys outranks a take-over.
        QTest::newRow("the target pasted before a take-over")
            << QList<PasteRead>{after(byEditor)} << editorTarget() << none << true << pasted << pasted;
        // Nobody asked it to paste then: it reads claims on its own, and may paste what it read.
        QTest::newRow("the target reads only before the keys")
            << QList<PasteRead>{before(byEditor)} << editorTarget() << none << false << waiting << onlyItsOwnRead;

        // A target that reads every claim on its own: its first read of this one may be that read.
        QTest::newRow("a claim reader's read before the keys, then its paste")
            << QList<PasteRead>{before(byEditor), after(byEditor)} << editorTarget() << editorToo << false << pasted
            << pasted;
        // Its one fetch after the keys may be that read: it may still paste, or paste what it read.
        QTest::newRow("a claim reader's first read comes after the keys")
            << QList<PasteRead>{after(byEditor)} << editorTarget() << editorToo << false << waiting << onlyItsOwnRead;
        // Two separate fetches after the keys by a target that reads every claim count as a paste,
        // since one of them must be more than its own claim read.
        QTest::newRow("a claim reader fetches twice after the keys")
            << QList<PasteRead>{after(byEditor, 3), after(byEditor, 20)} << editorTarget() << editorToo << false << pasted
            << pasted;
        PasteRead sameFetch = after(byEditor, 12);
        // Marked as part of the previous fetch, this request does not count as a second fetch, so
        // the row ends like a single read.
        sameFetch.startsFetch = false;
        QTest::newRow("a claim reader's one fetch, made of two requests")
            << QList<PasteRead>{after(byEditor, 3), sameFetch} << editorTarget() << editorToo << false << waiting
            << onlyItsOwnRead;
        QTest::newRow("a claim reader's one read, then a take-over")
            << QList<PasteRead>{after(byEditor)} << editorTarget() << editorToo << true << takenOver << takenOver;

        // Who serves the target, by what the processes are.
        QTest::newRow("a second connection of the target's process")
            << QList<PasteRead>{after(reader(editorSecondClient, editor))} << editorTarget() << none << false << pasted
            << pasted;
        // A different pid with the editor's inode is taken as the target's program, even though
        // its client and ancestry differ.
        QTest::newRow("a second process of the target's program")
            << QList<PasteRead>{before(byManager), after(reader(helperClient, process(401, 11, QStringLiteral("editor"),
                                                                                      {1})))}
            << editorTarget() << none << false << pasted << pasted;
        // A clipboard manager or sync tool run from a terminal's shell is a program of its own.
        QTest::newRow("a process the target started")
            << QList<PasteRead>{after(reader(helperClient, process(402, 33, QStringLiteral("bridge"), {400, 300, 1})))}
            << editorTarget() << none << false << waiting << unconfirmed;
        const PasteReader sameProgram = reader(helperClient, process(401, 11, QStringLiteral("editor"), {1}));
        // Once that same-program client is a known claim reader, its single late read is no longer
        // taken for the paste.
        QTest::newRow("a second process of the target's program that reads every claim")
            << QList<PasteRead>{after(sameProgram, 5)} << editorTarget() << QList<unsigned long>{helperClient} << false
            << waiting << notFetched;
        QTest::newRow("a second process of the target's program that read this claim before the keys")
            << QList<PasteRead>{before(sameProgram), after(sameProgram)} << editorTarget() << none << false << waiting
            << unconfirmed;
        // Over ssh -X every forwarded client carries the local ssh process's number.
        const ProcessFacts ssh = process(700, 66, QStringLiteral("ssh"), {300, 1});
        // Both clients carry the ssh process's facts, so only the client id can tie a read to the
        // target. A different id stays unconfirmed.
        QTest::newRow("a forwarded client beside a forwarded target")
            << QList<PasteRead>{after(reader(helperClient, ssh))} << PasteTarget{{editorClient}, ssh, false} << none
            << false << waiting << unconfirmed;
        QTest::newRow("the forwarded target's own client")
            << QList<PasteRead>{after(reader(editorClient, ssh))} << PasteTarget{{editorClient}, ssh, false} << none
            << false << pasted << pasted;
        // Pid 300 is among the editor's ancestors, yet a read by it is not taken for the target.
        QTest::newRow("the process that started the target proves nothing")
            << QList<PasteRead>{after(reader(helperClient, process(300, 44, QStringLiteral("shell"), {1})))}
            << editorTarget() << none << false << waiting << unconfirmed;
        const ProcessFacts script = process(600, 55, QStringLiteral("python3.11"), {1});
        // Same inode as the target, unlike the row at 133, yet unconfirmed, because the shared
        // program's name is an interpreter name.
        QTest::newRow("an interpreter unrelated programs share proves nothing")
            << QList<PasteRead>{after(reader(helperClient, process(601, 55, QStringLiteral("python3.11"), {1})))}
            << PasteTarget{{editorClient}, script, false} << none << false << waiting << unconfirmed;
        // With no process facts, the reader matches nothing but the target's own client ids.
        QTest::newRow("a reader the server cannot place is no helper")
            << QList<PasteRead>{after(reader(helperClient, std::nullopt))} << editorTarget() << none << false
            << waiting << unconfirmed;

        // This process's own widgets read it directly, with no X request.
        QTest::newRow("our own widget, the keys into our window")
            << QList<PasteRead>{after(reader(0, std::nullopt))} << PasteTarget{{editorClient}, editor, true} << none
            << false << pasted << pasted;
        // Client 0 with no facts is this process's own read. It counts only when the target's last
        // field says the keys went into our window.
        QTest::newRow("our own read, the keys elsewhere")
            << QList<PasteRead>{after(reader(0, std::nullopt))} << editorTarget() << none << false << waiting
            << notFetched;
    }

    void theReadsDecideTheOutcome()
    {
        QFETCH(QList<PasteRead>, reads);
        QFETCH(PasteTarget, target);
        QFETCH(QList<unsigned long>, alsoReadEveryClaim);
        QFETCH(bool, takenOver);
        QFETCH(std::optional<int>, meanwhile);
        QFETCH(std::optional<int>, atTheEnd);
        // The manager is always a claim reader. Each row's column only adds clients to it.
        QSet<unsigned long> claimReaders(alsoReadEveryClaim.cbegin(), alsoReadEveryClaim.cend());
        claimReaders.insert(managerClient);
        // boundPassed false gives the outcome while the wait goes on, and true gives the outcome
        // once it is over.
        const auto judged = [&](bool boundPassed) -> std::optional<int> {
            const auto decided = PasteReadJudge::judge(reads, target, claimReaders, takenOver, boundPassed);
            return decided ? std::optional<int>(static_cast<int>(*decided)) : std::nullopt;
        };
        QCOMPARE(judged(false), meanwhile);
        QCOMPARE(judged(true), atTheEnd);
    }

    void sharedAndForwardingProgramsAreKnownByName()
    {
        // Version suffixes and a trailing " (deleted)" still match an interpreter name.
        for (const char* name : {"python3", "python3.11", "python", "java", "node", "perl5.36", "ruby3.1", "gjs",
                                 "mono-sgen", "electron", "electron25", "python3.11 (deleted)"}) {
            QVERIFY2(PasteReadJudge::isSharedInterpreter(QString::fromLatin1(name)), name);
        }
        // A name that only starts with an interpreter's name, or differs from it by a dash or
        // extra letters, does not match. Neither does the empty name.
        for (const char* name : {"wine64-preloader", "mousepad", "javaws-helper", "nodepad", "electron-app", ""}) {
            QVERIFY2(!PasteReadJudge::isSharedInterpreter(QString::fromLatin1(name)), name);
        }
        for (const char* name : {"ssh", "socat", "xpra", "ssh (deleted)"}) {
            QVERIFY2(PasteReadJudge::isForwardingProcess(QString::fromLatin1(name)), name);
        }
        // Forwarding names must match exactly, so sshd and ssh-agent are not ssh.
        for (const char* name : {"sshd", "ssh-agent", "mousepad"}) {
            QVERIFY2(!PasteReadJudge::isForwardingProcess(QString::fromLatin1(name)), name);
        }
    }

    void theLogLineSaysWhoReadWhen()
    {
        // The manager's read is at 48 ms before the keys. The editor's read, 112 ms after the
        // keys, lands at 162 ms after the claim.
        const QString line = PasteReadJudge::describe(
            SelectionReplaceOutcome::pasted, {before(reader(managerClient, manager), 48), after(reader(editorClient, editor), 112)},
            editorTarget());
        // Only parts of the line are checked, so other wording around them can change freely.
        for (const char* part : {"Replace: pasted", "pid 500 manager) at 48 ms after the claim, before the keys",
                                 "the target 0x1000000 (pid 400 editor) at 162 ms after the claim, 112 ms after the keys"}) {
            QVERIFY2(line.contains(QString::fromLatin1(part)), qPrintable(line));
        }
    }
};

QUOR_TEST_GUILESS_MAIN(PasteReadJudgeTest)
#include "tst_pastereadjudge.moc"
