#include "Support/QuorTestSupport.h"

#include "QuorZubCore/Services/SelectionWatcher/QuitCopyWait.h"
#include "QuorZubCore/Services/SelectionWatcher/QuitHandOverReaders.h"

#include <QtTest>

namespace {
// Atoms and clients of the rows: TARGETS lists the formats, SAVE_TARGETS comes last; the claim offers
// text and a PNG.
constexpr unsigned long targets = 1;
constexpr unsigned long saveTargets = 2;
constexpr unsigned long utf8 = 10;
constexpr unsigned long png = 11;
constexpr unsigned long manager = 100;
constexpr unsigned long saver = 200;
constexpr unsigned long stranger = 300;
constexpr quint64 claim = 7;

// One thing asked, as the log is told of it: of claim `of` (0: the claim handed over), `what`.
struct Asked {
    unsigned long client;
    quint64 of;
    unsigned long what;
};
} // namespace

Q_DECLARE_METATYPE(QList<Asked>)
// What the managers copying had asked in all, at a moment (ms from the quit).
using Looks = QList<std::pair<int, qsizetype>>;
Q_DECLARE_METATYPE(Looks)

// Whom a quit waits for long (seen copying), whom only briefly (a manager known by name, another
// program's read), and whom not at all, from what the clients asked of our claims.
class QuitHandOverReadersTest : public QObject {
    Q_OBJECT

private slots:
    void whoIsWaitedFor_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("saverRuns");
        QTest::addColumn<QList<Asked>>("asked");
        QTest::addColumn<QString>("copying");
        QTest::addColumn<QString>("briefly");
        QTest::addColumn<bool>("strangerClosed");

        const QString clipman = QStringLiteral("xfce4-clipman");
        QTest::newRow("a manager that never asked anything is only looked for")
            << clipman << false << QList<Asked>{} << "" << "manager" << false;
        QTest::newRow("one that asked this claim's list of formats is copying")
            << clipman << false << QList<Asked>{{manager, 0, targets}} << "manager" << "" << false;
        QTest::newRow("one that read an earlier claim will read this one (it polls)")
            << clipman << false << QList<Asked>{{manager, claim - 2, targets}, {manager, claim - 2, utf8}} << "manager"
            << "" << false;
        QTest::newRow("one that only ever looked at earlier claims' formats is not seen copying")
            << clipman << false << QList<Asked>{{manager, claim - 1, targets}} << "" << "manager" << false;
        QTest::newRow("one that read this claim whole is not waited for")
            << clipman << false << QList<Asked>{{manager, 0, targets}, {manager, 0, utf8}, {manager, 0, png}} << ""
            << "" << false;
        QTest::newRow("a manager of text only has nothing to take of a picture")
            << QStringLiteral("parcellite") << false << QList<Asked>{} << "" << "" << false;
        QTest::newRow("any other client that began to read this claim is looked for briefly")
            << clipman << false << QList<Asked>{{stranger, 0, targets}, {manager, 0, utf8}, {manager, 0, targets}}
            << "" << "stranger" << false;
        QTest::newRow("one that began to read and has closed since reads nothing more")
            << clipman << false << QList<Asked>{{stranger, 0, targets}, {manager, 0, utf8}, {manager, 0, targets}} << ""
            << "" << true;
        QTest::newRow("a saver of whole clipboards that never read is only looked for")
            << QString() << true << QList<Asked>{} << "" << "saver" << false;
        QTest::newRow("one that began on this claim is copying until every format is taken")
            << QString() << true << QList<Asked>{{saver, 0, targets}, {saver, 0, utf8}} << "saver" << "" << false;
        QTest::newRow("once every format is taken and the list ended, it has it")
            << QString() << true
            << QList<Asked>{{saver, 0, targets}, {saver, 0, utf8}, {saver, 0, png}, {saver, 0, saveTargets}} << ""
            << "" << false;
    }

    void whoIsWaitedFor()
    {
        QFETCH(QString, program);
        QFETCH(bool, saverRuns);
        QFETCH(QList<Asked>, asked);
        QFETCH(QString, copying);
        QFETCH(QString, briefly);
        QFETCH(bool, strangerClosed);
        ClaimReadLog log;
        log.setProtocolTargets({targets, saveTargets}, targets, saveTargets);
        for (const Asked& one : asked) {
            log.note(one.of == 0 ? claim : one.of, one.client, one.what);
        }
        PasteFacts::HandOver facts;
        facts.held = true;
        facts.offered = {targets, utf8, png, saveTargets};
        facts.pictureFormats = {png};
        if (program == QStringLiteral("parcellite")) {
            facts.offered = {targets, png, saveTargets};
            facts.textFormats.clear();
        } else {
            facts.textFormats = {utf8};
        }
        if (!program.isEmpty()) {
            facts.keepers.insert(manager, program);
        }
        if (saverRuns) {
            facts.manager = saver;
        }
        if (strangerClosed) {
            facts.clients = QSet<unsigned long>{manager, saver};
        }
        // A number the log remembers of a reader that closed, given since to a client of this process.
        constexpr unsigned long reused = 400;
        log.note(claim - 1, reused, utf8);
        log.markReader(reused);
        facts.ownProcess.insert(reused);
        if (facts.clients) {
            facts.clients->insert(reused);
        }
        const QuitHandOverReaders readers(log, facts, claim, 1);
        const QuitHandOverReaders::Pending left = readers.pending();
        const auto named = [](const QSet<unsigned long>& clients) {
            QStringList names;
            for (const unsigned long client : clients) {
                names.append(client == manager ? QStringLiteral("manager")
                             : client == saver ? QStringLiteral("saver")
                                               : QStringLiteral("stranger"));
            }
            names.sort();
            return names.join(QLatin1Char(','));
        };
        QCOMPARE(named(left.copying), copying);
        QCOMPARE(named(left.briefly), briefly);
    }

    // A saver asked to save ours is at work until it answers, whatever it read so far; once it said
    // it saved ours it is done, and one that refused is only what it read makes it.
    void aSaverAskedIsWaitedForUntilItAnswers()
    {
        ClaimReadLog log;
        log.setProtocolTargets({targets, saveTargets}, targets, saveTargets);
        PasteFacts::HandOver facts;
        facts.held = true;
        facts.offered = {targets, utf8, saveTargets};
        facts.textFormats = {utf8};
        facts.manager = saver;
        QuitHandOverReaders readers(log, facts, claim, 1);
        readers.managerAsked();
        QVERIFY(readers.pending().copying.contains(saver));
        readers.managerAnswered(false);
        QVERIFY(readers.pending().copying.isEmpty());
        QVERIFY(readers.pending().briefly.contains(saver));
        readers.managerAsked();
        readers.managerAnswered(true);
        QVERIFY(readers.pending().copying.isEmpty());
        QVERIFY(readers.pending().briefly.isEmpty());
    }

    // How long the managers seen copying are waited for: 4 s from the quit whatever they do, then
    // 2.5 s past each request of theirs, 10 s at most.
    void copyingIsWaitedForWhileItGoesOn_data()
    {
        QTest::addColumn<Looks>("looks");
        QTest::addColumn<int>("endsAt");
        QTest::newRow("silent: the least wait") << Looks{{0, 0}, {3000, 0}} << 4000;
        QTest::newRow("requests before the least wait's end change nothing")
            << Looks{{0, 3}, {1000, 5}, {1400, 6}} << 4000;
        QTest::newRow("asking on pushes the end on") << Looks{{0, 3}, {3000, 9}, {5000, 15}} << 7500;
        QTest::newRow("one done while another asks is a change too") << Looks{{0, 20}, {3500, 12}} << 6000;
        QTest::newRow("it stalls: the end stays") << Looks{{0, 3}, {3000, 9}, {5400, 9}} << 5500;
        QTest::newRow("asking forever ends at the cap") << Looks{{0, 1}, {3000, 2}, {6000, 3}, {9000, 4}} << 10000;
    }

    void copyingIsWaitedForWhileItGoesOn()
    {
        QFETCH(Looks, looks);
        QFETCH(int, endsAt);
        using std::chrono::milliseconds;
        const QuitCopyWait::Clock::time_point quit{};
        QuitCopyWait wait(quit + milliseconds(4000), milliseconds(2500), quit + milliseconds(10000));
        for (const auto& [at, asked] : looks) {
            wait.seen(asked, quit + milliseconds(at));
        }
        QCOMPARE(std::chrono::duration_cast<milliseconds>(wait.until() - quit).count(), endsAt);
    }
};

QUOR_TEST_GUILESS_MAIN(QuitHandOverReadersTest)
#include "tst_quithandoverreaders.moc"
