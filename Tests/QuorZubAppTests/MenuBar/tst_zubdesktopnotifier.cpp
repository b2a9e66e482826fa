#include "QuorZubApp/App/ZubDesktopNotifier.h"

#include "Support/QuorTestSupport.h"

#include <QtTest>

class TestZubDesktopNotifier : public QObject {
    Q_OBJECT
private slots:
    // A message may quote a server or a selection: a service that reads markup must show it as the
    // text it is, and one that does not must get it unchanged.
    void bodiesReadAsPlainTextWhateverTheServiceReads()
    {
        const QString quoted = QStringLiteral("Server said: <a href=\"https://x.test\">AT&T</a> <b>now</b>");
        QCOMPARE(ZubDesktopNotifier::notification(quoted, true, false, false)->body, quoted);
        const auto escaped = ZubDesktopNotifier::notification(quoted, true, false, true);
        QCOMPARE(escaped->body, QStringLiteral("Server said: &lt;a href=&quot;https://x.test&quot;&gt;AT&amp;T&lt;/a&gt; "
                                               "&lt;b&gt;now&lt;/b&gt;"));
        QVERIFY(!ZubDesktopNotifier::notification(quoted, true, true, true));
    }

    // A notice asks to stay as long as the same message would in the studio, by its length in
    // characters (as read, not as escaped for the service), refusals as confirmations.
    void aNoticeStaysAsLongAsItTakesToRead_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("serviceReadsMarkup");
        QTest::addColumn<int>("timeoutMs");
        const QString longEnglish = QStringLiteral(
            "Replace was called off: nothing was pasted, and your clipboard was left as it was. The result is in the "
            "history.");
        const QString longTurkish =
            QStringLiteral("Değiştirme iptal edildi: hiçbir şey yapıştırılmadı ve panonuza dokunulmadı. Sonuç geçmişte.");
        QTest::newRow("short, English") << QStringLiteral("Copied to clipboard.") << false << 2800;
        QTest::newRow("short, Turkish") << QStringLiteral("Panoya kopyalandı.") << false << 2800;
        // 112 and 91 characters: 42 and 21 beyond the shortest time's.
        QTest::newRow("long, English") << longEnglish << false << 2800 + 42 * 55;
        QTest::newRow("long, Turkish") << longTurkish << false << 2800 + 21 * 55;
        QTest::newRow("capped, English") << longEnglish.repeated(3) << false << 12000;
        QTest::newRow("capped, Turkish") << longTurkish.repeated(3) << false << 12000;
        // 66 characters, 130 once escaped.
        QTest::newRow("short, escaped for a service that reads markup")
            << QStringLiteral("Server said: <b>AT&T</b> & <i>R&D</i> are <u>down</u> & <s>up</s>.") << true << 2800;
    }

    void aNoticeStaysAsLongAsItTakesToRead()
    {
        QFETCH(QString, message);
        QFETCH(bool, serviceReadsMarkup);
        QFETCH(int, timeoutMs);
        for (const bool isError : {false, true}) {
            const auto notice = ZubDesktopNotifier::notification(message, isError, false, serviceReadsMarkup);
            QVERIFY(notice.has_value());
            QCOMPARE(notice->timeoutMs, timeoutMs);
        }
    }
};

QUOR_TEST_GUILESS_MAIN(TestZubDesktopNotifier)
#include "tst_zubdesktopnotifier.moc"
