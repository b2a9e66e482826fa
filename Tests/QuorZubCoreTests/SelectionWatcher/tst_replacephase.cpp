#include "Support/QuorTestSupport.h"

#include "QuorZubCore/Services/SelectionWatcher/ReplacePhase.h"

#include <QtTest>

#include <array>

using Phase = ReplacePhase;
using Outcome = SelectionReplaceOutcome;

namespace {
// What each reader gets, in the order target, manager, claimer, claim reader, other: R for the
// replacement, U for the user's content.
QString servedRow(Phase phase, bool targetReadsEveryClaim, bool pressed)
{
    QString row;
    for (const ReplaceReader reader : {ReplaceReader::target, ReplaceReader::manager, ReplaceReader::claimer,
                                       ReplaceReader::claimReader, ReplaceReader::other}) {
        row += ReplaceRules::serve(phase, reader, targetReadsEveryClaim, pressed) == ReplaceServed::replacement
                   ? QLatin1Char('R')
                   : QLatin1Char('U');
    }
    return row;
}
} // namespace

// The rules a Replace decides by, walked row by row: who is served what in each phase, and what a
// quit, a second Replace, the end of the follow and a press of the user's do in each.
class ReplacePhaseTest : public QObject {
    Q_OBJECT

private slots:
    void whoIsServedWhat_data()
    {
        QTest::addColumn<Phase>("phase");
        // Columns: an ordinary target without and with a press of the user's since the keys, then a
        // target that reads every claim without and with one.
        QTest::addColumn<QString>("ordinary");
        QTest::addColumn<QString>("ordinaryPressed");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("readerPressed");
        const auto row = [](Phase phase, const char* a, const char* b, const char* c, const char* d) {
            QTest::newRow(qPrintable(replacePhaseName(phase)))
                << phase << QString::fromLatin1(a) << QString::fromLatin1(b) << QString::fromLatin1(c)
                << QString::fromLatin1(d);
        };
        // Nothing of ours on offer, or the user's clipboard going back or back.
        row(Phase::untouched, "UUUUU", "UUUUU", "UUUUU", "UUUUU");
        row(Phase::checking, "UUUUU", "UUUUU", "UUUUU", "UUUUU");
        row(Phase::settling, "UUUUU", "UUUUU", "UUUUU", "UUUUU");
        row(Phase::restored, "UUUUU", "UUUUU", "UUUUU", "UUUUU");
        row(Phase::settled, "UUUUU", "UUUUU", "UUUUU", "UUUUU");
        // Before the keys a press is no paste of the user's into anything yet.
        row(Phase::claimed, "RURRR", "RURRR", "RURRR", "RURRR");
        // A press after the keys: a paste elsewhere gets the user's content only while a target
        // reading every claim is awaited.
        row(Phase::keysOut, "RURRR", "RURRR", "RURRR", "RURUU");
        row(Phase::pasteAwaited, "RURRR", "RURRR", "RURRR", "RURUU");
        row(Phase::heldElsewhere, "RURRR", "RURRR", "RURRR", "RURUU");
        row(Phase::heldElsewherePasted, "RURRR", "RURRR", "RURRR", "RURUU");
        // After an ordinary target's paste a press means the user moved on: everyone gets their own.
        row(Phase::pasteSeen, "RURRR", "UUUUU", "RURRR", "RURUU");
        // Said to stay, or left for a paste still to come: the result for everyone.
        row(Phase::resultStays, "RRRRR", "RRRRR", "RRRRR", "RRRRR");
        row(Phase::resultLeft, "RRRRR", "RRRRR", "RRRRR", "RRRRR");
    }

    void whoIsServedWhat()
    {
        QFETCH(Phase, phase);
        QFETCH(QString, ordinary);
        QFETCH(QString, ordinaryPressed);
        QFETCH(QString, reader);
        QFETCH(QString, readerPressed);
        QCOMPARE(servedRow(phase, false, false), ordinary);
        QCOMPARE(servedRow(phase, false, true), ordinaryPressed);
        QCOMPARE(servedRow(phase, true, false), reader);
        QCOMPARE(servedRow(phase, true, true), readerPressed);
    }

    // Every phase walked through the endings that can come from outside: where each leaves it, and the
    // last words. A quit never hands the user's old clipboard to a target that may still paste.
    void whatEndsAPhase_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("owed");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<Phase>("atQuit");
        QTest::addColumn<std::optional<Outcome>>("quitWords");
        QTest::addColumn<Phase>("atSecondReplace");
        QTest::addColumn<std::optional<Outcome>>("secondReplaceWords");
        QTest::addColumn<std::optional<Outcome>>("followOverWords");
        QTest::addColumn<bool>("pressSettles");
        using O = std::optional<Outcome>;
        const O none;
        const auto row = [](Phase phase, bool owed, bool busy, Phase quit, O quitWords, Phase second, O secondWords,
                            O followWords, bool press) {
            QTest::newRow(qPrintable(replacePhaseName(phase)))
                << phase << owed << busy << quit << quitWords << second << secondWords << followWords << press;
        };
        row(Phase::untouched, false, false, Phase::untouched, none, Phase::settled, none, none, false);
        row(Phase::checking, false, true, Phase::untouched, O(Outcome::calledOffByQuit), Phase::settled, none, none, false);
        row(Phase::claimed, true, true, Phase::settled, O(Outcome::calledOffByQuit), Phase::settled, none, none, false);
        // The quit comes once the wait is over: a target silent by then may still paste.
        row(Phase::keysOut, true, true, Phase::resultLeft, O(Outcome::quitBeforeThePaste), Phase::settled, none, none,
            false);
        row(Phase::pasteAwaited, true, false, Phase::resultLeft, O(Outcome::quitBeforeThePaste), Phase::settled,
            O(Outcome::pasteNotSeen), O(Outcome::pasteNotSeen), false);
        row(Phase::pasteSeen, true, false, Phase::settled, none, Phase::settled, none, none, true);
        row(Phase::heldElsewhere, true, false, Phase::resultLeft, O(Outcome::quitBeforeThePaste), Phase::settled, none,
            none, false);
        row(Phase::heldElsewherePasted, true, false, Phase::settled, none, Phase::settled, none, none, false);
        row(Phase::settling, true, false, Phase::settled, none, Phase::settled, none, none, false);
        row(Phase::restored, false, false, Phase::settled, none, Phase::settled, none, none, false);
        // Told already that the result stays: the quit leaves it, and the words stay true.
        row(Phase::resultStays, false, false, Phase::resultLeft, none, Phase::settled, none, none, false);
        row(Phase::settled, false, false, Phase::settled, none, Phase::settled, none, none, false);
        row(Phase::resultLeft, false, false, Phase::resultLeft, none, Phase::settled, none, none, false);
    }

    void whatEndsAPhase()
    {
        QFETCH(Phase, phase);
        QFETCH(bool, owed);
        QFETCH(bool, busy);
        QFETCH(Phase, atQuit);
        QFETCH(std::optional<Outcome>, quitWords);
        QFETCH(Phase, atSecondReplace);
        QFETCH(std::optional<Outcome>, secondReplaceWords);
        QFETCH(std::optional<Outcome>, followOverWords);
        QFETCH(bool, pressSettles);
        QCOMPARE(ReplaceRules::isOwed(phase), owed);
        QCOMPARE(ReplaceRules::isBusy(phase), busy);
        QCOMPARE(ReplaceRules::phaseAtQuit(phase), atQuit);
        QCOMPARE(ReplaceRules::phaseAfterSettling(phase, ReplaceEnding::quit), atQuit);
        QCOMPARE(ReplaceRules::lastWords(phase, ReplaceEnding::quit), quitWords);
        QCOMPARE(ReplaceRules::phaseAfterSettling(phase, ReplaceEnding::otherWork), atSecondReplace);
        QCOMPARE(ReplaceRules::lastWords(phase, ReplaceEnding::otherWork), secondReplaceWords);
        QCOMPARE(ReplaceRules::lastWords(phase, ReplaceEnding::followOver), followOverWords);
        QCOMPARE(ReplaceRules::settlesAtPress(phase, false), pressSettles);
        // Whatever the phase, a press never settles what a target reading every claim is awaited for.
        QVERIFY(!ReplaceRules::settlesAtPress(phase, true));
        // A quit never leaves the user's content where the target may still paste.
        if (ReplaceRules::mayStillPaste(phase)) {
            for (const ReplaceReader reader : {ReplaceReader::target, ReplaceReader::manager, ReplaceReader::other}) {
                QCOMPARE(ReplaceRules::serve(atQuit, reader, false, false), ReplaceServed::replacement);
            }
        }
    }

    // The end of the wait after the keys, or after a late fetch: the user's content back, followed a
    // while for a target that reads that claim too.
    void theWaitsEndPutsTheUsersClipboardBack()
    {
        for (const Phase phase : {Phase::keysOut, Phase::pasteSeen}) {
            QCOMPARE(ReplaceRules::phaseAfterSettling(phase, ReplaceEnding::fetchWaitOver), Phase::restored);
            QCOMPARE(ReplaceRules::lastWords(phase, ReplaceEnding::fetchWaitOver), std::nullopt);
        }
        QVERIFY(ReplaceRules::isFollowed(Phase::restored));
        QVERIFY(!ReplaceRules::isFollowed(Phase::settled));
        QVERIFY(!ReplaceRules::isFollowed(Phase::resultLeft));
    }
};

QUOR_TEST_GUILESS_MAIN(ReplacePhaseTest)
#include "tst_replacephase.moc"
