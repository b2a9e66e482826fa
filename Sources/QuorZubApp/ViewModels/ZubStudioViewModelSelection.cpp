/*
 * Connects the floating bar's buttons to the view model, and carries selected, clipboard,
 * Playground or screen-recognized text through the bar into actions that the environment runs. The
 * coroutines hold a QPointer to the view model and a shared_ptr to the environment. They check the
 * pointer after every await, so a destroyed view model ends the run quietly. Each new presentation
 * or execution first cancels m_activeFloatingExecutionTask and calls off any pending replace, so
 * only the newest run's result reaches the bar. A finished run is logged, entered in history,
 * shown on the bar and then given its per-kind side effects. History edits made while
 * m_historyLoader is still reading are queued and replayed onto the loaded records before a single
 * save.
 */
#include "QuorZubApp/ViewModels/ZubStudioViewModel.h"

#include "QuorKit/Cloud/QuorAIModelCatalogStore.h"
#include "QuorKit/Cloud/QuorBrowserHandOff.h"
#include "QuorKit/Cloud/QuorCreditsAccountStore.h"
#include "QuorKit/Localization/QuorLocalization.h"
#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorKit/Utilities/QuorAtomicFile.h"
#include "QuorKit/Utilities/QuorBidiIsolation.h"
#include "QuorKit/Utilities/QuorGraphemes.h"
#include "QuorKit/Utilities/QuorNotificationCenter.h"
#include "QuorPlatform/Core/QuorError.h"
#include "QuorZubApp/Views/ZubFloatingBarController.h"
#include "QuorZubApp/Views/ZubFloatingBarState.h"
#include "QuorZubCore/Engine/ZubOfflineTextEngine.h"

#include <QImage>

#include <algorithm>

namespace {
// Log categories passed with each logger call below: the selection road, actions and OCR each log
// under their own.
const QString kWatcher = QStringLiteral("watcher");
const QString kAction = QStringLiteral("action");
const QString kOCR = QStringLiteral("ocr");

QString trimmed(const QString& text)
{
    return text.trimmed();
}

// Counts with QuorGraphemes::count and returns the number as text, ready for the %-arguments of
// the log lines.
QString characterCount(const QString& text)
{
    return QString::number(QuorGraphemes::count(text));
}

// The languages handed to every screen capture; the list is built afresh on each call.
QStringList screenOCRLanguages()
{
    return {QStringLiteral("tr-TR"), QStringLiteral("en-US"), QStringLiteral("de-DE"), QStringLiteral("fr-FR"),
            QStringLiteral("es-ES")};
}
} // namespace

// --- Selection road and results ---------------------------------------------------------------

void ZubStudioViewModel::setupFloatingBarCallbacks()
{
    // Each callback captures a QPointer rather than this. A bar that outlives the view model then
    // finds it null and does nothing.
    const QPointer<ZubStudioViewModel> self(this);
    ZubFloatingBarController* bar = m_floatingBarController;
    // No input text is passed, so the action runs on the text that the bar's state currently
    // holds.
    bar->onSelectAction = [self](const ZubActionDefinition& action) {
        if (self) {
            self->executeFloatingAction(action, std::nullopt);
        }
    };
    bar->onCopyResult = [self](const ZubExecutionResult& result) {
        if (self) {
            self->copyExecutionResult(result);
        }
    };
    bar->onReplaceSelection = [self](const QString& replacement) {
        if (self) {
            self->replaceSelectionInSourceApp(replacement);
        }
    };
    bar->onSpeakResult = [self](const ZubExecutionResult& result) {
        if (self) {
            self->toggleSpeak(result);
        }
    };
    bar->onSaveQRImage = [self](const QByteArray& png) {
        if (self) {
            self->saveQRCodePNG(png);
        }
    };
    bar->onCycleTargetLanguage = [self] {
        if (self) {
            self->cycleTargetLanguage();
        }
    };
    // Dismissal stops all three kinds of work tied to the bar: the running action, a replacement
    // still waiting, and any speech.
    bar->onDismiss = [self] {
        if (self) {
            self->m_activeFloatingExecutionTask.cancel();
            self->callOffPendingReplace();
            self->stopSpeechForDismiss();
        }
    };
}

// std::exchange clears m_pendingReplace before the cancel. A second call, or one made from inside
// the cancellation, finds nothing and does nothing. Calls without an argument use the
// declaration's default for quietly.
void ZubStudioViewModel::callOffPendingReplace(bool quietly)
{
    if (const std::shared_ptr<PendingReplace> pending = std::exchange(m_pendingReplace, nullptr)) {
        pending->calledOffQuietly = quietly;
        pending->callOff.cancel();
    }
}

// The engine is stopped only when it reports speaking, but the flag is reset either way. This
// keeps the bar's speaking state from staying on after a dismissal.
void ZubStudioViewModel::stopSpeechForDismiss()
{
    if (m_environment->isSpeaking()) {
        m_environment->stopSpeaking();
    }
    setSpeaking(false);
}

// Keeps the view model's flag and the bar state's flag in step. The bar state is written only when
// it differs.
void ZubStudioViewModel::setSpeaking(bool speaking)
{
    assign(m_isSpeaking, speaking);
    ZubFloatingBarState* state = m_floatingBarController->state();
    if (state->isSpeaking() != speaking) {
        state->setIsSpeaking(speaking);
    }
}

// With no enabled action it returns before cancelling anything, so the previous bar and its
// running work are left as they are.
void ZubStudioViewModel::presentFloatingBar(const QString& text, QPoint near, bool canReplaceInPlace,
                                            SelectionMargins margins)
{
    const QList<ZubActionDefinition> actions = m_config.enabledActions();
    if (actions.isEmpty()) {
        return;
    }
    // An action still running for the previous text must not land on the bar of this one, nor a
    // replacement of the previous result in the previous place.
    m_activeFloatingExecutionTask.cancel();
    callOffPendingReplace();
    // Kept for a replacement that may follow. Callers that cannot replace pass the default
    // margins.
    m_replaceMargins = std::move(margins);
    // The bar receives everything at once: the language detected offline from the text, the UI
    // language, the configured target language and whether Replace is allowed.
    m_floatingBarController->show(text, ZubOfflineTextEngine::detectLanguage(text), actions, m_language,
                                  m_config.targetLanguage, near, canReplaceInPlace, m_config.hideDelaySeconds);
}

void ZubStudioViewModel::triggerManualZub()
{
    // Read synchronously, before any await, as is the cursor position passed next.
    m_lastCapturedSourceApp = m_environment->frontmostApplication();
    runManualTrigger(QPointer<ZubStudioViewModel>(this), m_environment->cursorPosition());
}

// Tries the selection first, and the clipboard only when the selection is missing or only
// whitespace. A selection opens a bar that may replace in place; clipboard text opens one that
// cannot. Example: a capture of "  hi " shows "hi", while SelectionMargins::of is given the
// untrimmed capture.
QCoro::Task<> ZubStudioViewModel::runManualTrigger(QPointer<ZubStudioViewModel> self, QPoint mouseLocation)
{
    if (!self) {
        co_return;
    }
    // This strong copy keeps the environment alive across the awaits, even if the view model is
    // destroyed meanwhile.
    const std::shared_ptr<ZubStudioEnvironment> environment = self->m_environment;
    std::optional<QString> captured;
    std::optional<QString> clipboard;
    std::optional<QString> failure;
    try {
        captured = co_await environment->captureSelectedText(true);
        // The clipboard is not read if the view model went away during the first await.
        if (self && !(captured && !trimmed(*captured).isEmpty())) {
            clipboard = co_await environment->clipboardText();
        }
    } catch (const QuorError& error) {
        if (self) {
            self->m_logger->warn(QStringLiteral("Manual trigger found no text to show: ") + error.englishDescription(),
                                 kWatcher);
            failure = localizedDescription(error, self->m_language);
        }
    }
    if (!self) {
        co_return;
    }
    // A failure can only arise when no usable selection was captured, so showing it discards no
    // text.
    if (failure) {
        self->showToast(*failure, true);
        co_return;
    }
    if (captured && !trimmed(*captured).isEmpty()) {
        self->presentFloatingBar(trimmed(*captured), mouseLocation, true, SelectionMargins::of(*captured));
        co_return;
    }
    if (clipboard && !trimmed(*clipboard).isEmpty()) {
        self->presentFloatingBar(trimmed(*clipboard), mouseLocation, false);
        co_return;
    }
    // Reached when both reads succeeded but neither gave non-blank text.
    self->showToast(self->text(QStringLiteral("No selected text or clipboard text found."),
                               QStringLiteral("Seçili metin veya panoda metin bulunamadı.")),
                    true);
}

void ZubStudioViewModel::previewPlaygroundInFloatingBar()
{
    const QString text = trimmed(m_playgroundText);
    if (text.isEmpty()) {
        showToast(this->text(QStringLiteral("Type some text in Playground first."),
                             QStringLiteral("Önce Oyun Alanı'na bir metin yazın.")),
                  true);
        return;
    }
    // The bar would have nothing to offer and not show at all.
    if (m_config.enabledActions().isEmpty()) {
        showToast(this->text(QStringLiteral("No action is turned on. Turn one on in the Actions tab first."),
                             QStringLiteral("Açık aksiyon yok. Önce Aksiyonlar sekmesinden birini açın.")),
                  true);
        return;
    }
    // Playground text lives in no other app, so Replace is off.
    presentFloatingBar(text, m_environment->cursorPosition(), false);
}

// inputText overrides the bar's source text; nullopt means the text the bar state currently shows.
void ZubStudioViewModel::executeFloatingAction(const ZubActionDefinition& action,
                                               const std::optional<QString>& inputText)
{
    const QString text = inputText.value_or(m_floatingBarController->state()->sourceText());
    // Cancelling first means an earlier action, even one still awaiting, is dropped by runAction's
    // token check instead of reaching the bar.
    m_activeFloatingExecutionTask.cancel();
    // The result being put in place leaves the bar.
    callOffPendingReplace();
    m_floatingBarController->beginExecution(action);
    m_logger->info(QStringLiteral("Executing floating action '%1' (inputChars=%2)")
                       .arg(ZubActionKinds::rawValue(action.kind), characterCount(text)),
                   kAction);
    const QPointer<ZubStudioViewModel> self(this);
    // Config and language are copied at the start, so settings changed while the action runs do
    // not affect it.
    const ZubConfig config = m_config;
    const QuorLanguage language = m_language;
    m_activeFloatingExecutionTask.start([self, action, text, config, language](QuorCancellationToken token) {
        return runAction(self, action, text, config, language, token, &ZubStudioViewModel::finishFloatingAction);
    });
}

// After the await, the result is dropped if the view model is gone or the token was cancelled.
// Otherwise finish, a member-function pointer such as finishFloatingAction, receives it. Where the
// result is shown is therefore up to the caller.
QCoro::Task<> ZubStudioViewModel::runAction(QPointer<ZubStudioViewModel> self, ZubActionDefinition action, QString text,
                                            ZubConfig config, QuorLanguage language, QuorCancellationToken token,
                                            FinishAction finish)
{
    if (!self) {
        co_return;
    }
    // The environment outlives this run even when the view model goes first.
    const std::shared_ptr<ZubStudioEnvironment> environment = self->m_environment;
    const ZubExecutionResult result = co_await environment->execute(action, text, config, language, token);
    if (!self || token.isCancelled()) {
        co_return;
    }
    (self.data()->*finish)(action, result);
}

// Errors become warnings that carry only the duration. Successes log at info level with the
// output's grapheme count, and origin is lowercased to sit mid-sentence ("Floating" becomes
// "floating").
void ZubStudioViewModel::logActionOutcome(const QString& origin, const ZubActionDefinition& action,
                                          const ZubExecutionResult& result)
{
    const QString kind = ZubActionKinds::rawValue(action.kind);
    if (result.isError) {
        m_logger->warn(QStringLiteral("%1 action '%2' failed in %3 ms").arg(origin, kind).arg(result.durationMs), kAction);
    } else {
        m_logger->info(QStringLiteral("Completed %1 action '%2' in %3 ms (outputChars=%4)")
                           .arg(origin.toLower(), kind)
                           .arg(result.durationMs)
                           .arg(characterCount(result.outputText)),
                       kAction);
    }
}

// Side effects come last, after history and after the bar already shows the result that they may
// hide.
void ZubStudioViewModel::finishFloatingAction(const ZubActionDefinition& action, const ZubExecutionResult& result)
{
    logActionOutcome(QStringLiteral("Floating"), action, result);
    recordHistory(result);
    m_floatingBarController->presentResult(result);
    handleActionSideEffects(action, result);
}

// Does nothing unless a load is in progress. The loaded records replace memory, and the edits
// queued by editHistory during the load are replayed on them in order. Any queued edit means
// memory now differs from the file, so it is saved (saveHistory emits changed). Otherwise only
// changed is emitted.
void ZubStudioViewModel::adoptLoadedHistory()
{
    if (!m_historyLoader) {
        return;
    }
    m_history = m_historyLoader->records();
    m_historyLoader.reset();
    // std::exchange empties the queue before the replay, so each queued edit is applied once.
    const auto edits = std::exchange(m_historyEditsWhileLoading, {});
    for (const auto& edit : edits) {
        edit(m_history);
    }
    if (!edits.isEmpty()) {
        saveHistory();
        return;
    }
    emit changed();
}

// Each edit is applied to memory at once, and during a load it is also queued to be applied again.
// Example: a record added while loading appears now, is lost when adoptLoadedHistory overwrites
// m_history, and returns when its edit is replayed. A confirmation replaces any earlier unsaved
// one and waits for the next save.
void ZubStudioViewModel::editHistory(std::function<void(QList<ZubHistoryRecord>&)> edit,
                                     std::optional<QString> confirmation)
{
    edit(m_history);
    if (confirmation) {
        m_unsavedHistoryConfirmation = std::move(confirmation);
    }
    if (m_historyLoader) {
        // Saving now would write this run's records over the file still being read.
        m_historyEditsWhileLoading.append(std::move(edit));
        emit changed();
        return;
    }
    saveHistory();
}

void ZubStudioViewModel::recordHistory(const ZubExecutionResult& result)
{
    // The record is built once from the result, so a replay after loading inserts that same
    // record, not a new one.
    editHistory([record = ZubHistoryRecord::fromResult(result), store = m_store](QList<ZubHistoryRecord>& history) {
        history.insert(0, record);
        // Memory holds what the file holds: pinned records always, then the newest unpinned ones.
        history = store.capHistory(history);
    });
}

// The number returned for this write is handed with the pending confirmation to m_historyReport.
// The confirmation is then cleared, so it belongs to this save only.
void ZubStudioViewModel::saveHistory()
{
    const quint64 number = m_historyWriter.save(m_history);
    if (m_unsavedHistoryConfirmation) {
        m_historyReport.confirmWhenWritten(number, std::move(*m_unsavedHistoryConfirmation));
        m_unsavedHistoryConfirmation.reset();
    }
    emit changed();
}

// Only successful results have side effects, and the action kind chooses them; other kinds only
// show on the bar.
void ZubStudioViewModel::handleActionSideEffects(const ZubActionDefinition& action, const ZubExecutionResult& result)
{
    if (result.isError) {
        return;
    }
    switch (action.kind) {
    case ZubActionKind::speak:
        speak(result.outputText, result.detectedLanguageCode);
        break;
    case ZubActionKind::openWebSearch: {
        // StrictMode plus the scheme check opens only output that parses as an absolute URL.
        // Example: "weather" is a valid relative URL with an empty scheme, so it is not opened.
        const QUrl url(result.outputText, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            openInBrowser(url);
        }
        break;
    }
    case ZubActionKind::plainCopy:
        m_environment->setClipboardText(result.outputText);
        showToast(text(QStringLiteral("Copied plain text to clipboard."), QStringLiteral("Düz metin panoya kopyalandı.")),
                  false);
        break;
    default:
        break;
    }
}

void ZubStudioViewModel::openInBrowser(const QUrl& url)
{
    const QPointer<ZubStudioViewModel> self(this);
    // Snapshot taken before the asynchronous open, for the comparison in the callback.
    const quint64 presentation = m_floatingBarController->presentationToken();
    m_environment->openURL(url, [self, url, presentation](bool opened) {
        if (!self) {
            return;
        }
        if (!opened) {
            // The bar keeps the address with its Copy button; the message reaches a user whose
            // studio is closed too.
            self->showToast(QuorBrowserHandOff::failureMessage(self->m_language) + QLatin1Char(' ')
                                + url.toString(QUrl::FullyEncoded),
                            true);
            return;
        }
        // The browser takes over, unless the bar was shown again for something else meanwhile.
        if (self->m_floatingBarController->presentationToken() == presentation) {
            self->m_floatingBarController->hide(true);
        }
    });
}

void ZubStudioViewModel::copyExecutionResult(const ZubExecutionResult& result)
{
    // A replacement still reading the clipboard would put the old content back over this copy.
    callOffPendingReplace(true);
    // A QR result is copied as an image. If its PNG data does not decode, it falls through to
    // copying text.
    if (result.qrPNGData) {
        const QImage image = QImage::fromData(*result.qrPNGData, "PNG");
        if (!image.isNull()) {
            m_environment->setClipboardImage(image);
            showToast(text(QStringLiteral("QR Code image copied to clipboard."),
                           QStringLiteral("QR Kod görseli panoya kopyalandı.")),
                      false);
            return;
        }
    }
    // What Replace would paste, where only part of the output stands in for the text (an offline
    // notice follows it); the card keeps showing the whole.
    m_environment->setClipboardText(result.replacementText().value_or(result.outputText));
    showToast(text(QStringLiteral("Copied to clipboard."), QStringLiteral("Panoya kopyalandı.")), false);
}

void ZubStudioViewModel::toggleSpeak(const ZubExecutionResult& result)
{
    // m_isSpeaking decides the toggle; the engine is stopped only if it still reports speaking.
    if (m_isSpeaking) {
        if (m_environment->isSpeaking()) {
            m_environment->stopSpeaking();
        }
        setSpeaking(false);
        return;
    }
    // The target language is preferred over the detected one when the result carries it.
    speak(result.outputText, result.targetLanguageCode ? result.targetLanguageCode : result.detectedLanguageCode);
}

// Empty or whitespace-only text is ignored without touching speech already under way. Otherwise
// current speech stops, a missing language is detected offline from the spoken text, and the flag
// is set before speaking starts.
void ZubStudioViewModel::speak(const QString& text, const std::optional<QString>& languageCode)
{
    const QString spoken = trimmed(text);
    if (spoken.isEmpty()) {
        return;
    }
    if (m_environment->isSpeaking()) {
        m_environment->stopSpeaking();
    }
    const std::optional<QString> code = languageCode ? languageCode : ZubOfflineTextEngine::detectLanguage(spoken);
    setSpeaking(true);
    m_environment->speak(spoken, resolveSpeechLocale(code, m_language));
}

// Maps a bare language code, case-insensitively, to a full locale. Any other code, or none, falls
// back to "en-US" or "tr-TR" chosen through quorText by the UI language. Example: "DE" becomes
// "de" and then "de-DE", while "en-GB" matches no key and takes the fallback.
QString ZubStudioViewModel::resolveSpeechLocale(const std::optional<QString>& code, QuorLanguage language)
{
    static const QList<std::pair<QString, QString>> locales{
        {QStringLiteral("tr"), QStringLiteral("tr-TR")}, {QStringLiteral("en"), QStringLiteral("en-US")},
        {QStringLiteral("de"), QStringLiteral("de-DE")}, {QStringLiteral("fr"), QStringLiteral("fr-FR")},
        {QStringLiteral("es"), QStringLiteral("es-ES")}, {QStringLiteral("ja"), QStringLiteral("ja-JP")},
    };
    if (code) {
        const QString lowered = code->toLower();
        for (const auto& [key, locale] : locales) {
            if (lowered == key) {
                return locale;
            }
        }
    }
    return quorText(QStringLiteral("en-US"), QStringLiteral("tr-TR"), {}, language);
}

// A dismissed save dialog (no path) ends silently. On a failed write, the toast names the chosen
// path wrapped by QuorBidiIsolation, so a right-to-left file name does not reorder the sentence
// around it.
void ZubStudioViewModel::saveQRCodePNG(const QByteArray& pngData)
{
    const std::optional<QString> path = m_environment->choosePNGSavePath(QStringLiteral("quorzub-qr.png"));
    if (!path) {
        return;
    }
    const QuorAtomicFile::WriteResult written = QuorAtomicFile::write(*path, pngData);
    if (written) {
        showToast(text(QStringLiteral("Saved QR Code PNG."), QStringLiteral("QR Kod PNG olarak kaydedildi.")), false);
        return;
    }
    // The writer's own words name its temporary file and are English only: they go to the log.
    m_logger->error(QStringLiteral("Saving the QR Code PNG failed: ") + written.error, kAction);
    showToast(text(QStringLiteral("The QR Code PNG could not be saved as “%1”. Check that the folder exists and "
                                  "can be written to."),
                   QStringLiteral("QR Kod PNG “%1” olarak kaydedilemedi. Klasörün var olduğunu ve yazılabilir "
                                  "olduğunu kontrol edin."))
                  .arg(QuorBidiIsolation::isolated(*path)),
              true);
}

void ZubStudioViewModel::triggerScreenOCRTranslate()
{
    // Guards against a second capture while one is running. runScreenOCR clears the flag when it
    // finishes, provided the view model still exists.
    if (m_isOCRCapturing) {
        return;
    }
    assign(m_isOCRCapturing, true);
    m_floatingBarController->hide(false);
    m_logger->info(QStringLiteral("Started interactive screen OCR capture"), kOCR);
    runScreenOCR(QPointer<ZubStudioViewModel>(this));
}

// Three outcomes follow. Recognized text is routed to translation, a QuorCancelledError is only
// logged at debug level, and any other std::exception is logged and shown as a toast in the UI
// language. The cancellation handler is listed first because catch clauses are tried in order.
QCoro::Task<> ZubStudioViewModel::runScreenOCR(QPointer<ZubStudioViewModel> self)
{
    if (!self) {
        co_return;
    }
    const std::shared_ptr<ZubStudioEnvironment> environment = self->m_environment;
    std::optional<QString> recognized;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        recognized = co_await environment->captureScreenText(screenOCRLanguages());
    } catch (const QuorCancelledError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        // If the view model is gone, failure is an empty string and the function ends at the next
        // check.
        failure = self ? localizedDescription(error, self->m_language) : QString();
    }
    if (!self) {
        co_return;
    }
    if (recognized) {
        self->routeRecognizedText(*recognized);
    } else if (cancelled) {
        self->m_logger->debug(QStringLiteral("Screen OCR capture cancelled by user"), kOCR);
    } else {
        self->m_logger->error(QStringLiteral("Screen OCR failed: ") + failure.value_or(QString()), kOCR);
        self->showToast(failure.value_or(QString()), true);
    }
    // Reached on every path except a destroyed view model, so a later trigger is accepted again.
    self->assign(self->m_isOCRCapturing, false);
}

// The recognized text goes into Playground and onto the bar, then is translated with the first
// translate action in m_config.sortedActions(). Without one, a translate definition with a fresh
// id is made for this run only.
void ZubStudioViewModel::routeRecognizedText(const QString& recognized)
{
    m_logger->info(QStringLiteral("Screen OCR recognized %1 char(s); routing to translate").arg(characterCount(recognized)),
                   kOCR);
    setPlaygroundText(recognized);
    presentFloatingBar(recognized, m_environment->cursorPosition(), false);
    const QList<ZubActionDefinition> sorted = m_config.sortedActions();
    const auto translate = std::find_if(sorted.begin(), sorted.end(), [](const ZubActionDefinition& action) {
        return action.kind == ZubActionKind::translate;
    });
    const ZubActionDefinition action =
        translate != sorted.end()
            ? *translate
            : ZubActionDefinition::make(QUuid::createUuid(), ZubActionKind::translate, std::nullopt, std::nullopt,
                                        std::nullopt, true, std::nullopt, 0);
    // The recognized text itself: with no enabled action the bar was not shown and still holds
    // whatever it showed before.
    executeFloatingAction(action, recognized);
}
