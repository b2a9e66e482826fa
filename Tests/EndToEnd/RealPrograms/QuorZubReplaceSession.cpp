#include "QuorZubReplaceSession.h"

#include "QuorRealEditor.h"

#include "EndToEnd/AppShell/QuorZubBarDriver.h"
#include "Support/QuorDesktopClock.h"
#include "Support/QuorTestWaiting.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>

#include <csignal>

namespace {
using std::chrono::milliseconds;

// A point of the desktop no window of the tests covers: editors open in the middle of the screen,
// the user's other program at the bottom left, xclipboard at the top right.
const QPoint kBareDesktop(4, 540);

QString actionPill(const ZubConfig& config)
{
    const QList<ZubActionDefinition> actions = config.enabledActions();
    return QStringLiteral("pill:") + actions.first().id.toString(QUuid::WithoutBraces);
}
} // namespace

QStringList quor_document::lines()
{
    return QStringList(30, line);
}

QString quor_document::differenceFromOneLineReplaced(const QStringList& lines)
{
    const QStringList expected = quor_document::lines();
    QStringList differences;
    qsizetype replaced = 0;
    for (qsizetype index = 0; index < std::max(lines.size(), expected.size()); ++index) {
        const QString now = lines.value(index);
        if (now == transformed) {
            ++replaced;
        } else if (now != expected.value(index)) {
            differences.append(QStringLiteral("line %1 is \"%2\"").arg(index + 1).arg(now));
        }
    }
    if (replaced != 1) {
        differences.prepend(QStringLiteral("%1 lines became the result").arg(replaced));
    }
    if (lines.size() != expected.size()) {
        differences.prepend(QStringLiteral("%1 lines where there were %2").arg(lines.size()).arg(expected.size()));
    }
    return differences.join(QStringLiteral("; "));
}

QuorZubReplaceSession::QuorZubReplaceSession() : m_config(quorzub_bar::testConfig({ZubActionKind::caseTransform})) {}

QuorZubReplaceSession::~QuorZubReplaceSession() = default;

bool QuorZubReplaceSession::start()
{
    if (!m_input.isReady() || !m_claims.isReady()) {
        m_failure = QStringLiteral("no display with XFIXES");
        return false;
    }
    QDBusConnection bus = m_bus.connection();
    if (m_bus.address().isEmpty()
        || !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notices,
                               QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        m_failure = QStringLiteral("no notification service of the test's own: ") + QString::fromUtf8(m_bus.output());
        return false;
    }
    m_usersProgram = std::make_unique<TestEditor>(
        QStringList{QStringLiteral("--class"), QStringLiteral("QuorUsersProgram"), QStringLiteral("--no-primary"),
                    QStringLiteral("--at"), QStringLiteral("40,980")},
        QStringLiteral(QUOR_TEST_READER_PATH));
    if (!m_usersProgram->waitUntilReady()) {
        m_failure = QStringLiteral("the user's other program did not come up");
        return false;
    }
    m_zub.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    m_zub.writeConfig(QJsonDocument(m_config.toJson()).toJson());
    if (!m_zub.start().has_value() || !quorzub_bar::waitUntilLaunched(m_zub, m_windows)) {
        m_failure = QStringLiteral("the program did not come up: ") + QString::fromUtf8(m_zub.output());
        return false;
    }
    m_windows.requestClose(m_windows.find(m_zub.pid(), quorzub_bar::studioTitle)->window);
    if (!quorWaitFor([this] { return !m_windows.find(m_zub.pid(), quorzub_bar::studioTitle).has_value(); })) {
        m_failure = QStringLiteral("its studio did not close");
        return false;
    }
    return true;
}

bool QuorZubReplaceSession::userCopies()
{
    return m_usersProgram->command("set-clipboard-rich").value(QStringLiteral("reply")) == QStringLiteral("set-clipboard-rich");
}

bool QuorZubReplaceSession::userCopiesSlowlyServed(int delayMs)
{
    return m_usersProgram->command("set-clipboard-slow " + QByteArray::number(delayMs)).value(QStringLiteral("reply"))
           == QStringLiteral("set-clipboard-slow");
}

void QuorZubReplaceSession::forgetUsersClipboardRequests()
{
    while (m_usersProgram->waitForEvent(QStringLiteral("serving"), milliseconds(0))) {
    }
}

bool QuorZubReplaceSession::waitForUsersClipboardRequest()
{
    return m_usersProgram->waitForEvent(QStringLiteral("serving"), quorPatience).has_value();
}

QJsonObject QuorZubReplaceSession::clipboard()
{
    QJsonObject content = m_usersProgram->command("dump-clipboard");
    content.remove(QStringLiteral("formats"));
    return content;
}

bool QuorZubReplaceSession::waitForLastWords(qsizetype from, const QString& phrase)
{
    return quorWaitFor([&] {
        const QStringList words = wordsSince(from);
        return !words.isEmpty() && words.last().contains(phrase);
    });
}

bool QuorZubReplaceSession::barShown() const
{
    return m_windows.find(m_zub.pid(), quorzub_bar::barTitle).has_value();
}

bool QuorZubReplaceSession::dismissBar()
{
    return !barShown()
           || quorRetryUntil([this] { m_input.click(kBareDesktop); }, [this] { return !barShown(); });
}

bool QuorZubReplaceSession::waitForBar(const std::optional<QJsonObject>& record)
{
    m_bar = quorzub_bar::waitForBar(m_zub, m_windows, m_config,
                                    record ? std::optional(quorzub_bar::resultOf(*record)) : std::nullopt);
    return m_bar.has_value();
}

PointerGesture QuorZubReplaceSession::lineSelection(QPoint point)
{
    return PointerGesture().click(point).click(point, milliseconds(70)).click(point, milliseconds(70));
}

bool QuorZubReplaceSession::selectLineAt(QPoint point)
{
    return selectUntilTheBarShows([&] { m_input.perform(lineSelection(point)); });
}

bool QuorZubReplaceSession::selectBetween(QPoint from, QPoint to)
{
    return selectUntilTheBarShows([&] { m_input.drag(from, to); });
}

bool QuorZubReplaceSession::selectUntilTheBarShows(const std::function<void()>& select)
{
    // Again, as a person would where no bar came: the rows are about Replace. That a selection
    // showed none is said, with what PRIMARY held (the program misses a selection its program
    // publishes late, on a busy machine).
    int attempts = 0;
    const bool shown = quorRetryUntil(
        [&] {
            if (attempts++ > 0) {
                qInfo("no bar for the selection; PRIMARY holds \"%s\"; selecting again",
                      qPrintable(QGuiApplication::clipboard()->text(QClipboard::Selection)));
            }
            select();
        },
        [this] { return barShown(); });
    return shown && waitForBar(std::nullopt);
}

std::optional<QJsonObject> QuorZubReplaceSession::transform(const QString& shown)
{
    if (!m_bar) {
        return std::nullopt;
    }
    const qsizetype before = m_zub.history().size();
    m_input.click(quorzub_bar::barControl(*m_bar, m_config, shown, actionPill(m_config)));
    if (!quorWaitFor([&] { return m_zub.history().size() == before + 1; })) {
        return std::nullopt;
    }
    const QJsonObject record = m_zub.history().at(0).toObject();
    return waitForBar(record) ? std::optional(record) : std::nullopt;
}

QPoint QuorZubReplaceSession::replaceButton(const QJsonObject& record)
{
    if (!m_bar) {
        return {};
    }
    return quorzub_bar::barControl(*m_bar, m_config, record.value(QStringLiteral("inputText")).toString(),
                                   QStringLiteral("replaceButton"), quorzub_bar::resultOf(record));
}

std::optional<QuorZubReplaceSession::Replace> QuorZubReplaceSession::replaceSelectionAt(
    QPoint point, const std::function<void()>& beforeClick)
{
    const auto primary = [] { return QGuiApplication::clipboard()->text(QClipboard::Selection); };
    Replace replace;
    std::optional<QJsonObject> record;
    // A busy machine may show the bar for the double click before the editor has taken the third:
    // the action then ran on a word, and the editor selects the line only afterwards. That is
    // selected again, as a person would; an editor whose selection stays the word fails the row.
    for (int attempt = 0; attempt < 3 && !record; ++attempt) {
        if (!dismissBar()) {
            m_failure = QStringLiteral("the bar of an earlier selection did not go");
            return std::nullopt;
        }
        if (!selectLineAt(point)) {
            m_failure = QStringLiteral("no bar for the selection; PRIMARY holds \"%1\"").arg(primary());
            return std::nullopt;
        }
        replace.selected = primary();
        record = transform(replace.selected.trimmed());
        if (!record) {
            m_failure = QStringLiteral("the action's result did not show on the bar");
            return std::nullopt;
        }
        if (const QString now = primary(); now != replace.selected) {
            qInfo("the bar came for \"%s\" before the editor selected \"%s\"; selecting again",
                  qPrintable(replace.selected), qPrintable(now));
            record.reset();
        }
    }
    if (!record) {
        m_failure = QStringLiteral("the editor's selection kept changing after the bar came");
        return std::nullopt;
    }
    replace.record = *record;
    const QPoint button = replaceButton(replace.record);
    replace.usersClipboard = clipboard();
    replace.wordsFrom = wordCount();
    replace.claimsBefore = m_claims.count();
    if (beforeClick) {
        beforeClick();
    }
    m_input.click(button);
    return replace;
}

void QuorZubReplaceSession::verifyReplaced(QuorRealEditor& editor, const Replace& replace, const QString& said)
{
    // Every fact is read before any is judged, so that a row that fails says all it found. The
    // clipboard is read once it was claimed again after the result's claim, or at once where
    // nothing was claimed by the time the user was told.
    const bool told = quorWaitFor([&] { return wordCount() > replace.wordsFrom; });
    const bool claimed = m_claims.count() > replace.claimsBefore;
    const bool claimedAgain = claimed && quorWaitFor([&] { return m_claims.count() >= replace.claimsBefore + 2; });
    const bool clipboardBack =
        (claimedAgain || !claimed) && quorWaitFor([&] { return clipboard() == replace.usersClipboard; });
    const QJsonObject clipboardAfter = clipboard();
    const std::optional<QStringList> lines = editor.savedLines(m_input);
    // Still so once keys went to the editor, which end any following of the paste.
    const bool saidReplaced = told && waitForLastWords(replace.wordsFrom, said) && wordsSince(replace.wordsFrom).last() == said;
    QStringList wrong;
    if (!saidReplaced) {
        wrong.append(QStringLiteral("told: ") + wordsSince(replace.wordsFrom).join(QStringLiteral(" | ")));
    }
    if (!clipboardBack) {
        wrong.append(QStringLiteral("the clipboard holds %1 where the user's held %2")
                         .arg(QString::fromUtf8(QJsonDocument(clipboardAfter).toJson(QJsonDocument::Compact)),
                              QString::fromUtf8(QJsonDocument(replace.usersClipboard).toJson(QJsonDocument::Compact))));
    }
    const QString difference = lines ? quor_document::differenceFromOneLineReplaced(*lines)
                                     : QStringLiteral("the editor did not save it");
    if (!difference.isEmpty()) {
        wrong.append(QStringLiteral("the document: ") + difference);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n   "))));
    QCOMPARE(clipboard(), replace.usersClipboard);
}

std::optional<qint64> QuorZubReplaceSession::quit(int signal, const std::function<void()>& meanwhile)
{
    // Not once it has ended: its process number would be 0, which signals this whole group.
    if (!m_zub.isRunning() || m_zub.pid() <= 0) {
        return std::nullopt;
    }
    QuorDesktopClock gone({m_zub.pid()});
    ::kill(static_cast<pid_t>(m_zub.pid()), signal);
    const bool ended = quorWaitFor([&] {
        if (meanwhile) {
            meanwhile();
        }
        // Each look remembers what the program had waited for a CPU, for when it has ended.
        gone.elapsedMs();
        return !m_zub.isRunning();
    });
    const qint64 took = gone.elapsedMs();
    qInfo("the program was gone %lld ms after the quit", static_cast<long long>(took));
    return ended && m_zub.exitedNormally() ? std::optional(took) : std::nullopt;
}

void QuorZubReplaceSession::reportFailure(bool withLog)
{
    qInfo("the program told the user: %s", qPrintable(wordsSince(0).join(QStringLiteral(" | "))));
    qInfo("CLIPBOARD was claimed last by: %s", qPrintable(m_claims.lastClaimers(12)));
    QFile log(m_zub.logPath());
    if (withLog && log.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = log.readAll().split('\n');
        for (const QByteArray& line : lines.mid(std::max<qsizetype>(0, lines.size() - 60))) {
            qInfo("quorzub log: %s", line.constData());
        }
    }
}
