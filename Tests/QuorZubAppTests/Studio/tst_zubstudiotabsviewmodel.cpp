/*
 * Drives the studio's actions, history, settings and main views over a real ZubStudioViewModel
 * whose environment is FakeStudioEnvironment, and checks the results in the JSON files under a
 * fresh temporary folder. Each test clicks, types or moves the pointer in the widgets, found by
 * object name. It then reloads config or history through ZubConfigStore, or reads config.json
 * directly, and compares. Writes are forced with flushConfig or flushHistory, or by destroying the
 * view model, before the files are read.
 */
#include "../StudioViewModel/FakeStudioEnvironment.h"

#include "QuorKit/Design/QuorMenuPicker.h"
#include "QuorKit/Design/QuorToastBanner.h"
#include "QuorZubApp/ViewModels/ZubStudioViewModel.h"
#include "QuorZubApp/ViewModels/ZubToastTiming.h"
#include "QuorZubApp/Views/Studio/MainZubStudioView.h"
#include "QuorZubApp/Views/Studio/ZubActionsView.h"
#include "QuorZubApp/Views/Studio/ZubHistoryView.h"
#include "QuorZubApp/Views/Studio/ZubSettingsView.h"
#include "QuorZubCore/Services/ZubConfigStore.h"

#include "Support/QuorTestSupport.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Builds a plain-copy history record whose input and output are both the given text, created a
// minute ago in UTC.
ZubHistoryRecord record(const QString& output, bool pinned)
{
    ZubHistoryRecord r;
    r.id = QUuid::createUuid();
    r.actionKind = ZubActionKind::plainCopy;
    r.actionTitle = QStringLiteral("Plain Copy");
    r.inputText = output;
    r.outputText = output;
    r.isPinned = pinned;
    r.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Rebuilds the time from hour, minute and second only, so the record carries no milliseconds.
    r.createdAt.setTime(QTime(r.createdAt.time().hour(), r.createdAt.time().minute(), r.createdAt.time().second()));
    return r;
}
} // namespace

// The two tabs over the application's real view model: what they do reaches the files.
class TestZubStudioTabsViewModel : public QObject {
    Q_OBJECT
private:
    // Recreated by init and dropped by cleanup, so each test starts with an empty folder and its
    // files are removed afterwards.
    std::unique_ptr<QTemporaryDir> m_dir;

    std::unique_ptr<ZubStudioViewModel> makeViewModel()
    {
        // The config is written before the view model exists, so the view model reads the
        // offline-only backend from the folder when it starts.
        ZubConfig config = ZubConfig::defaultConfig();
        config.translationBackend = ZubTranslationBackend::offlineOnly;
        ZubConfigStore(m_dir->path()).saveConfig(config);
        return std::make_unique<ZubStudioViewModel>(std::make_unique<FakeStudioEnvironment>(), m_dir->path());
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    void anActionAddedInTheTabIsInConfigJson()
    {
        const std::unique_ptr<ZubStudioViewModel> vm = makeViewModel();
        ZubActionsView view(*vm, Qt::magenta);
        view.show();
        view.findChild<QLineEdit*>(QStringLiteral("titleEN"))->setText(QStringLiteral("Polite Slack Reply"));
        view.findChild<QAbstractButton*>(QStringLiteral("symbol:envelope.fill"))->click();
        view.findChild<QPlainTextEdit*>(QStringLiteral("prompt"))
            ->setPlainText(QStringLiteral("  Rewrite as a concise, friendly Slack reply.\n"));
        // Adding is expected to trim the prompt, copy the English title into titleTR and append
        // the action after the defaults, as the checks below assert.
        view.findChild<QAbstractButton*>(QStringLiteral("addCustomAction"))->click();
        // Confirmed once the file holds it.
        QUOR_TRY_COMPARE(vm->toastMessage(), QStringLiteral("Custom AI action added."));

        QFile file(m_dir->path() + QStringLiteral("/config.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray actions = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("actions")).toArray();
        // One more than the defaults: the new action is the only one added to a fresh config.
        QCOMPARE(actions.size(), ZubActionDefinition::defaultActions().size() + 1);
        const QJsonObject added = actions.last().toObject();
        QCOMPARE(added.value(QStringLiteral("kind")).toString(), QStringLiteral("customAI"));
        QCOMPARE(added.value(QStringLiteral("titleEN")).toString(), QStringLiteral("Polite Slack Reply"));
        QCOMPARE(added.value(QStringLiteral("titleTR")).toString(), QStringLiteral("Polite Slack Reply"));
        QCOMPARE(added.value(QStringLiteral("symbolName")).toString(), QStringLiteral("envelope.fill"));
        QCOMPARE(added.value(QStringLiteral("customPrompt")).toString(),
                 QStringLiteral("Rewrite as a concise, friendly Slack reply."));
        QCOMPARE(added.value(QStringLiteral("isEnabled")).toBool(), true);

        // Switched off and moved up from the tab: the stored list follows.
        const ZubActionDefinition stored = ZubConfigStore(m_dir->path()).loadConfig().sortedActions().last();
        QWidget* row = view.findChild<QWidget*>(QStringLiteral("action:") + stored.id.toString(QUuid::WithoutBraces));
        row->findChild<QAbstractButton*>(QStringLiteral("enabledSwitch"))->click();
        // Moving it up one place puts it second to last, which the reloaded list must show along
        // with the switched-off flag.
        row->findChild<QAbstractButton*>(QStringLiteral("up"))->click();
        // Forces the pending config write so the file holds both changes before it is reloaded.
        vm->flushConfig();
        const QList<ZubActionDefinition> reloaded = ZubConfigStore(m_dir->path()).loadConfig().sortedActions();
        QCOMPARE(reloaded[reloaded.size() - 2].id, stored.id);
        QVERIFY(!reloaded[reloaded.size() - 2].isEnabled);
    }

    void aRecordPinnedInTheTabSurvivesClearing()
    {
        const ZubHistoryRecord kept = record(QStringLiteral("kept"), false);
        const ZubHistoryRecord dropped = record(QStringLiteral("dropped"), false);
        // Stored in this order, so kept is at index 1 when the history is reloaded.
        ZubConfigStore(m_dir->path()).saveHistory({dropped, kept});
        const std::unique_ptr<ZubStudioViewModel> vm = makeViewModel();
        QCOMPARE(vm->history().size(), 2);
        ZubHistoryView view(*vm, Qt::magenta);
        view.show();
        view.findChild<QWidget*>(QStringLiteral("record:") + kept.id.toString(QUuid::WithoutBraces))
            ->findChild<QAbstractButton*>(QStringLiteral("pin"))
            ->click();
        vm->flushHistory();
        // Index 1 is the kept record, in the same order it was saved.
        QVERIFY(ZubConfigStore(m_dir->path()).loadHistory()[1].isPinned);

        // Only unpinned records go: dropped is removed and the now pinned kept record stays.
        view.findChild<QAbstractButton*>(QStringLiteral("clearUnpinned"))->click();
        QCOMPARE(vm->history().size(), 1);
        QCOMPARE(vm->history()[0].id, kept.id);
        vm->flushHistory();
        const QList<ZubHistoryRecord> stored = ZubConfigStore(m_dir->path()).loadHistory();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].id, kept.id);
        QVERIFY(stored[0].isPinned);
        QCOMPARE(view.presentation().cards.size(), 1);
        // With no unpinned record left, the clear button is expected to be disabled.
        QVERIFY(!view.findChild<QAbstractButton*>(QStringLiteral("clearUnpinned"))->isEnabled());
    }

    void theSettingsTabsChoicesSurviveARestart()
    {
        {
            // Scoped so the view and view model are destroyed before the restart; nothing is
            // flushed by hand, so the choices must reach the folder by that point.
            const std::unique_ptr<ZubStudioViewModel> vm = makeViewModel();
            ZubSettingsView view(*vm, Qt::magenta);
            view.show();
            view.findChild<QAbstractButton*>(QStringLiteral("backend:aiProvider"))->click();
            view.findChild<QuorMenuPicker*>(QStringLiteral("targetPicker"))->pick(6);
            auto* slider = view.findChild<QSlider*>(QStringLiteral("hideSlider"));
            // Five Right presses, one for each second from 6 to 10; the check below expects a
            // delay of 11 seconds.
            for (int second = 6; second < 11; ++second) {
                QTest::keyClick(slider, Qt::Key_Right);
            }
            view.findChild<QAbstractButton*>(QStringLiteral("autoShowToggle"))->click();
            view.findChild<QLineEdit*>(QStringLiteral("manualBundleID"))->setText(QStringLiteral("org.kde.kate"));
            view.findChild<QAbstractButton*>(QStringLiteral("addBundleID"))->click();
        }
        // A new start reads the same folder.
        const ZubStudioViewModel restarted(std::make_unique<FakeStudioEnvironment>(), m_dir->path());
        const ZubConfig config = restarted.config();
        QCOMPARE(config.translationBackend, ZubTranslationBackend::aiProvider);
        QCOMPARE(config.targetLanguage, ZubTargetLanguage::japanese);
        QCOMPARE(config.hideDelaySeconds, 11.0);
        QVERIFY(!config.autoShowOnSelection);
        QVERIFY(config.excludedBundleIDs.contains(QStringLiteral("org.kde.kate")));
    }

    // A toast stays while the pointer rests on it, past its time, and goes its whole time after the
    // pointer has left.
    void aToastStaysWhileThePointerRestsOnIt()
    {
        const std::unique_ptr<ZubStudioViewModel> vm = makeViewModel();
        MainZubStudioView view(*vm, Qt::magenta);
        view.resize(1160, 740);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The window's centre, taken as a point off the banner.
        const QPoint away(view.width() / 2, view.height() / 2);
        QTest::mouseMove(&view, away);
        const QString message = QStringLiteral("Copied to clipboard.");
        vm->showToast(message, false);
        const QPointer<QuorToastBanner> banner = view.toastBanner();
        QVERIFY(banner);
        // In place once it has slid in.
        const int restingTop = view.height() - 22 - banner->height();
        QUOR_TRY_COMPARE(banner->y(), restingTop);
        QTest::mouseMove(&view, banner->geometry().center());
        const std::chrono::milliseconds time = ZubToastTiming::duration(message);
        // The wait is expected to time out: the toast must still be showing a second after its
        // full duration, while the pointer rests on it.
        QVERIFY(!quorWaitFor([&] { return !vm->toastMessage().has_value(); }, time + std::chrono::seconds(1)));
        // The same banner object is still shown, not a replacement.
        QCOMPARE(view.toastBanner(), banner.data());

        // Started just before the pointer leaves, so the elapsed time measures how long the toast
        // lasts after that.
        QElapsedTimer left;
        left.start();
        QTest::mouseMove(&view, away);
        QUOR_TRY_VERIFY(!vm->toastMessage().has_value());
        // The full duration is counted again from when the pointer left, not just the part that
        // was left over.
        QVERIFY2(left.elapsed() >= time.count(), qPrintable(QString::number(left.elapsed())));
        // The banner is removed from the view only after the message clears.
        QUOR_TRY_VERIFY(view.toastBanner() == nullptr);
    }
};

// Expands to the test program's main, which runs this class's slots as tests.
QUOR_TEST_MAIN(TestZubStudioTabsViewModel)
#include "tst_zubstudiotabsviewmodel.moc"
