#include "Support/QuorEventLoopProbe.h"
#include "Support/QuorTestProcesses.h"
#include "Support/QuorTestSupport.h"

#include "ClipboardTestContent.h"
#include "X11TestDriver.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"
#include "QuorPlatform/Selection/QuorSelectionTransfer.h"
#include "QuorPlatform/Workspace/QuorX11Workspace.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QtTest>

#include <memory>

// What Replace keeps of the user's clipboard while it pastes, with real owners on the real display:
// a picture copied in a toolkit that makes every encoding on request, a GTK-like owner of many
// encodings, text in many encodings, and owners that answer slowly or stop answering.

namespace {
using namespace std::chrono_literals;
using quor::platform::Clipboard;
using quor::platform::ClipboardContent;

// The snapshot of a 4K picture may take its owner seconds, and more on a loaded machine.
constexpr auto replaceBound = 60s;

// Every core busy, as by `yes > /dev/null` eight times, for as long as it lives.
class CpuLoad {
public:
    explicit CpuLoad(int processes)
    {
        for (int index = 0; index < processes; ++index) {
            auto process = std::make_unique<QProcess>();
            quorEndWithThisProcess(*process);
            process->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_processes.push_back(std::move(process));
        }
    }
    ~CpuLoad()
    {
        for (const std::unique_ptr<QProcess>& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

QStringList imageTargets(const QStringList& targets)
{
    QStringList images;
    for (const QString& target : targets) {
        if (target.startsWith(QLatin1String("image/"))) {
            images.append(target);
        }
    }
    return images;
}



QJsonArray keys(TestEditor& editor)
{
    return editor.command("keys").value(QStringLiteral("keys")).toArray();
}
} // namespace

class ClipboardSnapshotTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_target = std::make_unique<TestEditor>(QStringList{QStringLiteral("--class"), QStringLiteral("QuorSnapshotTarget"),
                                                            QStringLiteral("--no-primary"), QStringLiteral("--text"),
                                                            QStringLiteral("alpha bravo"), QStringLiteral("--at"),
                                                            QStringLiteral("60,120")});
        m_pictures = std::make_unique<TestEditor>(QStringList{QStringLiteral("--class"), QStringLiteral("QuorPictureOwner"),
                                                              QStringLiteral("--no-primary"), QStringLiteral("--text"),
                                                              QStringLiteral("pictures"), QStringLiteral("--at"),
                                                              QStringLiteral("60,420")});
        m_owner = std::make_unique<TestEditor>(QStringList{}, QStringLiteral(QUOR_TEST_CLIPBOARD_OWNER_PATH));
        QVERIFY(m_target->waitUntilReady());
        QVERIFY(m_pictures->waitUntilReady());
        QVERIFY(m_owner->waitUntilReady());
        m_watcher = std::make_unique<SelectionWatcherService>();
    }

    // Qt's Copy Image offers one picture in 16 encodings, each encoded on request on the owner's
    // own thread: the PNG of a 4K photo takes it seconds under load before its first byte. The
    // snapshot reads that PNG once and makes every other encoding from it when asked.
    void aPictureCopiedInAQtProgramIsKeptWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("readsEveryEncoding");
        QTest::newRow("3840x2160 photo, 8-way load") << 3840 << 2160 << true << false;
        QTest::newRow("1920x1080 photo, 8-way load") << 1920 << 1080 << true << true;
        QTest::newRow("3840x2160 photo, alone") << 3840 << 2160 << false << false;
    }

    void aPictureCopiedInAQtProgramIsKeptWhole()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, loaded);
        QFETCH(bool, readsEveryEncoding);
        const QJsonObject copied = ownedBy(*m_pictures, QByteArray("set-clipboard-picture %1 %2 photo")
                                                            .replace("%1", QByteArray::number(width))
                                                            .replace("%2", QByteArray::number(height)));
        const QStringList offered = imageTargets(offeredTargets());
        QVERIFY2(offered.size() >= 8, qPrintable(offered.join(u' ')));
        // The encodings the owner's writers make of this picture (some make none of its size).
        QSet<QString> made;
        for (const QString& name : offered) {
            if (readsEveryEncoding && !readClipboard(name).value_or(QByteArray()).isEmpty()) {
                made.insert(name);
            }
        }
        std::optional<CpuLoad> load;
        if (loaded) {
            load.emplace(8);
        }
        activate(*m_target);
        QElapsedTimer clock;
        clock.start();
        const SelectionReplaceOutcome outcome = quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW")), replaceBound);
        qInfo("%dx%d photo%s: outcome in %lld ms", width, height, loaded ? " under an 8-way load" : "",
              static_cast<long long>(clock.elapsed()));
        // The user's clipboard comes back at the end of the wait for the target's fetch.
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        load.reset();
        QCOMPARE(outcome, SelectionReplaceOutcome::pasted);
        const std::optional<QJsonObject> pasted = m_target->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));

        const QStringList after = offeredTargets();
        for (const QString& name : offered) {
            QVERIFY2(after.contains(name), qPrintable(name));
        }
        const QImage png = QImage::fromData(readClipboard(QStringLiteral("image/png")).value_or(QByteArray()), "PNG");
        QCOMPARE(quorPictureDigest(png), copied.value(QStringLiteral("digest")).toString());
        if (readsEveryEncoding) {
            for (const QString& name : offered) {
                QVERIFY2(readClipboard(name).value_or(QByteArray()).isEmpty() != made.contains(name), qPrintable(name));
            }
        }
    }

    // A GTK program offers a picture under many names of five encodings, each made on request.
    // The PNG is read once; what a writer makes again (under any name of its type) is made from
    // it, and the rest is read and kept byte for byte.
    void aGtkLikePictureComesBackInEveryEncoding()
    {
        const QImage picture = quorPhotoLikePicture(200, 150);
        const QJsonObject offered = ownedBy(*m_owner, "offer-pictures 200 150");
        QCOMPARE(offered.value(QStringLiteral("digest")).toString(), quorPictureDigest(picture));
        const QStringList names = imageTargets(offeredTargets()) + QStringList{QStringLiteral("application/ico"),
                                                                              QStringLiteral("text/ico")};
        m_owner->command("requests");
        activate(*m_target);
        QCOMPARE(quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW")), replaceBound), SelectionReplaceOutcome::pasted);
        // The user's clipboard comes back at the end of the wait for the target's fetch.
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        const QJsonObject requests = m_owner->command("requests").value(QStringLiteral("counts")).toObject();
        QCOMPARE(requests.value(QStringLiteral("image/png")).toInt(), 1);

        const QStringList after = offeredTargets();
        int made = 0;
        int kept = 0;
        for (const QString& name : names) {
            QVERIFY2(after.contains(name), qPrintable(name));
            const QByteArray bytes = readClipboard(name).value_or(QByteArray());
            if (name == QLatin1String("image/png")) {
                QCOMPARE(bytes, quorEncodedPicture(picture, "png"));
            } else if (ClipboardContent::imageWriterFormat(name)) {
                // Made here, not asked of the owner; the same picture.
                ++made;
                QCOMPARE(requests.value(name).toInt(), 0);
                QCOMPARE(QImage::fromData(bytes).size(), picture.size());
            } else {
                // No writer knows the name (image/x-win-bitmap is an icon): read once, kept as it came.
                // Compared as the picture it holds: the icon writer leaves the padding of its mask
                // unset, so no two encodings of one picture need be alike.
                ++kept;
                QCOMPARE(requests.value(name).toInt(), 1);
                QCOMPARE(quorPictureDigest(QImage::fromData(bytes, "ICO")), quorPictureDigest(picture));
            }
        }
        QVERIFY(made >= 10);
        QVERIFY(kept >= 1);
    }

    // One text in many encodings beside HTML, an application's own format and an empty one: the
    // text is read once, by its best name, and every other format byte for byte.
    void textInManyEncodingsComesBackByteForByte()
    {
        const QString text = QStringLiteral("Çalışma: naïve ✓");
        ownedBy(*m_owner, "offer-texts " + text.toUtf8().toBase64());
        m_owner->command("requests");
        activate(*m_target);
        QCOMPARE(quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW")), replaceBound), SelectionReplaceOutcome::pasted);
        // The user's clipboard comes back at the end of the wait for the target's fetch.
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        const QJsonObject requests = m_owner->command("requests").value(QStringLiteral("counts")).toObject();
        QCOMPARE(requests, (QJsonObject{{QStringLiteral("UTF8_STRING"), 1},
                                        {QStringLiteral("text/html"), 1},
                                        {QStringLiteral("application/x-quor-app"), 1},
                                        {QStringLiteral("application/x-quor-empty"), 1}}));
        const QList<std::pair<QString, QByteArray>> expected{
            {QStringLiteral("UTF8_STRING"), text.toUtf8()},
            {QStringLiteral("text/plain;charset=utf-8"), text.toUtf8()},
            {QStringLiteral("STRING"), text.toLatin1()},
            {QStringLiteral("text/html"), QByteArrayLiteral("<p><b>User's</b> clip</p>")},
            {QStringLiteral("application/x-quor-app"), QByteArray("\x00\x01\x02 app bytes \xff\x00", 15)},
            {QStringLiteral("application/x-quor-empty"), QByteArray()},
        };
        const QStringList after = offeredTargets();
        for (const auto& [name, bytes] : expected) {
            QVERIFY2(after.contains(name), qPrintable(name));
            QCOMPARE(readClipboard(name), std::optional<QByteArray>(bytes));
        }
        QVERIFY(after.contains(QStringLiteral("TEXT")));
        QVERIFY(after.contains(QStringLiteral("text/plain")));
    }

    // Silence counts only while the owner does nothing: an owner still sending, or at work on its
    // answer, is waited for. One that stops or waits for nothing in particular, one that offers more
    // than a read may bring (counted as held in memory, whatever the size of its items) or still
    // trickles at the whole read's bound, one that a new owner takes over each time it is read, one
    // that offers nothing in a form that can be read, and one whose list of formats is too long to
    // read or never handed over, are left with what they hold, and the refusal says which; a transfer no longer kept is still taken to its end, so that its owner
    // serves the next reader. What cannot be read is left out of the rest. Whatever ended the read,
    // the next Replace goes on as if it had never been.
    void eachOwnerIsReadWholeOrRefusedForItsCause_data()
    {
        QTest::addColumn<QByteArray>("offer");
        // Commands to the owner after the offer.
        QTest::addColumn<QByteArrayList>("setup");
        QTest::addColumn<int>("expected");
        // When pasted: the format read back afterwards, and its bytes.
        QTest::addColumn<QString>("keptFormat");
        QTest::addColumn<QByteArray>("kept");
        // When refused: whether another client then reads the owner's whole content.
        QTest::addColumn<bool>("servesTheNextReader");
        const int pasted = static_cast<int>(SelectionReplaceOutcome::pasted);
        const int unreadable = static_cast<int>(SelectionReplaceOutcome::clipboardUnreadable);
        const int tooLarge = static_cast<int>(SelectionReplaceOutcome::clipboardTooLarge);
        const int noReadableForm = static_cast<int>(SelectionReplaceOutcome::clipboardInNoReadableForm);
        const QString big = QStringLiteral("application/x-quor-big");
        QTest::newRow("3 MB in 128 KiB chunks, 250 ms apart")
            << QByteArray("offer-big 3000000 131072 250") << QByteArrayList() << pasted << big
            << quorBigContent(3000000) << false;
        QTest::newRow("at work 2.5 s before its first byte")
            << QByteArray("offer-big 400000 131072 0") << QByteArrayList{"before-answer busy 2500"} << pasted << big
            << quorBigContent(400000) << false;
        QTest::newRow("idle 2.5 s before its first byte")
            << QByteArray("offer-big 400000 131072 0") << QByteArrayList{"before-answer sleep 2500"} << unreadable
            << QString() << QByteArray() << false;
        QTest::newRow("stopping half-way") << QByteArray("offer-big 3000000 131072 0 1500000") << QByteArrayList()
                                           << unreadable << QString() << QByteArray() << false;
        QTest::newRow("300 MB") << QByteArray("offer-big 300000000 262144 0") << QByteArrayList() << tooLarge
                                << QString() << QByteArray() << false;
        // A simple owner serves nobody else until the transfer under way has ended; a size stated
        // as one piece is a lower bound too.
        QTest::newRow("300 MB in format-8 pieces, its size stated")
            << QByteArray("offer-pieces 8 300000000 1048576 whole") << QByteArrayList() << tooLarge << QString()
            << QByteArray() << true;
        QTest::newRow("600 MB in format-8 pieces") << QByteArray("offer-pieces 8 600000000 1048576 piece")
                                                   << QByteArrayList() << tooLarge << QString() << QByteArray() << true;
        // Xlib hands format 16 items over as C shorts, format 32 items as C longs.
        QTest::newRow("600 MB in format-16 pieces") << QByteArray("offer-pieces 16 600000000 1048576 piece")
                                                    << QByteArrayList() << tooLarge << QString() << QByteArray() << true;
        QTest::newRow("600 MB in format-32 pieces") << QByteArray("offer-pieces 32 600000000 1048576 piece")
                                                    << QByteArrayList() << tooLarge << QString() << QByteArray() << true;
        // Format 32 is no form a clipboard can offer again.
        QTest::newRow("4 MB in format-32 pieces") << QByteArray("offer-pieces 32 4000000 262144 piece")
                                                  << QByteArrayList() << noReadableForm << QString() << QByteArray()
                                                  << true;
        // 61 chunks, 600 ms apart: never silent for long, still sending when the read's 30 s are up.
        QTest::newRow("a steady trickle past the whole read's bound")
            << QByteArray("offer-big 4000000 65536 600") << QByteArrayList() << static_cast<int>(SelectionReplaceOutcome::clipboardTooSlow)
            << QString() << QByteArray() << false;
        QTest::newRow("a new owner every second")
            << QByteArray("offer-big 2000000 65536 200") << QByteArrayList{"reclaim-every 1000"}
            << static_cast<int>(SelectionReplaceOutcome::clipboardChanging) << QString() << QByteArray() << false;
        const QString text = QStringLiteral("the user's text");
        const QByteArray texts = "offer-texts " + text.toUtf8().toBase64();
        for (const char* place : {"first", "middle", "last"}) {
            QTest::addRow("text, and a target that names nothing %s", place)
                << texts << QByteArrayList{QByteArray("unknown-target ") + place} << pasted
                << QStringLiteral("UTF8_STRING") << text.toUtf8() << false;
        }
        QTest::newRow("every answer in format 32") << texts << QByteArrayList{"answer-as format-32"} << noReadableForm
                                                   << QString() << QByteArray() << false;
        QTest::newRow("every answer naming a property never written")
            << texts << QByteArrayList{"answer-as unwritten"} << noReadableForm << QString() << QByteArray() << false;
        // Nobody can tell what it holds, nor have it as text: it is not taken for an empty clipboard.
        QTest::newRow("its list of targets naming a property never written, and no text")
            << QByteArray("offer-big 1000 1000 0") << QByteArrayList{"targets-as unwritten"}
            << static_cast<int>(SelectionReplaceOutcome::clipboardFormatsUntold) << QString() << QByteArray() << false;
        // A list of 1 MB on the wire, 2 MB once read, for a text of 15 bytes.
        QTest::newRow("text, and 260000 targets that name nothing")
            << texts << QByteArrayList{"unknown-target 260000"}
            << static_cast<int>(SelectionReplaceOutcome::clipboardListsTooManyFormats) << QString() << QByteArray()
            << false;
    }

    void eachOwnerIsReadWholeOrRefusedForItsCause()
    {
        QFETCH(QByteArray, offer);
        QFETCH(QByteArrayList, setup);
        QFETCH(int, expected);
        QFETCH(QString, keptFormat);
        QFETCH(QByteArray, kept);
        QFETCH(bool, servesTheNextReader);
        ownedBy(*m_owner, offer);
        for (const QByteArray& command : std::as_const(setup)) {
            m_owner->command(command);
        }
        const auto reset = qScopeGuard([this] { resetOwner(); });
        activate(*m_target);
        const SelectionReplaceOutcome replaced = quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW")), replaceBound);
        // The user's clipboard comes back at the end of the wait for the target's fetch.
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        QCOMPARE(selectionReplaceOutcomeName(replaced),
                 selectionReplaceOutcomeName(static_cast<SelectionReplaceOutcome>(expected)));
        resetOwner();
        if (replaced != SelectionReplaceOutcome::pasted) {
            QCOMPARE(keys(*m_target), QJsonArray());
            QVERIFY(m_owner->command("owns", 3 * quorPatience).value(QStringLiteral("owns")).toBool());
            if (servesTheNextReader) {
                const QList<QByteArray> parts = offer.split(' ');
                const int format = parts.value(1).toInt();
                const QJsonObject read = readWhole(QStringLiteral("application/x-quor-big"));
                QCOMPARE(read.value(QStringLiteral("format")).toInt(), format);
                QCOMPARE(read.value(QStringLiteral("items")).toInteger(), parts.value(2).toLongLong() / (format / 8));
                QVERIFY(read.value(QStringLiteral("intact")).toBool());
            }
            replacesAsIfNothingHadHappened();
            return;
        }
        QCOMPARE(keys(*m_target), QJsonArray{QStringLiteral("ctrl+v")});
        const std::optional<QByteArray> after = readClipboard(keptFormat);
        QVERIFY(after.has_value());
        QCOMPARE(after->size(), kept.size());
        QVERIFY(*after == kept);
    }

    // A clipboard beyond what a read may bring, handed over slowly, its size stated at the start: the
    // refusal comes as soon as that size is known, and the rest is taken after it, so that its
    // owner, which serves no one else meanwhile, still serves the next reader whole.
    void aClipboardStatedTooLargeIsRefusedAtOnce()
    {
        ownedBy(*m_owner, "offer-pieces 8 300000000 1048576 whole 20");
        const auto reset = qScopeGuard([this] { resetOwner(); });
        activate(*m_target);
        QElapsedTimer clock;
        clock.start();
        const SelectionReplaceOutcome replaced = quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW")), replaceBound);
        const qint64 toOutcome = clock.elapsed();
        qInfo("300 MB handed over slowly: %s after %lld ms", qPrintable(selectionReplaceOutcomeName(replaced)),
              static_cast<long long>(toOutcome));
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        QCOMPARE(selectionReplaceOutcomeName(replaced), selectionReplaceOutcomeName(SelectionReplaceOutcome::clipboardTooLarge));
        QVERIFY2(toOutcome < 1000, qPrintable(QString::number(toOutcome)));
        QCOMPARE(keys(*m_target), QJsonArray());
        const QJsonObject read = readWhole(QStringLiteral("application/x-quor-big"));
        QCOMPARE(read.value(QStringLiteral("format")).toInt(), 8);
        QCOMPARE(read.value(QStringLiteral("items")).toInteger(), 300000000);
        QVERIFY(read.value(QStringLiteral("intact")).toBool());
        replacesAsIfNothingHadHappened();
    }

    // A read that ends while an owner that serves one reader at a time is still at work for it: the
    // owner hands 16 MiB over slowly, longer than the whole read may take, and the read is refused as
    // too large as soon as the size is known, stops at its bound, or is called off before the answer.
    // The rest is taken after the read for as long as the owner sends, and another program then
    // reads it whole.
    void aReadEndedUnderWayLeavesItsOwnerServingTheNext_data()
    {
        QTest::addColumn<qsizetype>("bound");
        // What the owner does before each answer; with "sleep", the read is called off meanwhile.
        QTest::addColumn<QByteArray>("beforeAnswer");
        QTest::addColumn<int>("shortfall");
        using Shortfall = quor::platform::SelectionContentRead::Shortfall;
        QTest::newRow("refused as too large") << qsizetype(8 * 1024 * 1024) << QByteArray("none 0")
                                              << static_cast<int>(Shortfall::tooLarge);
        QTest::newRow("past the read's bound") << Clipboard::maximumContentBytes << QByteArray("none 0")
                                               << static_cast<int>(Shortfall::tooLong);
        QTest::newRow("called off before the answer") << Clipboard::maximumContentBytes << QByteArray("sleep 300")
                                                      << static_cast<int>(Shortfall::calledOff);
    }

    void aReadEndedUnderWayLeavesItsOwnerServingTheNext()
    {
        QFETCH(qsizetype, bound);
        QFETCH(QByteArray, beforeAnswer);
        QFETCH(int, shortfall);
        using quor::platform::SelectionContentRead;
        constexpr qsizetype size = 16 * 1024 * 1024;
        ownedBy(*m_owner, "offer-pieces 8 " + QByteArray::number(size) + " 1048576 whole 200");
        m_owner->command("before-answer " + beforeAnswer);
        const auto reset = qScopeGuard([this] { resetOwner(); });
        while (m_owner->waitForEvent(QStringLiteral("serving"), 0ms)) {
        }
        const quor::platform::SelectionLimits limits{1000ms, 1500ms, bound, Clipboard::contentUnwatchedSilenceLimit};
        const QuorCancellationToken callOff;
        QElapsedTimer clock;
        clock.start();
        QFuture<SelectionContentRead> read =
            quor::platform::SelectionTransfer::readContent(quor::platform::X11Selection::clipboard, limits, callOff);
        if (beforeAnswer.startsWith("sleep")) {
            QVERIFY(m_owner->waitForEvent(QStringLiteral("serving"), quorPatience));
            callOff.cancel();
        }
        QVERIFY(quorWaitFor([&read] { return read.isFinished(); }, 3 * quorPatience));
        const qint64 toAnswer = clock.elapsed();
        QCOMPARE(SelectionContentRead::describe(read.result().shortfall),
                 SelectionContentRead::describe(static_cast<SelectionContentRead::Shortfall>(shortfall)));
        // The next reader's own transfer goes as fast as it reads.
        m_owner->command("chunk-delay 0");
        m_owner->command("before-answer none 0");
        clock.restart();
        const std::optional<QByteArray> whole = readClipboard(QStringLiteral("application/x-quor-big"));
        qInfo("read ended after %lld ms; another program's whole read %lld ms later", static_cast<long long>(toAnswer),
              static_cast<long long>(clock.elapsed()));
        QVERIFY(whole.has_value());
        QCOMPARE(whole->size(), size);
        QVERIFY(*whole == quorBigContent(size));
    }

    // Another client holds the whole server from the moment the owner has written its answer until
    // past the read's bound: the read, which then finds everything in place, is refused all the same
    // once the server serves it again.
    void aReadHeldByAServerGrabPastItsBoundIsRefused()
    {
        ownedBy(*m_owner, "offer-big 1000 1000 0");
        m_owner->command("grab-before-notify 1500");
        const auto reset = qScopeGuard([this] { resetOwner(); });
        const quor::platform::SelectionLimits limits{1000ms, 500ms, Clipboard::maximumContentBytes,
                                                     Clipboard::contentUnwatchedSilenceLimit};
        QFuture<quor::platform::SelectionContentRead> read =
            quor::platform::SelectionTransfer::readContent(quor::platform::X11Selection::clipboard, limits);
        QVERIFY(quorWaitFor([&read] { return read.isFinished(); }, 3 * quorPatience));
        QCOMPARE(quor::platform::SelectionContentRead::describe(read.result().shortfall),
                 quor::platform::SelectionContentRead::describe(quor::platform::SelectionContentRead::Shortfall::tooLong));
        QVERIFY(m_owner->command("owns", 3 * quorPatience).value(QStringLiteral("owns")).toBool());
    }

    // Another client holds the whole server 150 ms of every 300 (a window manager moving a window in
    // outline, a screenshot tool) while the owner hands 2 MB over in 64 KiB pieces, 200 ms apart, and
    // every core is busy: the read only slows down, and ends whole within its bound.
    void aReadWhileAnotherClientGrabsTheServerEnds()
    {
        ownedBy(*m_owner, "offer-big 2000000 65536 200");
        activate(*m_target);
        QProcess grabber;
        quorEndWithThisProcess(grabber);
        grabber.start(QStringLiteral(QUOR_TEST_SERVER_GRABBER_PATH), {QStringLiteral("150"), QStringLiteral("300")});
        QVERIFY(grabber.waitForReadyRead(10000));
        const auto stop = qScopeGuard([&grabber] {
            grabber.kill();
            grabber.waitForFinished();
        });
        const CpuLoad load(8);
        QElapsedTimer clock;
        clock.start();
        const SelectionReplaceOutcome replaced = quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW")), replaceBound);
        const qint64 toOutcome = clock.elapsed();
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        qInfo("Replace while the server is grabbed: %s after %lld ms", qPrintable(selectionReplaceOutcomeName(replaced)),
              static_cast<long long>(toOutcome));
        // About 10 s here under that load: a third of the whole read's bound.
        QCOMPARE(selectionReplaceOutcomeName(replaced), QStringLiteral("pasted"));
        const qint64 bound =
            (Clipboard::contentReadLimit + Clipboard::workerGrace + SelectionWatcherService::pasteFetchLimit).count();
        QVERIFY2(toOutcome < bound, qPrintable(QString::number(toOutcome)));
    }

    // A second Replace asked while the first still reads a slow owner waits its turn only so long,
    // then says that one is under way: it sends nothing and leaves the clipboard alone.
    void aSecondReplaceWhileTheFirstReadsIsTold()
    {
        ownedBy(*m_owner, "offer-big 2000000 65536 250");
        activate(*m_target);
        while (m_owner->waitForEvent(QStringLiteral("serving"), 0ms)) {
        }
        auto first = m_watcher->replaceSelection(QStringLiteral("FIRST"));
        QVERIFY(m_owner->waitForEvent(QStringLiteral("serving"), quorPatience));
        QCOMPARE(quorAwait(m_watcher->replaceSelection(QStringLiteral("SECOND")), replaceBound),
                 SelectionReplaceOutcome::anotherUnderWay);
        QCOMPARE(keys(*m_target), QJsonArray());
        QVERIFY(m_owner->command("owns", 3 * quorPatience).value(QStringLiteral("owns")).toBool());
        QCOMPARE(quorAwait(std::move(first), replaceBound), SelectionReplaceOutcome::pasted);
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        QCOMPARE(keys(*m_target), QJsonArray{QStringLiteral("ctrl+v")});
    }

    // Another program takes the clipboard over while it is read (a clipboard manager may, with
    // every copy): what is read is the new owner's, whole.
    void aClipboardTakenOverWhileReadIsReadFromItsNewOwner()
    {
        ownedBy(*m_owner, "offer-big 2000000 131072 300");
        activate(*m_target);
        while (m_owner->waitForEvent(QStringLiteral("serving"), 0ms)) {
        }
        auto replacing = m_watcher->replaceSelection(QStringLiteral("NEW"));
        QVERIFY(m_owner->waitForEvent(QStringLiteral("serving"), quorPatience));
        const QString taken = QStringLiteral("taken over");
        m_pictures->command("set-clipboard-text " + taken.toUtf8().toBase64());
        QCOMPARE(quorAwait(std::move(replacing), replaceBound), SelectionReplaceOutcome::pasted);
        // The user's clipboard comes back at the end of the wait for the target's fetch.
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        QCOMPARE(keys(*m_target), QJsonArray{QStringLiteral("ctrl+v")});
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>(taken.toUtf8()));
        QVERIFY(!offeredTargets().contains(QStringLiteral("application/x-quor-big")));
    }

    // The user calls the replacement off while an owner at work still makes its answer: the read
    // ends at once, nothing is sent or taken, and the next Replace goes on as if it had never been.
    void callingOffEndsAReadUnderWay()
    {
        ownedBy(*m_owner, "offer-big 1000 1000 0");
        m_owner->command("before-answer busy 8000");
        activate(*m_target);
        const QuorCancellationToken callOff;
        QTimer::singleShot(500, [callOff] { callOff.cancel(); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW"), callOff), replaceBound),
                 SelectionReplaceOutcome::calledOff);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(keys(*m_target), QJsonArray());
        QVERIFY(m_owner->command("owns", 3 * quorPatience).value(QStringLiteral("owns")).toBool());
        m_owner->command("before-answer none 0", 3 * quorPatience);
        replacesAsIfNothingHadHappened();
    }

    // A picture this process copied (a QR code) is at hand as a picture, with no bytes of its own
    // in any encoding: it is kept as that picture.
    void aPictureThisProcessCopiedIsKept()
    {
        const QImage picture = quorPhotoLikePicture(120, 90, 7);
        QGuiApplication::clipboard()->setImage(picture);
        QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
        activate(*m_target);
        QCOMPARE(quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW")), replaceBound), SelectionReplaceOutcome::pasted);
        // The user's clipboard comes back at the end of the wait for the target's fetch.
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        QCOMPARE(quorPictureDigest(QGuiApplication::clipboard()->image()), quorPictureDigest(picture));
        const QImage png = QImage::fromData(readClipboard(QStringLiteral("image/png")).value_or(QByteArray()), "PNG");
        QCOMPARE(quorPictureDigest(png), quorPictureDigest(picture));
    }

    // The XPM encoding is made here, not by the toolkit's writer (seconds over a photo). Read back,
    // it is the picture: a fully transparent pixel as such, every other one in its colour, opaque
    // (XPM has no partial transparency).
    void anXpmMadeHereIsThePicture_data()
    {
        QTest::addColumn<QImage>("picture");
        // More colours than three characters can name.
        QTest::newRow("photo") << quorPhotoLikePicture(640, 480, 3);
        QImage see(40, 30, QImage::Format_ARGB32);
        see.fill(Qt::transparent);
        for (int x = 0; x < 40; ++x) {
            see.setPixel(x, x % 30, qRgba(x * 6, 200, 7, x % 2 == 0 ? 255 : 90));
        }
        QTest::newRow("transparent and half-transparent pixels") << see;
        QImage flat(3, 2, QImage::Format_RGB32);
        flat.fill(qRgb(1, 2, 3));
        QTest::newRow("one colour") << flat;
    }

    void anXpmMadeHereIsThePicture()
    {
        QFETCH(QImage, picture);
        const QImage back =
            QImage::fromData(ClipboardContent::encodePicture(picture, "xpm"), "XPM").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back.size(), picture.size());
        const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
        int unlike = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb wanted = expected.pixel(x, y);
                const QRgb got = back.pixel(x, y);
                unlike += qAlpha(wanted) == 0 ? qAlpha(got) != 0 : got != (wanted | 0xff000000u);
            }
        }
        QCOMPARE(unlike, 0);
    }

    // A reader asking for an encoding of a picture offered again before it is made (the PNG of a
    // photo takes most of a second) waits for it while this thread goes on serving, and gets the
    // picture whole.
    void anEncodingNotMadeYetIsServedOnceMadeWithoutHoldingTheThread()
    {
        ClipboardContent content;
        content.picture = quorPhotoLikePicture(1920, 1080, 5);
        for (const char* name : {"image/png", "image/webp", "image/bmp"}) {
            content.formats.append({QString::fromLatin1(name), ClipboardContent::Source::picture, {}});
        }
        const QuorEventLoopProbe probe;
        Clipboard::shared().write(content);
        const QImage png = QImage::fromData(readClipboard(QStringLiteral("image/png")).value_or(QByteArray()), "PNG");
        QCOMPARE(quorPictureDigest(png), quorPictureDigest(content.picture));
        QVERIFY2(probe.longestGapMs() < 250, qPrintable(QStringLiteral("%1 ms").arg(probe.longestGapMs())));
    }

    void cleanupTestCase()
    {
        m_watcher.reset();
        m_owner.reset();
        m_pictures.reset();
        m_target.reset();
    }

private:
    // The owner answers every request at once, as made.
    void resetOwner()
    {
        for (const char* command : {"reclaim-every 0", "before-answer none 0", "answer-as made", "targets-as listed",
                                    "unknown-target none", "grab-before-notify 0"}) {
            m_owner->command(command, 3 * quorPatience);
        }
    }

    // What another client reads of `target`, read to its end without keeping it.
    QJsonObject readWhole(const QString& target)
    {
        const auto bound = 4 * quorPatience;
        QProcess reader;
        quorEndWithThisProcess(reader);
        reader.start(QStringLiteral(QUOR_TEST_CLIPBOARD_READER_PATH),
                     {target, QString::number(std::chrono::milliseconds(bound).count())});
        if (!quorWaitFor([&reader] { return reader.state() == QProcess::NotRunning; }, bound + quorPatience)) {
            reader.kill();
            reader.waitForFinished();
            return {};
        }
        const QByteArray line = reader.readAllStandardOutput().trimmed();
        qInfo("another reader: %s", line.constData());
        return QJsonDocument::fromJson(line).object();
    }

    // A Replace over a clipboard that answers at once pastes, and the user's clipboard comes back.
    void replacesAsIfNothingHadHappened()
    {
        const QString clip = QStringLiteral("answered at once");
        ownedBy(*m_pictures, "set-clipboard-text " + clip.toUtf8().toBase64());
        m_target->command("clear-keys");
        QCOMPARE(quorAwait(m_watcher->replaceSelection(QStringLiteral("AFTER")), replaceBound), SelectionReplaceOutcome::pasted);
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        QCOMPARE(keys(*m_target), QJsonArray{QStringLiteral("ctrl+v")});
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>(clip.toUtf8()));
    }

    // Runs `command` in `owner` and waits until this process has heard that the clipboard has a new
    // owner.
    QJsonObject ownedBy(TestEditor& owner, const QByteArray& command)
    {
        const qint64 before = Clipboard::shared().changeCount();
        const QJsonObject reply = owner.command(command, 3 * quorPatience);
        [&] { QUOR_TRY_VERIFY(Clipboard::shared().changeCount() > before); }();
        return reply;
    }

    void activate(TestEditor& editor) { QVERIFY(editor.activate()); }

    std::unique_ptr<TestEditor> m_target;
    std::unique_ptr<TestEditor> m_pictures;
    std::unique_ptr<TestEditor> m_owner;
    std::unique_ptr<SelectionWatcherService> m_watcher;
};

QUOR_TEST_MAIN(ClipboardSnapshotTest)
#include "tst_clipboardsnapshot.moc"
