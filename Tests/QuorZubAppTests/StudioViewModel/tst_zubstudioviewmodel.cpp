/*
 * Drives ZubStudioViewModel through a scripted FakeStudioEnvironment and checks what a user would
 * meet and what lands on disk: toasts, the floating bar's state, the config and history files in a
 * temporary folder, the log, and the calls the view model makes into the environment. Each test
 * gets its config from init, may script the environment through make's setup callback before the
 * view model is built, then acts and asserts. Asynchronous effects are awaited with the QUOR_TRY
 * macros, quorSpin or the Qt retry macros, while gates and held runs in the environment stop work
 * midway so an intermediate state can be checked. PoolHold pins the global thread pool so the
 * start-up history read can be held back, and cleanup destroys the view model before its folder.
 */
#include "FakeStudioEnvironment.h"

#include "QuorKit/Cloud/QuorBrowserHandOff.h"
#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorKit/Utilities/QuorNotificationCenter.h"
#include "QuorKit/Windowing/QuorAppActivationDelegate.h"
#include "QuorZubApp/ViewModels/ZubStudioViewModel.h"
#include "QuorZubApp/ViewModels/ZubToastTiming.h"
#include "QuorZubApp/Views/ZubFloatingBarController.h"
#include "QuorZubApp/Views/ZubFloatingBarState.h"
#include "QuorZubCore/Services/ZubConfigStore.h"

#include "Support/QuorTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <cerrno>

namespace {

// Encodes an 8 by 8 black RGB32 image as PNG into an in-memory buffer, giving bytes that decode as
// a real image, for the tests that need valid QR image data to copy to the clipboard or save to a
// file.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Looks the kind up among the default actions, so a test runs the same definition the bar offers;
// a kind with no default gets a new definition built by ZubActionDefinition::make with a random
// id.
ZubActionDefinition actionOf(ZubActionKind kind)
{
    for (const ZubActionDefinition& action : ZubActionDefinition::defaultActions()) {
        if (action.kind == kind) {
            return action;
        }
    }
    return ZubActionDefinition::make(QUuid::createUuid(), kind, std::nullopt, std::nullopt, std::nullopt, true,
                                     std::nullopt, 0);
}

// Builds a plain-copy history record whose input and output are both the given text, stamped
// secondsAgo seconds before now in UTC; a larger secondsAgo makes an older record, which the cap
// test relies on to tell which unpinned records go first.
ZubHistoryRecord record(const QString& output, bool pinned = false, int secondsAgo = 0)
{
    ZubHistoryRecord r;
    r.id = QUuid::createUuid();
    r.actionKind = ZubActionKind::plainCopy;
    r.actionTitle = QStringLiteral("Plain Copy");
    r.inputText = output;
    r.outputText = output;
    r.isPinned = pinned;
    r.createdAt = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo);
    return r;
}

// Keeps the global thread pool's only thread busy while it lives, so work started there (the
// history read at start) waits for it to go.
class PoolHold {
public:
    // Remembers the pool's thread limit, lowers it to one and only then starts a task that blocks
    // on the semaphore, so the single thread is taken and any task queued afterwards, such as the
    // history read at start-up, waits. Lowering the limit first matters: with more threads
    // allowed, later work would simply run beside the blocked task.
    PoolHold() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([gate = m_gate] { gate->acquire(); });
    }
    // Releases the blocked task before the old limit comes back; once it returns, the thread is
    // free and queued work runs on it.
    ~PoolHold()
    {
        m_gate->release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    // Copies are refused, since two holders would release the one gate twice and restore the
    // thread limit twice.
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

private:
    // The pool's thread limit before the hold, put back by the destructor.
    int m_threads;
    // Shared with the blocking task's lambda, so the semaphore outlives this object for as long as
    // the task still needs it. It starts with no permits, so acquire blocks until the destructor
    // releases one.
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

} // namespace

// Tests share one temporary folder, one config and one view model at a time. m_env points into the
// environment the view model owns, so it is valid only while m_vm holds that view model, and each
// make replaces it.
class TestZubStudioViewModel : public QObject {
    Q_OBJECT

private:
    // Made fresh in init and dropped in cleanup after the view model, so anything the view model
    // writes on its way out still finds its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Non-owning: the environment is moved into the view model by make, which also refreshes this
    // pointer.
    FakeStudioEnvironment* m_env = nullptr;
    std::unique_ptr<ZubStudioViewModel> m_vm;
    // Written to the folder by make before each view model starts; a test changes it before
    // calling make to start from another config.
    ZubConfig m_config;

    // Destroys any earlier view model first, so its writes on the way out land before the new
    // config is saved and before the next view model reads the folder. The setup callback runs on
    // the environment before the view model is constructed, so what it scripts (keys, running
    // apps, captured text, held runs) is already there during start-up.
    void make(const std::function<void(FakeStudioEnvironment&)>& setup = {})
    {
        m_vm.reset();
        ZubConfigStore(m_dir->path()).saveConfig(m_config);
        auto env = std::make_unique<FakeStudioEnvironment>();
        m_env = env.get();
        if (setup) {
            setup(*env);
        }
        m_vm = std::make_unique<ZubStudioViewModel>(std::move(env), m_dir->path());
    }

    // A second store on the same folder, used to seed files before make and to read back what the
    // view model wrote.
    ZubConfigStore store() const { return ZubConfigStore(m_dir->path()); }
    ZubFloatingBarController* bar() const { return m_vm->floatingBarController(); }
    ZubFloatingBarState* barState() const { return bar()->state(); }
    // The bar counts as up only when its panel exists and is visible; a panel never created or
    // hidden gives false.
    bool barUp() const { return bar()->panel() != nullptr && bar()->panel()->isVisible(); }

    // Reads the whole current log file of the view model's logger; a file that cannot be opened
    // gives an empty string, so a contains check on it then fails.
    QString log() const
    {
        QFile file(m_vm->logger()->currentLogFileURL().toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll());
    }

    // Plays a selection through the callback the view model handed to the environment, at a fixed
    // screen point; the margins carry the white space that was trimmed off around the text.
    void select(const QString& text, const SelectionMargins& margins = {})
    {
        QVERIFY(m_env->onSelection);
        m_env->onSelection(text, QPoint(300, 300), margins);
    }

    // Runs the action as if chosen on the bar, through the same entry point the bar's buttons use.
    void runFromBar(ZubActionKind kind) { bar()->onSelectAction(actionOf(kind)); }

    // The data folder's place is taken by a file: nothing can be written there, by any user.
    bool blockDataFolder() const
    {
        // Once removeRecursively has emptied the folder, opening its path for writing creates a
        // plain file there; the result is true only when both steps worked.
        QFile blocker(m_dir->path());
        return QDir(m_dir->path()).removeRecursively() && blocker.open(QIODevice::WriteOnly);
    }

    // Notes every toast, an error one as "error: " and its text.
    void recordToasts(QStringList& toasts) const
    {
        // The view model is the connection's context object, so the lambda is dropped when that
        // view model is destroyed; the list is captured by reference.
        connect(m_vm.get(), &ZubStudioModel::toastRaised, m_vm.get(), [&toasts](const QString& message, bool isError) {
            toasts << (isError ? QStringLiteral("error: ") : QString()) + message;
        });
    }

private slots:
    // Each test starts with its own folder, an empty shared logger for this app name, and the
    // default config with the offline-only translation backend, which the start-up log line then
    // reports.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QuorAppLogger::shared(QStringLiteral("QuorZub"))->clear();
        m_config = ZubConfig::defaultConfig();
        m_config.translationBackend = ZubTranslationBackend::offlineOnly;
    }

    // The view model goes before the folder, so its last writes happen while the folder still
    // exists.
    void cleanup()
    {
        m_vm.reset();
        m_dir.reset();
    }

    // A save's outcome belongs to the provider and the host it was started for.
    void aKeyIsSavedForTheEndpointItWasSavedAt()
    {
        // The key to be saved belongs to this provider at this explicit endpoint; the key load
        // during make is the first keyring read.
        m_config.aiConfig = QuorAIConfig(QuorAIProvider::openAI, QStringLiteral("https://ai.example.test/v1/chat/completions"));
        make();
        QUOR_TRY_COMPARE(m_env->loadCount, 1);
        // The gate holds the keyring save open, so the configured provider can change while the
        // save is still under way.
        m_env->saveGate = std::make_shared<FakeStudioEnvironment::Gate>();
        auto saving = m_vm->saveAPIKeyToKeychain(QStringLiteral("sk-cloud"));
        // Switching to the local provider makes the view model read the keyring a second time,
        // checked next, before the first save has finished.
        m_vm->updateAIConfig(QuorAIConfig(QuorAIProvider::ollamaLocal));
        QUOR_TRY_COMPARE(m_env->loadCount, 2);
        m_env->saveGate->open();
        // The save itself succeeds, yet no key counts as saved: its outcome belongs to the cloud
        // endpoint it was started for, not to the local provider configured now.
        QCOMPARE(quorAwait(std::move(saving)), QuorAPIKeyOutcome::done());
        QVERIFY(!m_vm->hasSavedAPIKey());

        // Back on the endpoint it was saved at, the key counts; on another host of the same provider
        // (a local runtime the catalog offers) it does not.
        m_vm->updateAIConfig(m_config.aiConfig);
        // Back on the endpoint, the key's state is awaited with a retry, as it may only show after
        // another asynchronous read.
        QUOR_TRY_VERIFY(m_vm->hasSavedAPIKey());
        m_vm->updateAIConfig(QuorAIConfig(QuorAIProvider::openAI, QStringLiteral("http://127.0.0.1:1234/v1/chat/completions")));
        // On the same provider but another host the answer is false at once, and switching back
        // gives true again; neither check needs a retry.
        QVERIFY(!m_vm->hasSavedAPIKey());
        m_vm->updateAIConfig(m_config.aiConfig);
        QVERIFY(m_vm->hasSavedAPIKey());
    }

    void startUpLoadsFilesRegistersHotKeysAndWatches()
    {
        // German is written to the config file before make, so the config read at start-up must
        // carry it.
        m_config.targetLanguage = ZubTargetLanguage::german;
        // One history record is on disk before start-up, and the view model must hold it once
        // constructed.
        store().saveHistory({record(QStringLiteral("kept"))});
        // The setup gives the local provider a key and lists one regular running app before the
        // view model exists.
        make([](FakeStudioEnvironment& env) {
            env.keys[QuorAIProvider::ollamaLocal] = QStringLiteral("k");
            env.running = {{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), true, 1}};
        });
        QCOMPARE(m_vm->config().targetLanguage, ZubTargetLanguage::german);
        QCOMPARE(m_vm->history().size(), 1);
        // Start-up registers two hot keys, checked by key code and modifier mask exactly as
        // registered; the first is the one whose action is fired below.
        QCOMPARE(m_env->hotkeys.size(), 2);
        QCOMPARE(m_env->hotkeys[0].keyCode, 0u);
        QCOMPARE(m_env->hotkeys[0].modifiers, 0x0900u);
        QCOMPARE(m_env->hotkeys[1].keyCode, 31u);
        QCOMPARE(m_env->hotkeys[1].modifiers, 0x0B00u);
        // Start-up starts the selection watcher once, as auto show is on in the default config
        // (autoZub=true in the log line).
        QCOMPARE(m_env->startCount, 1);
        // The key check may finish after construction, so its outcome is awaited.
        QUOR_TRY_VERIFY(m_vm->hasSavedAPIKey());
        QCOMPARE(m_vm->runningApps().size(), 1);
        // The playground starts with a sample text that contains this expression.
        QVERIFY(m_vm->playgroundText().contains(QStringLiteral("4250 + 20%")));
        // The start-up log line reports auto show, the count of enabled actions (twelve in the
        // default config) and the backend set in init.
        QVERIFY(log().contains(QStringLiteral("QuorZub initialized (autoZub=true, enabledActions=12, backend=offlineOnly)")));

        // The hot keys reach the view model: Ctrl+Alt+A reads the selection.
        m_env->capturedText = QStringLiteral("  from the hot key \n");
        // Calling the first registered action runs what the key press would run; the captured
        // text, padded with spaces and a line break, must reach the bar trimmed.
        m_env->hotkeys[0].action();
        QUOR_TRY_VERIFY(barUp());
        QCOMPARE(barState()->sourceText(), QStringLiteral("from the hot key"));
    }

    void toastsReplaceEachOtherAndClearAfterTheirOwnDelay()
    {
        make();
        // An error toast comes first, so the later check that the second toast is no error shows
        // the flag is replaced along with the message.
        m_vm->showToast(QStringLiteral("first"), true);
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("first"));
        // A short toast lasts 2800 ms, so after this 1500 ms pause the first toast has 1300 ms
        // left when the second replaces it.
        quorSpin(std::chrono::milliseconds(1500));
        QElapsedTimer shown;
        shown.start();
        // The held clock starts here, so its reading covers only the second toast's life in time
        // this thread actually ran.
        const QuorHeldClock held;
        m_vm->showToast(QStringLiteral("second"), false);
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("second"));
        QVERIFY(!m_vm->toastIsError());
        // The first toast's timer ends 1.3 s from here; the second stays its own 2.8 s all the same,
        // and not much longer in the time this thread ran, however long a busy machine held it.
        QUOR_TRY_VERIFY(!m_vm->toastMessage().has_value());
        // The second toast stayed at least the shortest duration, 2800 ms for a short text, so the
        // first toast's timer, due 1300 ms after the replacement, did not clear it.
        QVERIFY2(shown.elapsed() >= ZubToastTiming::shortest.count(), qPrintable(QString::number(shown.elapsed())));
        // 4100 ms is the second toast's 2800 ms plus 1300 ms; staying under it shows the toast did
        // not linger much past its own duration.
        QVERIFY2(held.elapsedMs() < 4100, qPrintable(QString::number(held.elapsedMs())));
        // After clearing, the error flag is still the second toast's false, not the first toast's
        // true.
        QVERIFY(!m_vm->toastIsError());
    }

    // A toast stays long enough to read: a short one its shortest time, a longer one longer with each
    // character (as the eye meets them: a letter and its combining accent are one), up to a ceiling.
    void toastsStayLongEnoughToRead_data()
    {
        // The rows pin the duration rule: an empty text, a short sentence and 70 characters all
        // get the 2800 ms floor; a longer sentence naming a folder reaches 4890 ms, the Turkish
        // sentence 7035 ms, and 2500 characters of repeated words stop at the 12000 ms ceiling.
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("empty") << QString() << qint64(2800);
        QTest::newRow("short") << QStringLiteral("Copied to clipboard.") << qint64(2800);
        QTest::newRow("seventy characters") << QStringLiteral("x").repeated(70) << qint64(2800);
        // Seventy x's plus an e with a combining acute are 72 code units but 71 characters as
        // read; the one character past seventy adds 55 ms (2855 minus 2800), so the accent counts
        // for nothing extra.
        QTest::newRow("one more, written with a combining accent")
            << QStringLiteral("x").repeated(70) + QStringLiteral("e\u0301") << qint64(2855);
        QTest::newRow("a folder")
            << QStringLiteral("Your settings could not be saved: the folder /home/someone/.local/share/Tallowmer/QuorZub "
                              "cannot be written.")
            << qint64(4890);
        QTest::newRow("Turkish")
            << QStringLiteral("Değişiklik QuorZub'un klasörüne yazılamadı; ayarlar QuorZub kapanana dek geçerli kalır, "
                              "bir sonraki değişiklik yeniden dener ve sonucu size söyler.")
            << qint64(7035);
        QTest::newRow("a ceiling however long") << QStringLiteral("word ").repeated(500) << qint64(12000);
    }

    void toastsStayLongEnoughToRead()
    {
        QFETCH(QString, message);
        QFETCH(qint64, ms);
        // Durations are compared to the exact millisecond, so any change to the rule shows in
        // these rows.
        QCOMPARE(ZubToastTiming::duration(message).count(), ms);
    }

    // The same message has about the same time to be read in English and in Turkish, whose words
    // are fewer and longer.
    void aMessageTakesAsLongInEitherLanguage()
    {
        // The English and Turkish texts carry the same message, the Turkish one in fewer and
        // longer words.
        const QString english = QStringLiteral(
            "Nothing was pasted: the program holding what you had copied stopped answering, so it could not be kept, "
            "and your clipboard was left as it was. Take the result from the history, or copy something else and try "
            "Replace again.");
        const QString turkish = QStringLiteral(
            "Hiçbir şey yapıştırılmadı: kopyaladığınız içeriği tutan program yanıt vermeyi bıraktı; içerik "
            "saklanamadığı için panonuza dokunulmadı. Sonucu geçmişten alın ya da başka bir şey kopyalayıp "
            "Değiştir'i yeniden deneyin.");
        const auto en = ZubToastTiming::duration(english);
        const auto tr = ZubToastTiming::duration(turkish);
        // The English duration must lie above 10 seconds and below the ceiling, so neither the
        // floor nor the ceiling decides it and the comparison below tests the rule itself.
        QVERIFY2(en > std::chrono::seconds(10) && en < ZubToastTiming::longest, qPrintable(QString::number(en.count())));
        // en / 20 is five percent of the English duration: for 11000 ms, the Turkish one must lie
        // within 550 ms of it.
        QVERIFY2(std::chrono::abs(en - tr) <= en / 20,
                 qPrintable(QStringLiteral("%1 ms against %2 ms").arg(en.count()).arg(tr.count())));
    }

    void autoShowSwitchStartsAndStopsTheWatcherOnce()
    {
        // Start-up has already started the watcher once, as auto show is on by default, so turning
        // it on again here must not start it a second time.
        make();
        m_vm->setAutoShowOnSelection(true);
        QCOMPARE(m_env->startCount, 1);
        // Turning auto show off stops the watcher once.
        m_vm->setAutoShowOnSelection(false);
        QCOMPARE(m_env->stopCount, 1);
        // Confirmed once the file holds it.
        QUOR_TRY_COMPARE(m_vm->toastMessage(), QStringLiteral("Auto-Zub paused (Ctrl+Alt+A manual trigger still active)."));
        // A second off changes nothing: the watcher is not stopped again.
        m_vm->setAutoShowOnSelection(false);
        QCOMPARE(m_env->stopCount, 1);
        // flushConfig writes pending changes at once, so the file can be read back straight away.
        m_vm->flushConfig();
        QVERIFY(!store().loadConfig().autoShowOnSelection);
        // Back on, the watcher starts again, which makes the second start, and the confirming
        // toast follows once the file holds the change.
        m_vm->setAutoShowOnSelection(true);
        QCOMPARE(m_env->startCount, 2);
        QUOR_TRY_COMPARE(m_vm->toastMessage(), QStringLiteral("Auto-Zub on text selection enabled."));
        // The log still has the pause line from the earlier switch.
        QVERIFY(log().contains(QStringLiteral("Auto-Zub selection watcher paused")));
    }

    // A save that fails is never confirmed: the user is told why at every save that fails, in their
    // language, also once the last message has faded; the change stays in memory and the next save
    // writes it.
    void aSaveThatFailsIsNeverConfirmed()
    {
        make();
        // From here every write into the data folder fails, as its path now names a file; the
        // expected message is built with ENOTDIR and that path.
        QVERIFY(blockDataFolder());
        QStringList toasts;
        recordToasts(toasts);
        const auto failure = [this](QuorLanguage language) {
            // The static message builder is used here too, so the expected text is built exactly
            // as the view model builds it, per language.
            return ZubStudioViewModel::configSaveFailureMessage(ENOTDIR, m_dir->path(), language);
        };
        const auto error = [&failure](QuorLanguage language) { return QStringLiteral("error: ") + failure(language); };

        // The first change after blocking gives exactly one error toast, so the recorded list must
        // equal that one entry.
        m_vm->resetDefaultActions();
        QUOR_TRY_COMPARE(toasts, QStringList{error(QuorLanguage::en)});
        // The folder is named apart from the sentence, whatever its script.
        QVERIFY(toasts.first().contains(QChar(0x2068) + m_dir->path() + QChar(0x2069)));
        // Waiting for that toast to clear makes the next one a fresh report, not the first still
        // showing.
        QUOR_TRY_VERIFY(!m_vm->toastMessage().has_value());
        // Five cycles from the default target language end at Spanish, which the config is checked
        // for below.
        for (int i = 0; i < 5; ++i) {
            m_vm->cycleTargetLanguage();
        }
        // The flush fails again and shows the same English message as before, although that
        // message was already shown once.
        m_vm->flushConfig();
        QUOR_TRY_COMPARE(m_vm->toastMessage(), failure(QuorLanguage::en));
        QVERIFY(m_vm->toastIsError());
        // With the interface switched to Turkish, the next failing save is reported in Turkish,
        // and the Turkish confirmation of pausing never appears.
        m_vm->setLanguage(QuorLanguage::tr);
        m_vm->setAutoShowOnSelection(false);
        QUOR_TRY_COMPARE(toasts.last(), error(QuorLanguage::tr));
        QVERIFY(!toasts.contains(QStringLiteral("Otomatik Zub duraklatıldı (Ctrl+Alt+A kısayolu hâlâ aktif).")));
        // The unsaved changes are kept in memory: the target language and the switched-off auto
        // show.
        QCOMPARE(m_vm->config().targetLanguage, ZubTargetLanguage::spanish);
        QVERIFY(!m_vm->config().autoShowOnSelection);

        // Replacing the blocking file with a folder lets saves work again.
        QVERIFY(QFile::remove(m_dir->path()));
        QVERIFY(QDir().mkpath(m_dir->path()));
        // This save writes every pending change, the Spanish target included, and only now a
        // confirmation appears, in Turkish.
        m_vm->setAutoShowOnSelection(true);
        QUOR_TRY_COMPARE(toasts.last(), QStringLiteral("Metin seçiminde Otomatik Zub açıldı."));
        const ZubConfig saved = store().loadConfig();
        QCOMPARE(saved.targetLanguage, ZubTargetLanguage::spanish);
        QVERIFY(saved.autoShowOnSelection);
    }

    // So is a history save: the records stay in memory, the user hears of every change that could
    // not be saved, and the next save tries again.
    void aHistorySaveThatFailsIsNeverConfirmed()
    {
        const ZubHistoryRecord pinned = record(QStringLiteral("pinned"), true);
        // The file holds the pinned record first and the loose one second.
        store().saveHistory({pinned, record(QStringLiteral("loose"))});
        make();
        QVERIFY(blockDataFolder());
        QStringList toasts;
        recordToasts(toasts);

        // Clearing drops the loose record in memory though its write fails, leaving the pinned
        // one, and one error toast follows.
        m_vm->clearUnpinnedHistory();
        const QString failure = QStringLiteral("error: ")
                                + ZubStudioViewModel::historySaveFailureMessage(ENOTDIR, m_dir->path(), QuorLanguage::en);
        QUOR_TRY_COMPARE(toasts, QStringList{failure});
        QCOMPARE(m_vm->history().size(), 1);
        // Unpinning is kept in memory while the flush fails again, giving a second identical error
        // toast.
        m_vm->toggleHistoryPin(pinned.id);
        m_vm->flushHistory();
        QUOR_TRY_COMPARE(toasts, (QStringList{failure, failure}));
        QVERIFY(!m_vm->history().first().isPinned);

        // Replacing the blocking file with a folder lets saves work again.
        QVERIFY(QFile::remove(m_dir->path()));
        QVERIFY(QDir().mkpath(m_dir->path()));
        // The record is unpinned now, so clearing removes it; the save works, the third toast
        // confirms it, and the file is empty.
        m_vm->clearUnpinnedHistory();
        QUOR_TRY_COMPARE(toasts.size(), 3);
        QCOMPARE(toasts.last(), QStringLiteral("Cleared unpinned history."));
        QVERIFY(store().loadHistory().isEmpty());
    }

    void settingsOperations()
    {
        // Japanese comes right before autoFlipTREN in the cycle, so one cycle reaches it; the
        // excluded id is stored with capitals.
        m_config.targetLanguage = ZubTargetLanguage::japanese;
        m_config.excludedBundleIDs = {QStringLiteral("org.keepassxc.KeePassXC")};
        make();
        m_vm->cycleTargetLanguage();
        // The bar's state follows the config at once, without a flush.
        QCOMPARE(m_vm->config().targetLanguage, ZubTargetLanguage::autoFlipTREN);
        QCOMPARE(barState()->targetLanguage(), ZubTargetLanguage::autoFlipTREN);
        m_vm->flushConfig();
        QCOMPARE(store().loadConfig().targetLanguage, ZubTargetLanguage::autoFlipTREN);

        // The watcher sees the exclusions lower-cased, as they are now.
        QCOMPARE(m_env->excludedProvider(), QSet<QString>{QStringLiteral("org.keepassxc.keepassxc")});
        // Trimmed and compared without regard to case, this equals the stored entry, so nothing is
        // added.
        m_vm->addExcludedBundleID(QStringLiteral("  ORG.KEEPASSXC.keepassxc "));
        QCOMPARE(m_vm->config().excludedBundleIDs.size(), 1);
        // A new id is stored trimmed in its own case, while the watcher's set gets it lower-cased.
        m_vm->addExcludedBundleID(QStringLiteral(" Kitty "));
        QCOMPARE(m_vm->config().excludedBundleIDs.last(), QStringLiteral("Kitty"));
        QVERIFY(m_env->excludedProvider().contains(QStringLiteral("kitty")));
        // Removal ignores case as well, so only the newer entry reaches the file.
        m_vm->removeExcludedBundleID(QStringLiteral("ORG.KEEPASSXC.KEEPASSXC"));
        m_vm->flushConfig();
        QCOMPARE(store().loadConfig().excludedBundleIDs, QStringList{QStringLiteral("Kitty")});

        // Keys: blank is refused, the keyring is read again only for another provider.
        QUOR_TRY_COMPARE(m_env->loadCount, 1);
        // A key of only spaces fails before the keyring is touched, with an error toast and no key
        // stored.
        QVERIFY(!quorAwait(m_vm->saveAPIKeyToKeychain(QStringLiteral("   "))).succeeded);
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("Enter an API key first."));
        QVERIFY(m_vm->toastIsError());
        QVERIFY(m_env->keys.isEmpty());
        // Changing only the model keeps the provider, so even after a 50 ms wait the keyring has
        // been read just once.
        QuorAIConfig ai = m_vm->config().aiConfig;
        ai.model = QStringLiteral("other-model");
        m_vm->updateAIConfig(ai);
        quorSpin(std::chrono::milliseconds(50));
        QCOMPARE(m_env->loadCount, 1);
        // A draft is typed, then the provider switches: the draft is cleared, and the keyring is
        // read again for the new provider, which holds a key.
        m_vm->setApiKeyDraft(QStringLiteral("draft"));
        m_env->keys[QuorAIProvider::openAI] = QStringLiteral("sk-x");
        m_vm->updateAIConfig(QuorAIConfig(QuorAIProvider::openAI, std::nullopt, std::nullopt));
        QCOMPARE(m_vm->apiKeyDraft(), QString());
        QUOR_TRY_VERIFY(m_vm->hasSavedAPIKey());
        QCOMPARE(m_env->loadCount, 2);

        // A failing save reports the keyring's reason in both the outcome and the toast, keeps the
        // draft for another try, and the key's text does not appear in the log.
        m_env->saveFailure = QStringLiteral("the keyring is locked");
        m_vm->setApiKeyDraft(QStringLiteral("sk-new"));
        // With no argument, the save takes the current draft.
        const QuorAPIKeyOutcome refused = quorAwait(m_vm->saveAPIKeyToKeychain(std::nullopt));
        QCOMPARE(refused, QuorAPIKeyOutcome::failed(QStringLiteral("the keyring is locked")));
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("Keyring save failed: the keyring is locked"));
        QCOMPARE(m_vm->apiKeyDraft(), QStringLiteral("sk-new"));
        QVERIFY(!log().contains(QStringLiteral("sk-new")));
        m_env->saveFailure.reset();
        // The argument is trimmed of its spaces and line break before it is stored, and a
        // successful save clears the draft.
        QCOMPARE(quorAwait(m_vm->saveAPIKeyToKeychain(QStringLiteral(" sk-new \n"))), QuorAPIKeyOutcome::done());
        QCOMPARE(m_env->keys.value(QuorAIProvider::openAI), QStringLiteral("sk-new"));
        QCOMPARE(m_vm->apiKeyDraft(), QString());
        QVERIFY(m_vm->hasSavedAPIKey());

        // Removal is reported only once the keyring no longer has the key.
        m_env->deleteIgnored = true;
        QVERIFY(!quorAwait(m_vm->deleteAPIKeyFromKeychain()).succeeded);
        QVERIFY(m_vm->hasSavedAPIKey());
        QVERIFY(m_vm->toastIsError());
        m_env->deleteIgnored = false;
        // A locked keyring refuses and then reads nothing: that is no removal either.
        m_env->deleteFailure = QStringLiteral("the keyring is locked, so the key was not removed");
        QCOMPARE(quorAwait(m_vm->deleteAPIKeyFromKeychain()),
                 QuorAPIKeyOutcome::failed(QStringLiteral("the keyring is locked, so the key was not removed")));
        QVERIFY(m_vm->hasSavedAPIKey());
        QVERIFY(m_vm->toastIsError());
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("the keyring is locked, so the key was not removed"));
        m_env->deleteFailure.reset();
        m_env->keys = m_env->lockedKeys;
        // With nothing failing, the delete succeeds: the key is gone from the keyring and from the
        // view model's view, and a confirmation toast follows.
        QCOMPARE(quorAwait(m_vm->deleteAPIKeyFromKeychain()), QuorAPIKeyOutcome::done());
        QVERIFY(!m_vm->hasSavedAPIKey());
        QVERIFY(!m_env->keys.contains(QuorAIProvider::openAI));
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("API key removed from the system keyring."));

        // A refused login item shows the state as it really is.
        m_env->launchAtLoginWorks = false;
        // The environment refuses the login item, so the switch reads off again and an error toast
        // shows.
        m_vm->toggleLaunchAtLogin(true);
        QVERIFY(!m_vm->launchAtLogin());
        QVERIFY(m_vm->toastIsError());

        // Without the permission, asking for it opens the system settings once.
        m_env->accessibility = false;
        m_vm->requestAccessibilityPermission();
        QCOMPARE(m_env->accessibilitySettingsOpened, 1);
    }

    void runningAppsAreRegularUniqueAndSorted()
    {
        // Seven apps are listed: two whose ids differ only in case, this app itself, one that is
        // not regular, one with no id, one with no name and one ordinary entry.
        make([](FakeStudioEnvironment& env) {
            env.running = {
                {QStringLiteral("org.mozilla.firefox"), QStringLiteral("firefox"), true, 1},
                {QStringLiteral("ORG.MOZILLA.FIREFOX"), QStringLiteral("Firefox 2"), true, 2},
                {QStringLiteral("com.tallowmer.QuorZub"), QStringLiteral("QuorZub"), true, 3},
                {QStringLiteral("xfce4-panel"), QStringLiteral("Panel"), false, 4},
                {QString(), QStringLiteral("Nameless"), true, 5},
                {QStringLiteral("org.gnome.Calculator"), QString(), true, 6},
                {QStringLiteral("kitty"), QStringLiteral("Alacritty"), true, 7},
            };
        });
        // Of ids equal but for case, only the first is kept; this app, the irregular entry and the
        // one with no id are dropped. Each candidate holds the lower-cased id, the shown name (the
        // id as reported when the name is empty) and the id as reported, sorted by shown name.
        const QList<RunningAppCandidate> expected{
            {QStringLiteral("kitty"), QStringLiteral("Alacritty"), QStringLiteral("kitty")},
            {QStringLiteral("org.mozilla.firefox"), QStringLiteral("firefox"), QStringLiteral("org.mozilla.firefox")},
            {QStringLiteral("org.gnome.calculator"), QStringLiteral("org.gnome.Calculator"),
             QStringLiteral("org.gnome.Calculator")},
        };
        QCOMPARE(m_vm->runningApps(), expected);
    }

    void selectionShowsTheBarAndAnActionIsRecorded()
    {
        make([](FakeStudioEnvironment& env) {
            // The frontmost application, handle 9, is where the selection comes from, so Replace
            // can go back to it.
            env.frontmost = ZubStudioEnvironment::Application{QStringLiteral("org.gnome.texteditor"), QStringLiteral("Text Editor"), true, 9};
        });
        select(QStringLiteral("200 + 10%"));
        QVERIFY(barUp());
        // Text from a selection can be replaced in place, unlike clipboard text, as the manual
        // trigger test shows.
        QVERIFY(barState()->canReplaceInPlace());
        QCOMPARE(barState()->sourceText(), QStringLiteral("200 + 10%"));
        // Clicks on the bar itself are not new selections.
        QUOR_TRY_VERIFY(barState()->isPresented());
        // Once the bar is presented, points inside its panel are ignored by the watcher, while
        // points elsewhere are not.
        QVERIFY(m_env->ignoreLocation(bar()->panel()->geometry().center()));
        QVERIFY(!m_env->ignoreLocation(QPoint(5, 5)));

        // The environment answers with "out:" followed by the input, so the nine input characters
        // give thirteen output characters in the log line.
        runFromBar(ZubActionKind::calculate);
        QUOR_TRY_VERIFY(barState()->result().has_value());
        QCOMPARE(barState()->result()->outputText, QStringLiteral("out:200 + 10%"));
        QCOMPARE(m_vm->history().size(), 1);
        // Flushing writes the single record to the file.
        m_vm->flushHistory();
        QCOMPARE(store().loadHistory().size(), 1);
        const QString text = log();
        QVERIFY(text.contains(QStringLiteral("Executing floating action 'calculate' (inputChars=9)")));
        QVERIFY(text.contains(QStringLiteral("Completed floating action 'calculate' in 5 ms (outputChars=13)")));

        // Replace goes back to the application the text came from, after a short pause; the bar
        // goes once the user's clipboard is read, before the keys.
        bar()->onReplaceSelection(QStringLiteral("220"));
        // Replacing is flagged at once, before the bar goes away.
        QVERIFY(barState()->isReplacing());
        QUOR_TRY_VERIFY(!barUp());
        QUOR_TRY_COMPARE(m_env->replaced, QStringList{QStringLiteral("220")});
        // The source application is activated once, by its handle.
        QCOMPARE(m_env->activated.size(), 1);
        QCOMPARE(m_env->activated[0].handle, 9u);
        QUOR_TRY_COMPARE(m_vm->toastMessage(), QStringLiteral("Replaced selection in-place."));
    }

    void replaceIntoThisApplicationAndFailedReplace()
    {
        make([](FakeStudioEnvironment& env) {
            // The frontmost application is this app itself.
            env.frontmost = ZubStudioEnvironment::Application{QStringLiteral("com.tallowmer.quorzub"), QStringLiteral("QuorZub"), true, 1};
        });
        // A paste into our own window is told like any other. Whatever kept the paste from
        // happening, the result ends on the clipboard and the toast says why, as an error. Where it
        // is not known whether it was pasted (a program took the clipboard over and keeps it, or
        // only a clipboard manager read it), the toast says only what is known.
        const auto resultFor = [](SelectionReplaceOutcome outcome) {
            // Each outcome gets its own result text, so a clipboard check shows which case's
            // result is there.
            return QStringLiteral("RESULT %1").arg(static_cast<int>(outcome));
        };
        // One scripted outcome with the toast, error flag and clipboard content expected after it;
        // an empty clipboard means nothing was put there after the reset.
        struct Case {
            SelectionReplaceOutcome outcome;
            QString toast;
            bool isError;
            std::optional<QString> clipboard;
        };
        const QList<Case> cases{
            {SelectionReplaceOutcome::pasted, QStringLiteral("Replaced selection in-place."), false, std::nullopt},
            {SelectionReplaceOutcome::notFetched, QStringLiteral("The result could not be pasted there; it is on the clipboard."),
             true, resultFor(SelectionReplaceOutcome::notFetched)},
            {SelectionReplaceOutcome::unconfirmed,
             QStringLiteral("The paste keys went out, but only a program that reads every copy (a clipboard manager) read "
                            "the result, so it is not known whether it was pasted there. The result is on the clipboard."),
             false, resultFor(SelectionReplaceOutcome::unconfirmed)},
            // Quitting, nothing goes over the clipboard the user had.
            {SelectionReplaceOutcome::calledOffByQuit,
             QStringLiteral("Nothing was pasted: QuorZub was quitting before the paste was done. Your clipboard is as "
                            "it was; the result is in the history."),
             true, std::nullopt},
            // Its paste is awaited; later words tell how it ended.
            {SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim,
             QStringLiteral("Pasting: the program there reads every copy by itself, so its paste of the result is "
                            "awaited a few seconds more. Your clipboard comes back afterwards."),
             false, std::nullopt},
            {SelectionReplaceOutcome::noPasteKeys,
             QStringLiteral("Copied to clipboard. Paste keys are not sent to terminals and editors with keys of their "
                            "own: paste it there yourself."),
             true, resultFor(SelectionReplaceOutcome::noPasteKeys)},
            {SelectionReplaceOutcome::unavailable,
             QStringLiteral("Copied to clipboard (automatic paste needs selection and key access (X11))."), true,
             resultFor(SelectionReplaceOutcome::unavailable)},
            {SelectionReplaceOutcome::calledOff,
             QStringLiteral("Nothing was pasted: you clicked or selected text before the paste. The result is on the "
                            "clipboard."),
             true, resultFor(SelectionReplaceOutcome::calledOff)},
            {SelectionReplaceOutcome::focusMoved,
             QStringLiteral("Nothing was pasted: the focus moved to another window before the paste. The result is on "
                            "the clipboard."),
             true, resultFor(SelectionReplaceOutcome::focusMoved)},
            {SelectionReplaceOutcome::takenOver,
             QStringLiteral("Another program took the clipboard over during the paste, so it is not known whether the "
                            "result was pasted there."),
             false, QStringLiteral("another program's clip")},
            // The user's clipboard stays with its owner, untouched.
            {SelectionReplaceOutcome::clipboardUnreadable,
             QStringLiteral("Nothing was pasted: the program holding what you had copied stopped answering, so it could "
                            "not be kept, and your clipboard was left as it was. Take the result from the history, or "
                            "copy something else and try Replace again."),
             true, std::nullopt},
            {SelectionReplaceOutcome::clipboardTooLarge,
             QStringLiteral("Nothing was pasted: what you had copied is larger than 256 MB, too large to keep while "
                            "pasting, so your clipboard was left as it was. Take the result from the history, or copy "
                            "something else and try Replace again."),
             true, std::nullopt},
            {SelectionReplaceOutcome::clipboardTooSlow,
             QStringLiteral("Nothing was pasted: the program holding what you had copied was still handing it over after "
                            "30 seconds, so it could not be kept, and your clipboard was left as it was. Take the result "
                            "from the history, or copy something else and try Replace again."),
             true, std::nullopt},
            {SelectionReplaceOutcome::clipboardChanging,
             QStringLiteral("Nothing was pasted: what you had copied kept changing while it was read, so it could not "
                            "be kept, and your clipboard was left as it was. Take the result from the history, or copy "
                            "something else and try Replace again."),
             true, std::nullopt},
            {SelectionReplaceOutcome::clipboardInNoReadableForm,
             QStringLiteral("Nothing was pasted: the program holding what you had copied offers it in no form that can "
                            "be read, so it could not be kept, and your clipboard was left as it was. Take the result "
                            "from the history, or copy something else and try Replace again."),
             true, std::nullopt},
            {SelectionReplaceOutcome::clipboardListsTooManyFormats,
             QStringLiteral("Nothing was pasted: the program holding what you had copied lists more formats for it than "
                            "can be read, so it could not be kept, and your clipboard was left as it was. Take the "
                            "result from the history, or copy something else and try Replace again."),
             true, std::nullopt},
            {SelectionReplaceOutcome::clipboardFormatsUntold,
             QStringLiteral("Nothing was pasted: the program holding what you had copied did not tell in which forms it "
                            "offers it, nor gave it as text, so it could not be kept, and your clipboard was left as it "
                            "was. Take the result from the history, or copy something else and try Replace again."),
             true, std::nullopt},
            // Another replacement still needs the clipboard as it is: nothing goes over it.
            {SelectionReplaceOutcome::anotherUnderWay,
             QStringLiteral("Nothing was pasted: another Replace, or the copy of a selection, was still under way, and "
                            "your clipboard was left as it was. The result is in the history: try Replace again in a "
                            "moment."),
             true, std::nullopt},
            {SelectionReplaceOutcome::failed,
             QStringLiteral("Replace stopped on an error (the log says which), and your clipboard was left as it was or "
                            "put back. The result is in the history."),
             true, std::nullopt},
            // Keys into an open menu would choose from it, keys where the selection has gone would
            // paste at the caret: none go, nothing goes over the clipboard, and the bar keeps the result.
            {SelectionReplaceOutcome::keyboardHeld,
             QStringLiteral("Nothing was pasted: another window held the keyboard (an open menu, or a button held down), "
                            "and the paste keys would have gone there. Your clipboard was left as it was. The result is "
                            "on the bar while it shows, and in the history: close the menu or let the button go, then "
                            "press Replace again."),
             true, std::nullopt},
            {SelectionReplaceOutcome::selectionGone,
             QStringLiteral("Nothing was pasted: the text you had selected there is no longer selected (the caret moved, "
                            "the text changed, or other text is selected now). Your clipboard was left as it was. The "
                            "result is on the bar while it shows, and in the history."),
             true, std::nullopt},
            {SelectionReplaceOutcome::keyPressedBeforeThePaste,
             QStringLiteral("Nothing was pasted: a key was pressed there just before the paste, and it may have moved "
                            "the caret or the selection. Your clipboard is as it was; the result is in the history."),
             true, std::nullopt},
        };
        // Each case clears the clipboard and selects anew, so what is on the clipboard afterwards
        // comes only from that case.
        for (const Case& expected : cases) {
            m_env->replaceOutcome = expected.outcome;
            m_env->clipboard.reset();
            select(QStringLiteral("hello"));
            bar()->onReplaceSelection(resultFor(expected.outcome));
            QUOR_TRY_COMPARE(m_vm->toastMessage(), std::optional<QString>(expected.toast));
            QCOMPARE(m_vm->toastIsError(), expected.isError);
            QCOMPARE(m_env->clipboard, expected.clipboard);
        }
        // Every case reached the environment's replace, and since the target is this app, no other
        // application was activated.
        QCOMPARE(m_env->replaced.size(), cases.size());
        QVERIFY(m_env->activated.isEmpty());
    }

    // Another window held the keyboard when the keys were due, or the selection had gone: nothing
    // was sent, and the bar stays with the result for Replace once it is let go or selected again.
    void nothingSentLeavesTheBarForAnotherTry_data()
    {
        QTest::addColumn<SelectionReplaceOutcome>("outcome");
        // Both outcomes send no paste keys.
        QTest::newRow("a held keyboard") << SelectionReplaceOutcome::keyboardHeld;
        QTest::newRow("a selection gone") << SelectionReplaceOutcome::selectionGone;
    }

    void nothingSentLeavesTheBarForAnotherTry()
    {
        QFETCH(SelectionReplaceOutcome, outcome);
        // The outcome is captured by value, so the setup scripts it before the view model exists.
        make([outcome](FakeStudioEnvironment& env) { env.replaceOutcome = outcome; });
        select(QStringLiteral("200 + 10%"));
        runFromBar(ZubActionKind::calculate);
        QUOR_TRY_VERIFY(barState()->result().has_value());
        // Replace with the bar's own result, as its button would.
        bar()->onReplaceSelection(barState()->result()->outputText);
        QUOR_TRY_VERIFY(m_vm->toastMessage().has_value());
        QVERIFY(m_vm->toastIsError());
        QVERIFY(barUp());
        QVERIFY(!barState()->isReplacing());
        QVERIFY(barState()->result().has_value());
    }

    // Later facts about a replacement (a target that fetched only after the wait, or pasted what
    // the user had copied before) reach the user as they come.
    void aReplacementsLaterFactsAreTold()
    {
        // The first word on this replacement is that the target did not fetch the result.
        make([](FakeStudioEnvironment& env) { env.replaceOutcome = SelectionReplaceOutcome::notFetched; });
        select(QStringLiteral("hello"));
        bar()->onReplaceSelection(QStringLiteral("HELLO"));
        QUOR_TRY_COMPARE(m_vm->toastMessage(),
                         std::optional<QString>(QStringLiteral("The result could not be pasted there; it is on the clipboard.")));
        // The environment keeps the callback through which later outcomes of this replacement
        // arrive.
        QVERIFY(m_env->correctReplace);
        // Each later outcome replaces the toast at once, without waiting, with its own text and
        // error flag.
        m_env->correctReplace(SelectionReplaceOutcome::pasted);
        QCOMPARE(m_vm->toastMessage(), std::optional<QString>(QStringLiteral("Replaced selection in-place.")));
        QVERIFY(!m_vm->toastIsError());
        m_env->correctReplace(SelectionReplaceOutcome::oldClipboardPasted);
        QCOMPARE(m_vm->toastMessage(),
                 std::optional<QString>(QStringLiteral("The program there pasted what you had copied before, not the "
                                                       "result: undo that there. The result is on the clipboard now.")));
        QVERIFY(m_vm->toastIsError());
        m_env->correctReplace(SelectionReplaceOutcome::pasteNotSeen);
        QCOMPARE(m_vm->toastMessage(),
                 std::optional<QString>(QStringLiteral("The program there reads the clipboard by itself, and its paste "
                                                       "of the result was not seen, so it may not have been pasted. The "
                                                       "result is in the history.")));
        QVERIFY(m_vm->toastIsError());
        // Quitting while its paste was awaited: the result was left for it.
        m_env->correctReplace(SelectionReplaceOutcome::quitBeforeThePaste);
        QCOMPARE(m_vm->toastMessage(),
                 std::optional<QString>(QStringLiteral("QuorZub quit before the program there had fetched the result, "
                                                       "so the result was left on the clipboard, not what you had "
                                                       "copied: if it pastes now, it pastes the result (or nothing, "
                                                       "where no clipboard manager keeps the clipboard). The result is "
                                                       "in the history.")));
        QVERIFY(m_vm->toastIsError());
        // The watcher keeps the clipboard as the facts require; a later word puts nothing there.
        QCOMPARE(m_env->clipboard, std::optional<QString>(QStringLiteral("HELLO")));
    }

    // The bar works on the trimmed text; the replacement gets the spaces and line breaks the
    // selection had around it back, so none of the document's is lost.
    void replaceKeepsTheWhiteSpaceAroundTheSelection_data()
    {
        // manual picks the hot key path, where the captured text is read whole; otherwise the
        // selection arrives trimmed, with margins from SelectionMargins::of. For "\tone line\n"
        // the bar shows "one line", and a replacement "RESULT" is sent as "\tRESULT\n".
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("captured");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("a word with its space") << false << QStringLiteral("hello ") << QStringLiteral("RESULT ");
        QTest::newRow("a line with its line break") << false << QStringLiteral("\tone line\n")
                                                    << QStringLiteral("\tRESULT\n");
        QTest::newRow("by the hot key") << true << QStringLiteral("  hello\r\n") << QStringLiteral("  RESULT\r\n");
    }

    void replaceKeepsTheWhiteSpaceAroundTheSelection()
    {
        QFETCH(bool, manual);
        QFETCH(QString, captured);
        QFETCH(QString, replaced);
        // The captured text is scripted before start-up for both paths.
        make([captured](FakeStudioEnvironment& env) { env.capturedText = captured; });
        if (manual) {
            m_vm->triggerManualZub();
            QUOR_TRY_VERIFY(barUp());
        } else {
            select(captured.trimmed(), SelectionMargins::of(captured));
        }
        QCOMPARE(barState()->sourceText(), captured.trimmed());
        bar()->onReplaceSelection(QStringLiteral("RESULT"));
        QUOR_TRY_COMPARE(m_env->replaced, QStringList{replaced});
    }

    // While the user's clipboard is read (a large one takes its owner seconds) the bar stays, its
    // Replace under way. Dismissing the bar, copying the result or running another action calls the
    // replacement off; the user's clipboard is left as it was, or holds the copy asked for.
    void aReplacementReadingTheClipboardIsCalledOffFromTheBar_data()
    {
        // The first two ways leave the user's own clipboard text; copying leaves the result the
        // user asked to copy.
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<QString>>("toast");
        QTest::addColumn<QString>("clipboard");
        // The toast for a replacement called off while the clipboard was still being read.
        const std::optional<QString> calledOff(QStringLiteral(
            "Replace was called off: nothing was pasted, and your clipboard was left as it was. The result is in the "
            "history."));
        QTest::newRow("dismissing the bar") << QStringLiteral("dismiss") << calledOff << QStringLiteral("user's clip");
        QTest::newRow("another action") << QStringLiteral("action") << calledOff << QStringLiteral("user's clip");
        QTest::newRow("copying the result") << QStringLiteral("copy")
                                            << std::optional<QString>(QStringLiteral("Copied to clipboard."))
                                            << QStringLiteral("out:200 + 10%");
    }

    void aReplacementReadingTheClipboardIsCalledOffFromTheBar()
    {
        QFETCH(QString, how);
        QFETCH(std::optional<QString>, toast);
        QFETCH(QString, clipboard);
        make([](FakeStudioEnvironment& env) {
            // The clipboard read goes on until called off, and the user's clipboard holds a known
            // text.
            env.readsClipboardUntilCalledOff = true;
            env.clipboard = QStringLiteral("user's clip");
        });
        select(QStringLiteral("200 + 10%"));
        runFromBar(ZubActionKind::calculate);
        QUOR_TRY_VERIFY(barState()->result().has_value());
        const ZubExecutionResult result = *barState()->result();
        bar()->onReplaceSelection(result.outputText);
        // The replacement has reached the environment; 100 ms later it is still reading, so the
        // bar stays up with Replace under way.
        QUOR_TRY_COMPARE(m_env->replaced.size(), 1);
        quorSpin(std::chrono::milliseconds(100));
        QVERIFY(barUp());
        QVERIFY(barState()->isReplacing());
        if (how == QLatin1String("dismiss")) {
            bar()->hide(true);
        } else if (how == QLatin1String("copy")) {
            bar()->onCopyResult(result);
        } else {
            // Starting another action ends the replacing state at once.
            runFromBar(ZubActionKind::wordStats);
            QVERIFY(!barState()->isReplacing());
        }
        // The toast is checked, then again after 100 ms, so no later outcome of the called-off
        // replacement overwrites it.
        QUOR_TRY_COMPARE(m_vm->toastMessage(), toast);
        quorSpin(std::chrono::milliseconds(100));
        QCOMPARE(m_vm->toastMessage(), toast);
        QCOMPARE(m_env->clipboard, std::optional<QString>(clipboard));
    }

    void withoutEnabledActionsNothingShows()
    {
        // Every action is turned off before start-up.
        for (ZubActionDefinition& action : m_config.actions) {
            action.isEnabled = false;
        }
        make([](FakeStudioEnvironment& env) { env.capturedText = QStringLiteral("text"); });
        select(QStringLiteral("text"));
        // Neither a selection nor the hot key shows a bar or a toast when no action is on.
        m_vm->triggerManualZub();
        quorSpin(std::chrono::milliseconds(50));
        QVERIFY(!barUp());
        QVERIFY(!m_vm->toastMessage());
        // Asked for by a button in the studio, the preview says why no bar comes.
        m_vm->previewPlaygroundInFloatingBar();
        QVERIFY(!barUp());
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("No action is turned on. Turn one on in the Actions tab first."));
        QVERIFY(m_vm->toastIsError());
    }

    void manualTriggerFallsBackToTheClipboard()
    {
        // A clipboard of only spaces, a line break and a tab counts as no text.
        make([](FakeStudioEnvironment& env) { env.clipboard = QStringLiteral(" \n\t "); });
        m_vm->triggerManualZub();
        QUOR_TRY_COMPARE(m_vm->toastMessage(), QStringLiteral("No selected text or clipboard text found."));
        QVERIFY(m_vm->toastIsError());

        // Clipboard text is trimmed and shown, but cannot be replaced in place, as there is no
        // selection to go back to.
        m_env->clipboard = QStringLiteral("  copied words ");
        m_vm->triggerManualZub();
        QUOR_TRY_VERIFY(barUp());
        QCOMPARE(barState()->sourceText(), QStringLiteral("copied words"));
        QVERIFY(!barState()->canReplaceInPlace());

        // A playground of only spaces is refused with a toast.
        m_vm->setPlaygroundText(QStringLiteral("   "));
        m_vm->previewPlaygroundInFloatingBar();
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("Type some text in Playground first."));

        // A text too large to work on is said to be so, by the hot key and by a selection alike.
        bar()->hide(false);
        // The error carries an English and a Turkish text; the English one shows, as the interface
        // is English.
        m_env->readFailure = QuorError(QStringLiteral("Too large."), QStringLiteral("Çok büyük."));
        m_vm->triggerManualZub();
        QUOR_TRY_COMPARE(m_vm->toastMessage(), QStringLiteral("Too large."));
        QVERIFY(m_vm->toastIsError());
        QVERIFY(!barUp());
        // A failure reported by the selection watcher shows its message at once.
        m_env->onSelectionFailure(QuorError(QStringLiteral("Selection too large."), QString()));
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("Selection too large."));
        // The log says so too, whoever reads it later.
        QUOR_TRY_VERIFY(log().contains(QStringLiteral("Manual trigger found no text to show: Too large.")));
        QUOR_TRY_VERIFY(log().contains(QStringLiteral("Selection not shown: Selection too large.")));
    }

    void aHugeSelectionShowsTheBarWithoutHoldingTheInterface()
    {
        // About 10 MB. The scripted desktop answers at once, so the whole road runs in this call.
        const QString huge = QStringLiteral("Büyük seçim, big selection.").repeated(370000);
        make([](FakeStudioEnvironment& env) { env.capturedText = QStringLiteral("a first selection"); });
        // The process's first bar pays once for what any text needs (fonts, glyphs, the panel); run
        // alone, this test would count that too.
        m_vm->triggerManualZub();
        QVERIFY(barUp());
        bar()->hide(false);
        m_env->capturedText = huge;
        // Time this thread ran: a busy machine may also keep it waiting for a CPU meanwhile.
        const QuorHeldClock clock;
        m_vm->triggerManualZub();
        const qint64 took = clock.elapsedMs();
        QVERIFY(barUp());
        // The bar holds the whole text, not a cut-down part.
        QCOMPARE(barState()->sourceText().size(), huge.size());
        // The second bar must come up within 50 ms of this thread's time.
        QVERIFY2(took <= 50, qPrintable(QStringLiteral("%1 ms").arg(took)));
    }

    void onlyTheLatestActionIsRecordedAndCancelledRunsLeaveNoTrace()
    {
        // Held runs wait until the test releases them by index.
        make([](FakeStudioEnvironment& env) { env.holdRuns = true; });
        select(QStringLiteral("first text"));
        runFromBar(ZubActionKind::wordStats);
        // The second action cancels the first run's token.
        runFromBar(ZubActionKind::caseTransform);
        QCOMPARE(m_env->runs.size(), 2);
        QVERIFY(m_env->runs[0]->token.isCancelled());
        // Only the second run, index 1, is released.
        m_env->release(1);
        QUOR_TRY_VERIFY(barState()->result().has_value());
        // A further 50 ms gives the cancelled run time to leave a trace; none appears in the
        // history or the log.
        quorSpin(std::chrono::milliseconds(50));
        QCOMPARE(m_vm->history().size(), 1);
        QCOMPARE(m_vm->history()[0].actionKind, ZubActionKind::caseTransform);
        QVERIFY(!log().contains(QStringLiteral("Completed floating action 'wordStats'")));

        // Dismissing the bar cancels the running action: nothing is recorded.
        runFromBar(ZubActionKind::summarize);
        bar()->hide(false);
        QVERIFY(m_env->runs[2]->token.isCancelled());
        QUOR_TRY_VERIFY(m_env->runs[2]->finished);
        quorSpin(std::chrono::milliseconds(50));
        QCOMPARE(m_vm->history().size(), 1);
        m_vm->flushHistory();
        QCOMPARE(store().loadHistory().size(), 1);
    }

    void anActionOfAnEarlierSelectionNeverLandsOnANewBar()
    {
        make([](FakeStudioEnvironment& env) { env.holdRuns = true; });
        select(QStringLiteral("old selection"));
        runFromBar(ZubActionKind::fixGrammar);
        // The bar is shown again for a new selection while the action still runs.
        select(QStringLiteral("new selection"));
        // Releasing the old run must neither put its result on the new bar nor record it.
        m_env->release(0);
        QUOR_TRY_VERIFY(m_env->runs[0]->finished);
        quorSpin(std::chrono::milliseconds(50));
        QCOMPARE(barState()->sourceText(), QStringLiteral("new selection"));
        QVERIFY(!barState()->result().has_value());
        QVERIFY(!barState()->isExecuting());
        QVERIFY(m_vm->history().isEmpty());
        // Replace now can only write what was made for the new selection.
        runFromBar(ZubActionKind::fixGrammar);
        m_env->release(1);
        QUOR_TRY_VERIFY(barState()->result().has_value());
        QCOMPARE(barState()->result()->outputText, QStringLiteral("out:new selection"));
    }

    void sideEffectsOfResults()
    {
        make();
        // The double space is kept through plain copy.
        select(QStringLiteral("Plain  text"));
        runFromBar(ZubActionKind::plainCopy);
        QUOR_TRY_COMPARE(m_env->clipboard, std::optional<QString>(QStringLiteral("out:Plain  text")));
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("Copied plain text to clipboard."));

        // A web search whose output is no address leaves the bar open; an address is opened.
        runFromBar(ZubActionKind::openWebSearch);
        QUOR_TRY_COMPARE(m_vm->history().size(), 2);
        QVERIFY(m_env->opened.isEmpty());
        QVERIFY(barUp());
        // From here every action is answered with this search address.
        m_env->answer = [](const ZubActionDefinition& action, const QString&) {
            ZubExecutionResult result;
            result.id = QUuid::createUuid();
            result.actionKind = action.kind;
            result.outputText = QStringLiteral("https://duckduckgo.com/?q=Plain%20text");
            result.createdAt = QDateTime::currentDateTimeUtc();
            return result;
        };
        // A browser that does not open leaves the bar and its address up, and says so with the address.
        m_env->browserOpens = false;
        // The browser refusing, the bar keeps the address and the error toast ends with it.
        runFromBar(ZubActionKind::openWebSearch);
        QUOR_TRY_VERIFY(m_vm->toastIsError());
        QCOMPARE(m_vm->toastMessage(), QuorBrowserHandOff::failureMessage(QuorLanguage::en)
                                           + QStringLiteral(" https://duckduckgo.com/?q=Plain%20text"));
        QVERIFY(barUp());
        QCOMPARE(barState()->result()->outputText, QStringLiteral("https://duckduckgo.com/?q=Plain%20text"));
        m_env->browserOpens = true;
        runFromBar(ZubActionKind::openWebSearch);
        // The refused attempt is counted as well as this one, hence two; the bar then goes.
        QUOR_TRY_COMPARE(m_env->opened.size(), 2);
        QUOR_TRY_VERIFY(!barUp());

        // A failed speak action speaks nothing.
        m_env->answer = [](const ZubActionDefinition& action, const QString&) {
            ZubExecutionResult result;
            result.id = QUuid::createUuid();
            result.actionKind = action.kind;
            result.outputText = QStringLiteral("No voice");
            result.isError = true;
            result.createdAt = QDateTime::currentDateTimeUtc();
            return result;
        };
        select(QStringLiteral("speak me"));
        runFromBar(ZubActionKind::speak);
        // Five records: the plain copy, three web searches and the failed speak, which comes first
        // and is marked as an error.
        QUOR_TRY_COMPARE(m_vm->history().size(), 5);
        QVERIFY(m_vm->history()[0].isError);
        QVERIFY(m_env->spoken.isEmpty());
        // The failed run is logged as failed in 0 ms.
        QVERIFY(log().contains(QStringLiteral("Floating action 'speak' failed in 0 ms")));
    }

    // Copy gives what Replace would paste: of an offline grammar fix or summary the cleaned text or
    // the extract, without the notice the card shows after it; of a result that stands in whole
    // for the text, all of it.
    void copyGivesWhatReplaceWouldPaste_data()
    {
        QTest::addColumn<ZubActionKind>("kind");
        QTest::addColumn<QString>("output");
        QTest::addColumn<std::optional<QString>>("standInPart");
        QTest::addColumn<bool>("fromBar");
        const QString cleaned = QStringLiteral("Invoice: 4250 + 20% is due.");
        const QString extract = QStringLiteral("• First one here.\n• Second one here.");
        for (const bool fromBar : {true, false}) {
            const char* where = fromBar ? "on the bar" : "in the playground";
            QTest::addRow("offline grammar fix %s", where)
                << ZubActionKind::fixGrammar << cleaned + QStringLiteral("\n\n[Offline Mode] Applied whitespace cleanup.")
                << std::optional<QString>(cleaned) << fromBar;
            QTest::addRow("offline summary %s", where)
                << ZubActionKind::summarize
                << extract + QStringLiteral("\n\n[Offline Extractive Preview · 7 words] Enable Local Ollama.")
                << std::optional<QString>(extract) << fromBar;
            QTest::addRow("case transform %s", where) << ZubActionKind::caseTransform
                                                      << QStringLiteral("INVOICE: 4250 + 20% IS DUE.")
                                                      << std::optional<QString>() << fromBar;
        }
    }

    void copyGivesWhatReplaceWouldPaste()
    {
        QFETCH(ZubActionKind, kind);
        QFETCH(QString, output);
        QFETCH(std::optional<QString>, standInPart);
        QFETCH(bool, fromBar);
        make([output, standInPart](FakeStudioEnvironment& env) {
            const auto answer = env.answer;
            env.answer = [answer, output, standInPart](const ZubActionDefinition& action, const QString& text) {
                ZubExecutionResult result = answer(action, text);
                result.outputText = output;
                result.standInPart = standInPart;
                return result;
            };
        });
        const QString input = QStringLiteral("Invoice:  4250 + 20%\tis due.  First one here. Second one here.");
        std::optional<ZubExecutionResult> result;
        if (fromBar) {
            select(input);
            runFromBar(kind);
            QUOR_TRY_VERIFY(barState()->result().has_value());
            result = barState()->result();
            bar()->onCopyResult(*result);
        } else {
            m_vm->setPlaygroundText(input);
            m_vm->runPlaygroundAction(actionOf(kind));
            QUOR_TRY_VERIFY(m_vm->playgroundResult().has_value());
            // What the playground's Copy button does.
            result = m_vm->playgroundResult();
            m_vm->copyExecutionResult(*result);
        }
        QCOMPARE(m_env->clipboard, std::optional<QString>(standInPart.value_or(output)));
        QCOMPARE(m_vm->toastMessage(), std::optional<QString>(QStringLiteral("Copied to clipboard.")));
        // The card goes on showing the notice.
        const std::optional<ZubExecutionResult> shown = fromBar ? barState()->result() : m_vm->playgroundResult();
        QCOMPARE(shown->outputText, output);
    }

    void copyingResultsAndSavingQRCodes()
    {
        make();
        ZubExecutionResult result;
        result.outputText = QStringLiteral("QR code");
        result.qrPNGData = pngBytes();
        // Valid PNG data puts an image on the clipboard.
        m_vm->copyExecutionResult(result);
        QVERIFY(m_env->clipboardImage.has_value());
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("QR Code image copied to clipboard."));
        // Bytes that are no PNG fall back to copying the output text.
        result.qrPNGData = QByteArray("not a png");
        m_vm->copyExecutionResult(result);
        QCOMPARE(m_env->clipboard, std::optional<QString>(QStringLiteral("QR code")));
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("Copied to clipboard."));

        m_vm->showToast(QStringLiteral("before"), false);
        // With no path scripted, the environment is asked for one with the suggested name, nothing
        // is saved and the earlier toast stays.
        m_vm->saveQRCodePNG(pngBytes());
        QCOMPARE(m_env->suggestedNames, QStringList{QStringLiteral("quorzub-qr.png")});
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("before"));
        // A path inside the test folder is chosen, and the file must hold exactly the bytes passed
        // in.
        m_env->savePath = m_dir->filePath(QStringLiteral("code.png"));
        m_vm->saveQRCodePNG(pngBytes());
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("Saved QR Code PNG."));
        QFile saved(*m_env->savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), pngBytes());
        // A failed write says so in the interface language, naming the file the user chose (not
        // the writer's temporary one).
        m_env->savePath = QStringLiteral("/proc/no-such-folder/code.png");
        m_vm->setLanguage(QuorLanguage::tr);
        m_vm->saveQRCodePNG(pngBytes());
        QVERIFY(m_vm->toastIsError());
        // The chosen path is wrapped in directional isolates inside the Turkish message.
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("QR Kod PNG “\u2068/proc/no-such-folder/code.png\u2069” olarak kaydedilemedi. "
                                                      "Klasörün var olduğunu ve yazılabilir olduğunu kontrol edin."));
    }

    void speech()
    {
        make();
        // Only spaces: nothing is spoken.
        m_vm->speak(QStringLiteral("   "), std::nullopt);
        QVERIFY(m_env->spoken.isEmpty());
        ZubExecutionResult result;
        result.outputText = QStringLiteral(" Merhaba dünya ");
        result.targetLanguageCode = QStringLiteral("tr");
        result.detectedLanguageCode = QStringLiteral("en");
        // The output is trimmed, and the target language code, not the detected one, gives the
        // locale tr-TR.
        m_vm->toggleSpeak(result);
        QCOMPARE(m_env->spoken.last(), std::make_pair(QStringLiteral("Merhaba dünya"), QStringLiteral("tr-TR")));
        QVERIFY(m_vm->isSpeaking());
        QVERIFY(barState()->isSpeaking());
        // Pressed again, for any result, it stops.
        ZubExecutionResult other;
        other.outputText = QStringLiteral("other");
        m_vm->toggleSpeak(other);
        QVERIFY(!m_env->speaking);
        QVERIFY(!m_vm->isSpeaking());
        QCOMPARE(m_env->spoken.size(), 1);

        // A new utterance that stops the old one keeps its own speaking state.
        m_vm->speak(QStringLiteral("one"), QStringLiteral("en"));
        m_vm->speak(QStringLiteral("two"), QStringLiteral("de"));
        quorSpin(std::chrono::milliseconds(30));
        QVERIFY(m_vm->isSpeaking());
        m_env->finishSpeaking();
        QUOR_TRY_VERIFY(!m_vm->isSpeaking());
        QVERIFY(!barState()->isSpeaking());
        // A normal end leaves no toast.
        QVERIFY(!m_vm->toastMessage().has_value());

        // An utterance that could not be spoken says why, in the interface's language and in the log.
        m_vm->speak(QStringLiteral("three"), QStringLiteral("en"));
        QVERIFY(m_vm->isSpeaking());
        // The English text shows, as the interface is English, and the log records it too.
        m_env->failSpeaking(QuorError(QStringLiteral("No audio output is available for speech."),
                                      QStringLiteral("Seslendirme için kullanılabilir bir ses çıkışı yok.")));
        QUOR_TRY_VERIFY(!m_vm->isSpeaking());
        QVERIFY(!barState()->isSpeaking());
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("No audio output is available for speech."));
        QVERIFY(m_vm->toastIsError());
        QVERIFY(log().contains(QStringLiteral("Speech failed: No audio output is available for speech.")));

        // Worked mappings: "EN" gives en-US with a Turkish interface; "en-GB" gives tr-TR; no code
        // with a German interface gives en-US; "ja" gives ja-JP.
        QCOMPARE(ZubStudioViewModel::resolveSpeechLocale(QStringLiteral("EN"), QuorLanguage::tr), QStringLiteral("en-US"));
        QCOMPARE(ZubStudioViewModel::resolveSpeechLocale(QStringLiteral("en-GB"), QuorLanguage::tr), QStringLiteral("tr-TR"));
        QCOMPARE(ZubStudioViewModel::resolveSpeechLocale(std::nullopt, QuorLanguage::de), QStringLiteral("en-US"));
        QCOMPARE(ZubStudioViewModel::resolveSpeechLocale(QStringLiteral("ja"), QuorLanguage::en), QStringLiteral("ja-JP"));
    }

    void screenTextIsTranslatedEvenWithoutEnabledActions()
    {
        // Every action is turned off before start-up.
        for (ZubActionDefinition& action : m_config.actions) {
            action.isEnabled = false;
        }
        make([](FakeStudioEnvironment& env) {
            env.screenText = QStringLiteral("Ekrandaki metin");
            // The gate holds the capture open until the test opens it.
            env.captureGate = std::make_shared<FakeStudioEnvironment::Gate>();
        });
        // The bar still holds the text of an earlier showing.
        bar()->show(QStringLiteral("stale bar text"), std::nullopt, ZubActionDefinition::defaultActions(),
                    QuorLanguage::en, ZubTargetLanguage::english, QPoint(10, 10), true, 0);
        // Starting the capture hides the bar and sets the capturing flag.
        m_vm->triggerScreenOCRTranslate();
        QVERIFY(m_vm->isOCRCapturing());
        QVERIFY(!barUp());
        // Dragging out the region is no text selection.
        QVERIFY(m_env->ignoreLocation(QPoint(5, 5)));
        // A second trigger while capturing starts no second capture: only one language list
        // reached the environment.
        m_vm->triggerScreenOCRTranslate();
        QCOMPARE(m_env->captureLanguages.size(), 1);
        // The recognizer is asked for these five locales, in this order.
        QCOMPARE(m_env->captureLanguages[0], QStringList({QStringLiteral("tr-TR"), QStringLiteral("en-US"),
                                                          QStringLiteral("de-DE"), QStringLiteral("fr-FR"),
                                                          QStringLiteral("es-ES")}));
        // Opening the gate delivers the text: a translate run with it, the playground set to it,
        // capturing ended, the ignored area cleared and one record.
        m_env->captureGate->open();
        QUOR_TRY_COMPARE(m_env->runs.size(), 1);
        QCOMPARE(m_env->runs[0]->action.kind, ZubActionKind::translate);
        QCOMPARE(m_env->runs[0]->text, QStringLiteral("Ekrandaki metin"));
        QCOMPARE(m_vm->playgroundText(), QStringLiteral("Ekrandaki metin"));
        QVERIFY(!m_vm->isOCRCapturing());
        QVERIFY(!m_env->ignoreLocation(QPoint(5, 5)));
        QUOR_TRY_COMPARE(m_vm->history().size(), 1);
        QCOMPARE(m_vm->history()[0].inputText, QStringLiteral("Ekrandaki metin"));
        // "Ekrandaki metin" has 15 characters.
        QVERIFY(log().contains(QStringLiteral("Screen OCR recognized 15 char(s); routing to translate")));
    }

    void screenCaptureCancelledOrFailed()
    {
        make();
        // With nothing else scripted, the capture ends as cancelled: no toast, only a log line.
        m_vm->triggerScreenOCRTranslate();
        QUOR_TRY_VERIFY(!m_vm->isOCRCapturing());
        QVERIFY(!m_vm->toastMessage());
        QVERIFY(log().contains(QStringLiteral("Screen OCR capture cancelled by user")));

        // Recognition fails with a message in both languages; the English one shows and is logged.
        m_env->screenText = QuorError(QStringLiteral("No readable text found in the selected region."),
                                      QStringLiteral("Seçilen bölgede okunabilir metin bulunamadı."));
        m_vm->triggerScreenOCRTranslate();
        QUOR_TRY_VERIFY(!m_vm->isOCRCapturing());
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("No readable text found in the selected region."));
        QVERIFY(m_vm->toastIsError());
        QVERIFY(log().contains(QStringLiteral("Screen OCR failed: No readable text found in the selected region.")));
        // No action is run after a failed capture.
        QVERIFY(m_env->runs.isEmpty());
    }

    void historyInMemoryIsCappedLikeTheFile()
    {
        // One old pinned record and 249 unpinned ones, r0 newest at 1000 seconds ago to r248
        // oldest at 1248 seconds ago: 250 in all.
        QList<ZubHistoryRecord> stored;
        stored.append(record(QStringLiteral("pinned old"), true, 5000));
        for (int i = 0; i < 249; ++i) {
            stored.append(record(QStringLiteral("r%1").arg(i), false, 1000 + i));
        }
        store().saveHistory(stored);
        make();
        QCOMPARE(m_vm->history().size(), 250);
        m_vm->setPlaygroundText(QStringLiteral("new"));
        // Each run must end before the next one, so three records are added.
        for (int i = 0; i < 3; ++i) {
            m_vm->runPlaygroundAction(actionOf(ZubActionKind::wordStats));
            QUOR_TRY_VERIFY(!m_vm->isPlaygroundBusy());
        }
        // Three new records over 250 drop the three oldest unpinned ones, r248, r247 and r246, so
        // r245 is last but one and the old pin, though oldest, stays last.
        QCOMPARE(m_vm->history().size(), 250);
        QCOMPARE(m_vm->history()[0].inputText, QStringLiteral("new"));
        QVERIFY(std::any_of(m_vm->history().cbegin(), m_vm->history().cend(),
                            [](const ZubHistoryRecord& r) { return r.isPinned; }));
        // Newest first, as the file holds them: the oldest unpinned record kept, then the old pin.
        QCOMPARE(m_vm->history()[248].outputText, QStringLiteral("r245"));
        QCOMPARE(m_vm->history().last().outputText, QStringLiteral("pinned old"));
        m_vm->flushHistory();
        QCOMPARE(store().loadHistory().size(), 250);

        // A file holding more than the cap is held in memory only as far as it will be kept.
        for (int i = 0; i < 20; ++i) {
            stored.append(record(QStringLiteral("extra%1").arg(i), false, 100 + i));
        }
        // The twenty extra records are newer by time but come after the first 250 in the list;
        // written through a store built with 1000, the file holds more than 250.
        ZubConfigStore(m_dir->path(), 1000).saveHistory(stored);
        make();
        QCOMPARE(m_vm->history().size(), 250);
        QVERIFY(std::any_of(m_vm->history().cbegin(), m_vm->history().cend(),
                            [](const ZubHistoryRecord& r) { return r.isPinned; }));
        // The extras are not held though newer, while the pinned one is.
        QVERIFY(std::none_of(m_vm->history().cbegin(), m_vm->history().cend(),
                             [](const ZubHistoryRecord& r) { return r.outputText.startsWith(QStringLiteral("extra")); }));
    }

    // A history of megabytes is read while the windows come up; a change made meanwhile applies to
    // all of it, and the file is written with all of it, at the latest on the way out.
    void aHistoryOfMegabytesLoadsBesideStartUpAndLosesNothing()
    {
        // One unpinned record of 5 × 1024 × 1024 = 5,242,880 characters, older, and a small pinned
        // one.
        const QList<ZubHistoryRecord> stored{record(QString(5 * 1024 * 1024, u'x'), false, 10),
                                             record(QStringLiteral("small"), true, 20)};
        store().saveHistory(stored);
        make();
        // The history is read in the background, so it is awaited with a 20 second limit.
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->history().size(), 2, 20000);
        QCOMPARE(m_vm->history()[0].outputText, stored[0].outputText);
        QVERIFY(m_vm->history()[1].isPinned);

        // A new view model runs an action before the large read has ended.
        make();
        m_vm->setPlaygroundText(QStringLiteral("new"));
        m_vm->runPlaygroundAction(actionOf(ZubActionKind::wordStats));
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->isPlaygroundBusy(), 20000);
        QCOMPARE(m_vm->history()[0].inputText, QStringLiteral("new"));
        // Destroying the view model writes the history on the way out: the new record and both old
        // ones.
        m_vm.reset();
        QList<ZubHistoryRecord> saved = store().loadHistory();
        QCOMPARE(saved.size(), 3);
        QCOMPARE(saved[0].inputText, QStringLiteral("new"));
        QCOMPARE(saved[1].outputText.size(), 5 * 1024 * 1024);

        // While the reading is held back, changes wait for nothing: they apply to this run's records
        // at once and to the whole once it is read, and nothing is written over the file meanwhile.
        store().saveHistory(stored);
        {
            // The hold keeps the history read queued until the scope ends.
            const PoolHold hold;
            make();
            m_vm->setPlaygroundText(QStringLiteral("new"));
            m_vm->runPlaygroundAction(actionOf(ZubActionKind::wordStats));
            QTRY_VERIFY_WITH_TIMEOUT(!m_vm->isPlaygroundBusy(), 20000);
            // Only this run's record is in memory while the read waits.
            QCOMPARE(m_vm->history().size(), 1);
            m_vm->toggleHistoryPin(m_vm->history()[0].id);
            QVERIFY(m_vm->history()[0].isPinned);
            // Deleting a record not yet read in is applied once the read ends.
            m_vm->deleteHistoryRecord(stored[1].id);
            // Nothing was written meanwhile: the file is still as seeded.
            const QList<ZubHistoryRecord> onDisk = store().loadHistory();
            QCOMPARE(onDisk.size(), stored.size());
            QCOMPARE(onDisk[1].id, stored[1].id);
        }
        // When the hold ends, the read finishes: the new pinned record and the large one, the
        // small one deleted.
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->history().size(), 2, 20000);
        m_vm->flushHistory();
        saved = store().loadHistory();
        QCOMPARE(saved.size(), 2);
        QVERIFY(saved[0].isPinned);
        QCOMPARE(saved[0].inputText, QStringLiteral("new"));
        QCOMPARE(saved[1].outputText.size(), 5 * 1024 * 1024);
    }

    void playgroundRuns()
    {
        // Runs are held until released.
        make([](FakeStudioEnvironment& env) { env.holdRuns = true; });
        m_vm->setPlaygroundText(QStringLiteral("  spaced  "));
        // The first run makes the playground busy.
        m_vm->runPlaygroundAction(actionOf(ZubActionKind::caseTransform));
        QVERIFY(m_vm->isPlaygroundBusy());
        // The second run cancels the first.
        m_vm->runPlaygroundAction(actionOf(ZubActionKind::wordStats));
        QVERIFY(m_env->runs[0]->token.isCancelled());
        QUOR_TRY_VERIFY(m_env->runs[0]->finished);
        quorSpin(std::chrono::milliseconds(30));
        // The replaced run does not end the busy state; the newer one does.
        QVERIFY(m_vm->isPlaygroundBusy());
        // The run gets the text untrimmed, ten characters, as the log line shows.
        QCOMPARE(m_env->runs[1]->text, QStringLiteral("  spaced  "));
        m_env->release(1);
        QUOR_TRY_VERIFY(!m_vm->isPlaygroundBusy());
        QCOMPARE(m_vm->playgroundResult()->actionKind, ZubActionKind::wordStats);
        QCOMPARE(m_vm->history().size(), 1);
        QVERIFY(!barUp());
        QVERIFY(log().contains(QStringLiteral("Executing playground action 'caseTransform' (inputChars=10)")));
    }

    // A key changes the text where it lies, never a run's copy of it; a range outside the text or
    // an edit that changes nothing is not announced.
    void playgroundTextEditsInPlace()
    {
        make([](FakeStudioEnvironment& env) { env.holdRuns = true; });
        m_vm->setPlaygroundText(QStringLiteral("Hello world"));
        m_vm->runPlaygroundAction(actionOf(ZubActionKind::caseTransform));
        QSignalSpy changes(m_vm.get(), &ZubStudioModel::changed);
        // Start 5 and length 6 replace " world" in "Hello world", giving "Hello, there" of 12
        // characters; the held run keeps "Hello world".
        m_vm->replacePlaygroundText(5, 6, QStringLiteral(", there"));
        // No change: an empty insert, the same text again, a range of 8 plus 10 past the 12
        // characters, and a negative start; none emits changed.
        m_vm->replacePlaygroundText(0, 0, QString());
        m_vm->replacePlaygroundText(0, 5, QStringLiteral("Hello"));
        m_vm->replacePlaygroundText(8, 10, QStringLiteral("x"));
        m_vm->replacePlaygroundText(-1, 0, QStringLiteral("x"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(m_vm->playgroundText(), QStringLiteral("Hello, there"));
        QCOMPARE(m_env->runs[0]->text, QStringLiteral("Hello world"));
        // The whole 12-character range is replaced.
        m_vm->replacePlaygroundText(0, 12, QStringLiteral("New"));
        QCOMPARE(m_vm->playgroundText(), QStringLiteral("New"));
        m_env->release(0);
        QUOR_TRY_VERIFY(!m_vm->isPlaygroundBusy());
    }

    void actionListEditing()
    {
        make();
        const QList<ZubActionDefinition> sorted = m_vm->config().sortedActions();
        // The config file is removed, so any write shows as the file coming back.
        QFile::remove(store().configPath());
        // Moves past either end, moves and toggles of unknown ids change nothing, so the flush
        // writes no file.
        m_vm->moveAction(sorted.first().id, -1);
        m_vm->moveAction(sorted.last().id, +1);
        m_vm->moveAction(QUuid::createUuid(), 1);
        m_vm->toggleActionEnabled(QUuid::createUuid(), false);
        m_vm->flushConfig();
        QVERIFY(!QFile::exists(store().configPath()));

        // Moving the first action down swaps it with the second, and orders stay dense from zero.
        m_vm->moveAction(sorted[0].id, +1);
        QList<ZubActionDefinition> moved = m_vm->config().sortedActions();
        QCOMPARE(moved[0].id, sorted[1].id);
        QCOMPARE(moved[1].id, sorted[0].id);
        for (qsizetype i = 0; i < moved.size(); ++i) {
            QCOMPARE(moved[i].order, i);
        }
        m_vm->flushConfig();
        QCOMPARE(store().loadConfig().sortedActions()[0].id, sorted[1].id);

        // A title in only one language is accepted, but a blank prompt refuses the action.
        m_vm->addCustomAIAction(QStringLiteral("Title"), QStringLiteral("Başlık"), QString(), QStringLiteral("  \n "));
        QCOMPARE(m_vm->toastMessage(), QStringLiteral("Title and prompt template are required."));
        // An empty English title takes the trimmed Turkish one; the symbol is sparkles, the prompt
        // is trimmed, and the order is 13, after the thirteen actions numbered 0 to 12.
        m_vm->addCustomAIAction(QString(), QStringLiteral(" Şiir yap "), QString(), QStringLiteral(" Make a poem "));
        const ZubActionDefinition added = m_vm->config().actions.last();
        QCOMPARE(added.kind, ZubActionKind::customAI);
        QCOMPARE(added.titleEN, QStringLiteral("Şiir yap"));
        QCOMPARE(added.titleTR, QStringLiteral("Şiir yap"));
        QCOMPARE(added.symbolName, QStringLiteral("sparkles"));
        QCOMPARE(added.customPrompt, std::optional<QString>(QStringLiteral("Make a poem")));
        QCOMPARE(added.order, 13);
        QUOR_TRY_COMPARE(m_vm->toastMessage(), QStringLiteral("Custom AI action added."));

        // A built-in action is never deleted, but the order is still made dense.
        m_vm->moveAction(added.id, -1);
        m_vm->deleteCustomAction(sorted[3].id);
        QCOMPARE(m_vm->config().actions.size(), 14);
        m_vm->deleteCustomAction(added.id);
        QCOMPARE(m_vm->config().actions.size(), 13);
        for (qsizetype i = 0; i < 13; ++i) {
            QCOMPARE(m_vm->config().sortedActions()[i].order, i);
        }
        // One action off leaves eleven enabled in the file; resetting restores twelve.
        m_vm->toggleActionEnabled(sorted[2].id, false);
        m_vm->flushConfig();
        QCOMPARE(store().loadConfig().enabledActions().size(), 11);
        m_vm->resetDefaultActions();
        QCOMPARE(m_vm->config().enabledActions().size(), 12);
        QUOR_TRY_COMPARE(m_vm->toastMessage(), QStringLiteral("Restored default actions."));
    }

    void historyEditing()
    {
        const ZubHistoryRecord a = record(QStringLiteral("a"));
        const ZubHistoryRecord b = record(QStringLiteral("b"));
        // The file holds a first and b second.
        store().saveHistory({a, b});
        make();
        m_vm->toggleHistoryPin(b.id);
        m_vm->flushHistory();
        // b is second in the file, now pinned.
        QVERIFY(store().loadHistory()[1].isPinned);
        m_vm->deleteHistoryRecord(a.id);
        m_vm->flushHistory();
        QCOMPARE(store().loadHistory().size(), 1);
        // Unpinned again, b goes with the clear, leaving the history and the file empty.
        m_vm->toggleHistoryPin(b.id);
        m_vm->clearUnpinnedHistory();
        QVERIFY(m_vm->history().isEmpty());
        m_vm->flushHistory();
        QVERIFY(store().loadHistory().isEmpty());
        QUOR_TRY_COMPARE(m_vm->toastMessage(), QStringLiteral("Cleared unpinned history."));
    }

    void reopenOpensTheStudioThroughTheLatestOpener()
    {
        make();
        int first = 0;
        int second = 0;
        // The second opener replaces the first.
        m_vm->bindStudioWindowOpener([&first] { ++first; });
        m_vm->bindStudioWindowOpener([&second] { ++second; });
        // The reopen notification goes through the default center.
        QuorNotificationCenter::defaultCenter().post(quorReopenStudioWindow);
        QUOR_TRY_COMPARE(second, 1);
        quorSpin(std::chrono::milliseconds(30));
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        // Once the view model is gone, the notification opens nothing.
        m_vm.reset();
        QuorNotificationCenter::defaultCenter().post(quorReopenStudioWindow);
        quorSpin(std::chrono::milliseconds(30));
        QCOMPARE(second, 1);
    }
};

// The macro supplies main for this test class; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QUOR_TEST_MAIN(TestZubStudioViewModel)
#include "tst_zubstudioviewmodel.moc"
