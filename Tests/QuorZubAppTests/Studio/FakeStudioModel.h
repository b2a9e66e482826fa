/*
 * Stands in for the studio view model in view tests. Getters read private fields, and most setters
 * go through set(), which writes and emits changed() only when the value really differs, so views
 * rebuild just as they would on a real change. Most commands append their name, and any argument,
 * to calls and keep their inputs in public lists for tests to inspect. Public answer fields such
 * as accessibilityAnswer, launchAtLoginAccepted and keyringRefusal decide how the next command
 * turns out. Config commands change m_config, call persistConfig() to copy it into persisted, then
 * emit changed() directly or through showToast().
 */
#pragma once

#include "QuorZubApp/ViewModels/ZubStudioModel.h"

#include "QuorKit/Cloud/QuorAIModelCatalogStore.h"
#include "QuorKit/Cloud/QuorAIModelRegistry.h"
#include "QuorKit/Cloud/QuorCreditsAccountStore.h"
#include "QuorKit/Utilities/QuorAppLogger.h"
#include "Support/QuorTestSupport.h"

#include <QDir>
#include <QStringList>

#include <functional>

// A studio model that keeps its state in memory and records every call the views make, so tests
// see exactly what a control did. Each setter announces a change as the real view model does.
class FakeStudioModel : public ZubStudioModel {
public:
    // Starts from the default configuration and puts the log folder and the catalog cache under
    // the test sandbox, so a run writes nothing outside it; the logger reports a fixed app
    // version.
    FakeStudioModel()
    {
        m_config = ZubConfig::defaultConfig();
        const QString folder = quorTestSandboxPath() + QStringLiteral("/studio-logs");
        m_logger = std::make_shared<QuorAppLogger>(QStringLiteral("QuorZub"), folder, QuorAppLogger::defaultMaxFileBytes,
                                                   5, [] { return QuorAppVersion{"1.0.0", "100"}; });
        // A catalog of its own that never leaves this computer: the published catalog and the
        // local servers are asked at an address where nothing listens.
        const QString nowhere = QStringLiteral("http://127.0.0.1:1");
        // The catalog store is given a raw pointer to this registry; m_registry is declared before
        // m_catalog, so the catalog is destroyed first and the registry outlives it.
        m_registry = std::make_unique<QuorAIModelRegistry>(quorTestSandboxPath() + QStringLiteral("/studio-catalog"),
                                                           nowhere + QStringLiteral("/models.json"));
        m_catalog = std::make_unique<QuorAIModelCatalogStore>(m_registry.get(), nowhere, nowhere);
    }

    // A shown AI card refreshes the catalog; that refresh ends before the catalog goes, so on a busy
    // machine it is not left suspended when the test process exits (a leak to the sanitizer).
    ~FakeStudioModel() override
    {
        // The destructor body runs before any member is destroyed, so m_catalog is still valid
        // while it is polled here.
        quorWaitFor([this] { return !m_catalog->isSyncing(); }, std::chrono::seconds(20));
    }

    // Every call by name, with its argument when it has one: "persistConfig", "addExcludedBundleID: x".
    QStringList calls;
    // The configuration as last persisted (what config.json would hold).
    std::optional<ZubConfig> persisted;
    // Each action passed to runPlaygroundAction, in call order.
    QList<ZubActionDefinition> ranActions;
    // Each result passed to copyExecutionResult, in call order.
    QList<ZubExecutionResult> copiedResults;
    // Each result passed to toggleSpeak, whether it starts or stops speech.
    QList<ZubExecutionResult> spokenResults;
    // Each image passed to saveQRCodePNG, recorded before whileSaving runs.
    QList<QByteArray> savedPNGs;
    // What checkAccessibilityGranted returns and what requestAccessibilityPermission grants.
    bool accessibilityAnswer = true;
    // What checkScreenRecordingGranted returns; it never changes m_screen.
    bool screenRecordingAnswer = false;
    // When false, toggleLaunchAtLogin keeps the old value but still logs the call and emits
    // changed().
    bool launchAtLoginAccepted = true;
    // Staged apps that refreshRunningApps copies into runningApps(); runningApps() stays empty
    // until that call.
    QList<RunningAppCandidate> workspaceApps;
    // Last language given to setFloatingBarLanguage; empty until it is called.
    std::optional<QuorLanguage> floatingBarLanguage;
    // The keyring's answer to the next key operations: none means it does what it is asked.
    std::optional<QString> keyringRefusal;

    ZubStudioTab selectedTab() const override { return m_tab; }
    // Goes through set(), so choosing the tab already shown emits no changed().
    void setSelectedTab(ZubStudioTab tab) override { set(m_tab, tab); }
    QuorLanguage language() const override { return m_language; }
    // Logged on every call, even when the language is unchanged, while changed() fires only on a
    // real change.
    void setLanguage(QuorLanguage language) override
    {
        calls << QStringLiteral("setLanguage: ") + QuorLanguages::rawValue(language);
        set(m_language, language);
    }
    // Only records the language; it touches no studio state and emits no changed().
    void setFloatingBarLanguage(QuorLanguage language) override
    {
        calls << QStringLiteral("setFloatingBarLanguage: ") + QuorLanguages::rawValue(language);
        floatingBarLanguage = language;
    }

    const ZubConfig& config() const override { return m_config; }
    // Replaces the configuration without persisting it, so persisted keeps its last snapshot until
    // a command calls persistConfig().
    void setConfig(const ZubConfig& config) override { set(m_config, config); }
    // Takes a copy, so later edits to m_config do not show in persisted until the next call.
    void persistConfig() override
    {
        calls << QStringLiteral("persistConfig");
        persisted = m_config;
    }
    const QList<ZubHistoryRecord>& history() const override { return m_history; }
    // Setters without override exist only for tests to stage state; they still emit changed() on a
    // real change.
    void setHistory(const QList<ZubHistoryRecord>& history) { set(m_history, history); }

    QString playgroundText() const override { return m_playgroundText; }
    void setPlaygroundText(const QString& text) override { set(m_playgroundText, text); }
    const std::optional<ZubExecutionResult>& playgroundResult() const override { return m_result; }
    void setPlaygroundResult(const std::optional<ZubExecutionResult>& result) override { set(m_result, result); }
    bool isPlaygroundBusy() const override { return m_busy; }
    void setBusy(bool busy) { set(m_busy, busy); }
    bool isSpeaking() const override { return m_speaking; }
    void setSpeaking(bool speaking) { set(m_speaking, speaking); }
    bool isOCRCapturing() const override { return m_capturing; }
    void setCapturing(bool capturing) { set(m_capturing, capturing); }

    std::optional<QString> toastMessage() const override { return m_toast; }
    bool toastIsError() const override { return m_toastIsError; }
    // The fake never dismisses a toast by itself, so hovering has nothing to pause.
    void setToastHovered(bool /*hovered*/) override {}
    // Emits only when a toast was showing, so a second clear is silent.
    void clearToast()
    {
        if (m_toast) {
            m_toast.reset();
            emit changed();
        }
    }
    bool isVersionLogsSheetPresented() const override { return m_sheet; }
    void setVersionLogsSheetPresented(bool presented) override { set(m_sheet, presented); }
    std::optional<ZubStudioScrollPosition> keptScrollPosition() const override { return m_keptScroll; }
    // Stored without emitting changed(), so remembering a scroll offset never makes listeners
    // rebuild.
    void keepScrollPosition(std::optional<ZubStudioScrollPosition> position) override { m_keptScroll = position; }

    bool accessibilityGranted() const override { return m_accessibility; }
    void setAccessibilityGranted(bool granted) override { set(m_accessibility, granted); }
    bool screenRecordingGranted() const override { return m_screen; }
    void setScreenRecordingGranted(bool granted) override { set(m_screen, granted); }
    bool launchAtLogin() const override { return m_launch; }
    bool hasSavedAPIKey() const override { return m_hasSavedAPIKey; }
    void setHasSavedAPIKey(bool saved) { set(m_hasSavedAPIKey, saved); }
    const QList<RunningAppCandidate>& runningApps() const override { return m_runningApps; }
    std::shared_ptr<QuorAppLogger> logger() const override { return m_logger; }
    // Not owned by the fake: each instance returns the same shared() store, so its refresh state
    // is not torn down with the model.
    QuorCreditsAccountStore& creditsStore() const override { return QuorCreditsAccountStore::shared(); }
    QuorAIModelCatalogStore& catalogStore() const override { return *m_catalog; }

    bool checkAccessibilityGranted() const override
    {
        // The check is const in the interface, yet the fake still logs it; the cast drops const so
        // calls can be appended to.
        const_cast<FakeStudioModel*>(this)->calls << QStringLiteral("checkAccessibilityGranted");
        return accessibilityAnswer;
    }
    bool checkScreenRecordingGranted() const override
    {
        const_cast<FakeStudioModel*>(this)->calls << QStringLiteral("checkScreenRecordingGranted");
        return screenRecordingAnswer;
    }

    void setAutoShowOnSelection(bool enabled) override
    {
        // Unlike setConfig, this persists and shows a toast even when the flag already had this
        // value; the toast's changed() is the only signal sent.
        calls << QStringLiteral("setAutoShowOnSelection: ") + (enabled ? "true" : "false");
        m_config.autoShowOnSelection = enabled;
        persistConfig();
        showToast(enabled ? QStringLiteral("Auto-Zub on text selection enabled.") : QStringLiteral("Auto-Zub paused."), false);
    }
    void triggerScreenOCRTranslate() override { calls << QStringLiteral("triggerScreenOCRTranslate"); }
    void showToast(const QString& message, bool isError) override
    {
        m_toastIsError = isError;
        m_toast = message;
        emit changed();
    }
    void previewPlaygroundInFloatingBar() override { calls << QStringLiteral("previewPlaygroundInFloatingBar"); }
    // The fake never finishes the run, so busy stays true until a test calls setBusy(false).
    void runPlaygroundAction(const ZubActionDefinition& action) override
    {
        calls << QStringLiteral("runPlaygroundAction");
        ranActions << action;
        set(m_busy, true);
    }
    void copyExecutionResult(const ZubExecutionResult& result) override
    {
        calls << QStringLiteral("copyExecutionResult");
        copiedResults << result;
    }
    // Flips speaking on each call, whatever result is passed.
    void toggleSpeak(const ZubExecutionResult& result) override
    {
        calls << QStringLiteral("toggleSpeak");
        spokenResults << result;
        set(m_speaking, !m_speaking);
    }
    // Runs while the save "dialog" is open, as a modal dialog's own event loop would.
    std::function<void()> whileSaving;
    // The image is recorded before the hook runs, so whileSaving can already find it in savedPNGs.
    void saveQRCodePNG(const QByteArray& png) override
    {
        calls << QStringLiteral("saveQRCodePNG");
        savedPNGs << png;
        if (whileSaving) {
            whileSaving();
        }
    }
    // Emits changed() even when launchAtLoginAccepted refuses and nothing changed, so listeners
    // can read launchAtLogin() again.
    void toggleLaunchAtLogin(bool enabled) override
    {
        calls << QStringLiteral("toggleLaunchAtLogin: ") + (enabled ? "true" : "false");
        m_launch = launchAtLoginAccepted ? enabled : m_launch;
        emit changed();
    }
    // Setting accessibilityAnswer to false models a refused prompt: the grant stays false.
    void requestAccessibilityPermission() override
    {
        calls << QStringLiteral("requestAccessibilityPermission");
        set(m_accessibility, accessibilityAnswer);
    }
    // Persists before emitting, so a listener to changed() already finds the new AI settings in
    // persisted.
    void updateAIConfig(const QuorAIConfig& config) override
    {
        calls << QStringLiteral("updateAIConfig");
        m_config.aiConfig = config;
        persistConfig();
        emit changed();
    }
    QCoro::Task<QuorAPIKeyOutcome> saveAPIKeyToKeychain(std::optional<QString> key) override
    {
        // A missing key is logged as an empty argument, giving "saveAPIKeyToKeychain: ".
        calls << QStringLiteral("saveAPIKeyToKeychain: ") + key.value_or(QString());
        // With a refusal set, it shows the refusal as an error toast and reports failure, leaving
        // m_hasSavedAPIKey as it was.
        if (keyringRefusal) {
            showToast(*keyringRefusal, true);
            co_return QuorAPIKeyOutcome::failed(*keyringRefusal);
        }
        set(m_hasSavedAPIKey, true);
        co_return QuorAPIKeyOutcome::done();
    }
    // Unlike the save path, a refusal here shows no toast; the saved-key flag changes only on
    // success.
    QCoro::Task<QuorAPIKeyOutcome> deleteAPIKeyFromKeychain() override
    {
        calls << QStringLiteral("deleteAPIKeyFromKeychain");
        if (keyringRefusal) {
            co_return QuorAPIKeyOutcome::failed(*keyringRefusal);
        }
        set(m_hasSavedAPIKey, false);
        co_return QuorAPIKeyOutcome::done();
    }
    void addExcludedBundleID(const QString& bundleID) override
    {
        // The raw argument is logged before trimming; a blank entry or a case-insensitive
        // duplicate then returns without persisting or emitting. With "org.Example" stored, "
        // org.example " is logged but dropped.
        calls << QStringLiteral("addExcludedBundleID: ") + bundleID;
        const QString trimmed = bundleID.trimmed();
        if (trimmed.isEmpty() || m_config.excludedBundleIDs.contains(trimmed, Qt::CaseInsensitive)) {
            return;
        }
        m_config.excludedBundleIDs.append(trimmed);
        persistConfig();
        emit changed();
    }
    void removeExcludedBundleID(const QString& bundleID) override
    {
        // Matches the untrimmed argument case-insensitively, and persists and emits even when
        // nothing was removed.
        calls << QStringLiteral("removeExcludedBundleID: ") + bundleID;
        m_config.excludedBundleIDs.removeIf(
            [&bundleID](const QString& entry) { return entry.compare(bundleID, Qt::CaseInsensitive) == 0; });
        persistConfig();
        emit changed();
    }
    void refreshRunningApps() override
    {
        // Tests fill workspaceApps first; changed() fires only if the copied list differs from the
        // current one.
        calls << QStringLiteral("refreshRunningApps");
        set(m_runningApps, workspaceApps);
    }

    // The action list and the history behave as the view model's do, so a view sees the outcome.
    void toggleActionEnabled(const QUuid& id, bool enabled) override
    {
        // Updates the first action with this id; an unknown id is logged but changes, persists and
        // emits nothing.
        calls << QStringLiteral("toggleActionEnabled: ") + idText(id) + (enabled ? " true" : " false");
        for (ZubActionDefinition& action : m_config.actions) {
            if (action.id == id) {
                action.isEnabled = enabled;
                persistConfig();
                emit changed();
                return;
            }
        }
    }
    void moveAction(const QUuid& id, int offset) override
    {
        // Works on the list in display order, swaps with the entry offset places away and
        // renumbers order from 0. With three actions and the id at index 2, offset -1 swaps
        // indexes 1 and 2, while offset 1 would reach 3 and the call returns silently.
        calls << QStringLiteral("moveAction: ") + idText(id) + QLatin1Char(' ') + QString::number(offset);
        QList<ZubActionDefinition> sorted = m_config.sortedActions();
        qsizetype index = -1;
        // The loop does not stop at a match, so if ids repeat the last one is moved.
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            if (sorted[i].id == id) {
                index = i;
            }
        }
        if (index < 0 || index + offset < 0 || index + offset >= sorted.size()) {
            return;
        }
        sorted.swapItemsAt(index, index + offset);
        // Renumbering to 0..n-1 also smooths out gaps or ties in the stored order values.
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            sorted[i].order = i;
        }
        // The stored list itself ends up sorted, not just its order fields.
        m_config.actions = sorted;
        persistConfig();
        emit changed();
    }
    void addCustomAIAction(const QString& titleEN, const QString& titleTR, const QString& symbolName,
                           const QString& prompt) override
    {
        // All four raw arguments are logged joined by '|', before any trimming.
        calls << QStringLiteral("addCustomAIAction: ") + QStringList{titleEN, titleTR, symbolName, prompt}.join('|');
        const QString english = titleEN.trimmed();
        const QString turkish = titleTR.trimmed();
        const QString instruction = prompt.trimmed();
        // A prompt and at least one title are required after trimming; a missing title falls back
        // to the other one.
        if (instruction.isEmpty() || (english.isEmpty() && turkish.isEmpty())) {
            showToast(QStringLiteral("Title and prompt template are required."), true);
            return;
        }
        // Starting at -1 puts the new action after the highest order: orders 0..4 give 5, and an
        // empty list gives 0.
        qint64 order = -1;
        for (const ZubActionDefinition& action : m_config.actions) {
            order = std::max(order, action.order);
        }
        // Only an empty symbol name falls back to "sparkles"; it is not trimmed, so spaces alone
        // are kept.
        m_config.actions.append(ZubActionDefinition::make(
            QUuid::createUuid(), ZubActionKind::customAI, english.isEmpty() ? turkish : english,
            turkish.isEmpty() ? english : turkish, symbolName.isEmpty() ? QStringLiteral("sparkles") : symbolName,
            true, instruction, order + 1));
        persistConfig();
        showToast(QStringLiteral("Custom AI action added."), false);
    }
    void deleteCustomAction(const QUuid& id) override
    {
        // Only custom AI actions are removed; a built-in action with this id stays, yet the list
        // is still renumbered, persisted and emitted.
        calls << QStringLiteral("deleteCustomAction: ") + idText(id);
        m_config.actions.removeIf([&id](const ZubActionDefinition& action) {
            return action.id == id && action.kind == ZubActionKind::customAI;
        });
        QList<ZubActionDefinition> sorted = m_config.sortedActions();
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            sorted[i].order = i;
        }
        m_config.actions = sorted;
        persistConfig();
        emit changed();
    }
    void resetDefaultActions() override
    {
        // Replaces every action, custom ones included, with the defaults.
        calls << QStringLiteral("resetDefaultActions");
        m_config.actions = ZubActionDefinition::defaultActions();
        persistConfig();
        showToast(QStringLiteral("Restored default actions."), false);
    }
    void toggleHistoryPin(const QUuid& id) override
    {
        // History changes are never persisted; only the configuration has a persisted copy.
        calls << QStringLiteral("toggleHistoryPin: ") + idText(id);
        for (ZubHistoryRecord& record : m_history) {
            if (record.id == id) {
                record.isPinned = !record.isPinned;
                emit changed();
                return;
            }
        }
    }
    void deleteHistoryRecord(const QUuid& id) override
    {
        calls << QStringLiteral("deleteHistoryRecord: ") + idText(id);
        // Emits even when no record had this id.
        m_history.removeIf([&id](const ZubHistoryRecord& record) { return record.id == id; });
        emit changed();
    }
    void clearUnpinnedHistory() override
    {
        calls << QStringLiteral("clearUnpinnedHistory");
        // The only signal is the toast's changed(), sent after the records are gone.
        m_history.removeIf([](const ZubHistoryRecord& record) { return !record.isPinned; });
        showToast(QStringLiteral("Cleared unpinned history."), false);
    }
    // What speak() was asked to say, and in which language.
    QList<std::pair<QString, std::optional<QString>>> spokenTexts;
    // Only records the request, without touching speaking or emitting.
    void speak(const QString& text, const std::optional<QString>& languageCode) override
    {
        calls << QStringLiteral("speak");
        spokenTexts.append({text, languageCode});
    }

    // Formats ids without braces so call entries read as "toggleHistoryPin: " followed by the bare
    // id.
    static QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }
    // Counts exact entries only, so a call logged with an argument must be given with that
    // argument too.
    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }

private:
    // Needs only operator== on T; equal values leave the field alone and emit nothing.
    template <typename T>
    void set(T& field, const T& value)
    {
        if (!(field == value)) {
            field = value;
            emit changed();
        }
    }

    // A new fake starts on the playground tab, in English, with no permission granted, launch at
    // login off and no saved key.
    ZubStudioTab m_tab = ZubStudioTab::playground;
    QuorLanguage m_language = QuorLanguage::en;
    ZubConfig m_config;
    QList<ZubHistoryRecord> m_history;
    QString m_playgroundText;
    std::optional<ZubExecutionResult> m_result;
    bool m_busy = false;
    bool m_speaking = false;
    bool m_capturing = false;
    std::optional<QString> m_toast;
    bool m_toastIsError = false;
    bool m_sheet = false;
    std::optional<ZubStudioScrollPosition> m_keptScroll;
    bool m_accessibility = false;
    bool m_screen = false;
    bool m_launch = false;
    bool m_hasSavedAPIKey = false;
    QList<RunningAppCandidate> m_runningApps;
    std::shared_ptr<QuorAppLogger> m_logger;
    std::unique_ptr<QuorAIModelRegistry> m_registry;
    std::unique_ptr<QuorAIModelCatalogStore> m_catalog;
};
