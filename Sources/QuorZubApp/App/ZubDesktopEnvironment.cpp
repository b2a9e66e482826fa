/*
 * Gives the studio its desktop services on X11 by forwarding each call to objects held in a
 * private Services struct, which is created with the environment and destroyed with it. Selection
 * watching, hotkeys, the floating-bar dismiss source, the network manager and the translation and
 * AI service live there. The speech synthesizer is created only on first use. Window data from
 * X11Workspace is converted to studio applications by applicationOf. Clipboard writes, permissions
 * and launch at login go straight to their static helpers.
 */
#include "QuorZubApp/App/ZubDesktopEnvironment.h"

#include "QuorKit/Cloud/QuorAIClient.h"
#include "QuorKit/Cloud/QuorBrowserHandOff.h"
#include "QuorKit/Cloud/QuorCreditsAccountManager.h"
#include "QuorKit/System/QuorGlobalHotkeyManager.h"
#include "QuorKit/System/QuorLaunchAtLogin.h"
#include "QuorKit/System/QuorPermissionCenter.h"
#include "QuorKit/Utilities/QuorBundle.h"
#include "QuorPlatform/Core/QuorError.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Speech/QuorEspeakSpeechSynthesizer.h"
#include "QuorPlatform/Workspace/QuorX11Workspace.h"
#include "QuorZubApp/Views/ZubGlobalMouseDismissSource.h"
#include "QuorZubCore/Services/ScreenOCRService.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"
#include "QuorZubCore/Services/ZubKeychainSecretStore.h"
#include "QuorZubCore/Services/ZubQuorAIChatClient.h"
#include "QuorZubCore/Services/ZubTranslationAndAIService.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QNetworkAccessManager>

namespace {
using quor::platform::WindowApplication;
namespace X11Workspace = quor::platform::X11Workspace;

// Copies the bundle identifier, the localized name and the window handle into the studio's form of
// an application.
ZubStudioEnvironment::Application applicationOf(const WindowApplication& window)
{
    ZubStudioEnvironment::Application application;
    // This process's own windows carry whatever class the toolkit gave them.
    application.bundleID = window.processIdentifier == QCoreApplication::applicationPid()
        ? QuorBundle::main().bundleIdentifier()
        : window.bundleIdentifier();
    application.name = window.localizedName();
    application.handle = window.window;
    return application;
}
} // namespace

// Members are built in declaration order and destroyed in reverse. network therefore exists before
// actions takes its address and outlives it.
struct ZubDesktopEnvironment::Services {
    SelectionWatcherService selection;
    QuorGlobalHotkeyManager hotkeys;
    ZubGlobalMouseDismissSource dismiss;
    QNetworkAccessManager network;
    // The AI client and the service itself share the one network manager.
    ZubTranslationAndAIService actions{
        std::make_shared<ZubQuorAIChatClient>(QuorAIClient(&network, &QuorCreditsAccountManager::shared())),
        std::make_shared<ZubKeychainSecretStore>(), ZubTranslationAndAIService::defaultWebTranslationBaseURL(), &network};
    // Made on the first utterance: opening the audio output is no part of starting up.
    std::unique_ptr<quor::platform::EspeakSpeechSynthesizer> speech;
    // Receives null when speech finishes or is cancelled, or the error when it fails. It may be
    // left empty.
    std::function<void(const QuorError* failure)> speechFinished;

    // The first call creates the synthesizer and wires its signals, and later calls return the
    // same object. The connections use the synthesizer as their context, so they end when it is
    // destroyed.
    quor::platform::EspeakSpeechSynthesizer& synthesizer()
    {
        if (!speech) {
            speech = std::make_unique<quor::platform::EspeakSpeechSynthesizer>();
            const auto report = [this](quint64) {
                // The handler is read at signal time, so one set after the synthesizer was made
                // still applies.
                if (speechFinished) {
                    speechFinished(nullptr);
                }
            };
            QObject::connect(speech.get(), &quor::platform::EspeakSpeechSynthesizer::finished, speech.get(), report);
            QObject::connect(speech.get(), &quor::platform::EspeakSpeechSynthesizer::cancelled, speech.get(), report);
            QObject::connect(speech.get(), &quor::platform::EspeakSpeechSynthesizer::failed, speech.get(),
                             [this](quint64, const quor::platform::SpeechError& error) {
                                 if (speechFinished) {
                                     // The error is passed by address and lives only for the
                                     // duration of this call.
                                     speechFinished(&error);
                                 }
                             });
        }
        return *speech;
    }
};

ZubDesktopEnvironment::ZubDesktopEnvironment() : m_services(std::make_unique<Services>()) {}

// Defined here, where Services is complete, because the unique_ptr must see the full type to
// delete it.
ZubDesktopEnvironment::~ZubDesktopEnvironment() = default;

QCoro::Task<ZubExecutionResult> ZubDesktopEnvironment::execute(ZubActionDefinition action, QString inputText,
                                                               ZubConfig config, QuorLanguage language,
                                                               QuorCancellationToken cancel)
{
    // The service copies what it needs into the call, so the call may outlive this environment.
    return m_services->actions.execute(std::move(action), std::move(inputText), std::move(config), language,
                                       std::move(cancel));
}

// The API-key calls go straight to the translation and AI service.
QCoro::Task<> ZubDesktopEnvironment::saveAPIKey(QString key, QuorAIProvider provider, QString endpointURL)
{
    return m_services->actions.saveAPIKey(std::move(key), provider, std::move(endpointURL));
}

QCoro::Task<std::optional<QString>> ZubDesktopEnvironment::savedAPIKeyHost(QuorAIProvider provider,
                                                                          QString endpointURL)
{
    return m_services->actions.savedAPIKeyHost(provider, std::move(endpointURL));
}

QCoro::Task<std::optional<QString>> ZubDesktopEnvironment::loadAPIKey(QuorAIProvider provider)
{
    return m_services->actions.loadAPIKey(provider);
}

QCoro::Task<> ZubDesktopEnvironment::deleteAPIKey(QuorAIProvider provider)
{
    return m_services->actions.deleteAPIKey(provider);
}

bool ZubDesktopEnvironment::isMonitoringSelection() const
{
    return m_services->selection.isMonitoring();
}

void ZubDesktopEnvironment::startSelectionMonitoring(ExcludedBundleIDsProvider excludedBundleIDs,
                                                     LocationFilter shouldIgnoreLocation, SelectionHandler onSelection,
                                                     SelectionFailureHandler onFailure)
{
    // Converts the watcher's QPointF positions to the QPoint callbacks by rounding with toPoint,
    // so (10.6, 3.2) becomes (11, 3).
    m_services->selection.startMonitoring(
        std::move(excludedBundleIDs),
        [ignore = std::move(shouldIgnoreLocation)](QPointF point) { return ignore(point.toPoint()); },
        [handler = std::move(onSelection)](const QString& text, QPointF point, const SelectionMargins& margins) {
            handler(text, point.toPoint(), margins);
        },
        std::move(onFailure));
}

void ZubDesktopEnvironment::stopSelectionMonitoring()
{
    m_services->selection.stopMonitoring();
}

QCoro::Task<std::optional<QString>> ZubDesktopEnvironment::captureSelectedText(bool allowClipboardFallback)
{
    return m_services->selection.captureSelectedText(allowClipboardFallback);
}

void ZubDesktopEnvironment::replaceAsked()
{
    m_services->selection.noteReplaceAsked();
}

QCoro::Task<SelectionReplaceOutcome> ZubDesktopEnvironment::replaceSelection(
    QString text, QuorCancellationToken callOff, std::function<void()> beforePaste,
    std::function<void(SelectionReplaceOutcome)> corrected)
{
    return m_services->selection.replaceSelection(std::move(text), std::move(callOff), std::move(beforePaste),
                                                  std::move(corrected));
}

// Reads through the platform clipboard as a coroutine, while the writes below use Qt's clipboard
// in Clipboard mode rather than the selection.
QCoro::Task<std::optional<QString>> ZubDesktopEnvironment::clipboardText()
{
    return quor::platform::Clipboard::shared().text();
}

void ZubDesktopEnvironment::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void ZubDesktopEnvironment::setClipboardImage(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

std::optional<quint32> ZubDesktopEnvironment::registerHotkey(quint32 keyCode, quint32 carbonModifiers,
                                                             std::function<void()> action)
{
    return m_services->hotkeys.registerHotkey(QuorHotkeyDescriptor{keyCode, carbonModifiers}, std::move(action));
}

void ZubDesktopEnvironment::unregisterAllHotkeys()
{
    m_services->hotkeys.unregisterAll();
}

std::optional<ZubStudioEnvironment::Application> ZubDesktopEnvironment::frontmostApplication() const
{
    const std::optional<WindowApplication> frontmost = X11Workspace::frontmostApplication();
    // Empty when the workspace reports no frontmost application.
    if (!frontmost) {
        return std::nullopt;
    }
    return applicationOf(*frontmost);
}

QList<ZubStudioEnvironment::Application> ZubDesktopEnvironment::runningApplications() const
{
    QList<Application> applications;
    for (const WindowApplication& window : X11Workspace::runningApplications()) {
        applications.append(applicationOf(window));
    }
    return applications;
}

void ZubDesktopEnvironment::activate(const Application& application)
{
    // Only the window handle is filled in; the other fields keep their defaults.
    WindowApplication window;
    window.window = application.handle;
    X11Workspace::activate(window);
}

QString ZubDesktopEnvironment::ownBundleID() const
{
    return QuorBundle::main().bundleIdentifier();
}

QPoint ZubDesktopEnvironment::cursorPosition() const
{
    return QCursor::pos();
}

void ZubDesktopEnvironment::openURL(const QUrl& url, std::function<void(bool opened)> outcome)
{
    QuorBrowserHandOff::openThen(url, QCoreApplication::instance(), std::move(outcome));
}

bool ZubDesktopEnvironment::isSpeaking() const
{
    // Reports false before the first utterance without creating the synthesizer.
    return m_services->speech && m_services->speech->isSpeaking();
}

void ZubDesktopEnvironment::speak(const QString& text, const QString& localeIdentifier)
{
    // Creates and wires the synthesizer on the first call.
    m_services->synthesizer().speak(text, localeIdentifier);
}

void ZubDesktopEnvironment::stopSpeaking()
{
    // Nothing to stop if speech has never started.
    if (m_services->speech) {
        m_services->speech->stop();
    }
}

void ZubDesktopEnvironment::setSpeechFinishedHandler(std::function<void(const QuorError* failure)> handler)
{
    m_services->speechFinished = std::move(handler);
}

QCoro::Task<QString> ZubDesktopEnvironment::captureScreenText(QStringList languages)
{
    return captureScreenTextWith(std::move(languages));
}

QCoro::Task<QString> ZubDesktopEnvironment::captureScreenTextWith(QStringList languages)
{
    std::optional<ScreenOCRResult> result;
    try {
        // result is set whenever this line returns, so reading result->text below is only reached
        // with a value.
        result = co_await ScreenOCRService::captureAndRecognizeText(std::move(languages));
    } catch (const ScreenOCRError& error) {
        if (error.kind() == ScreenOCRError::Kind::cancelled) {
            // A cancelled capture becomes the common cancellation error, and every other OCR error
            // is rethrown unchanged.
            throw QuorCancelledError();
        }
        throw;
    }
    co_return result->text;
}

std::optional<QString> ZubDesktopEnvironment::choosePNGSavePath(const QString& suggestedFileName)
{
    // The dialog is modal through exec and starts in the home directory with the suggested name
    // selected.
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PNG (*.png)"));
    // Only PNG: a name typed without the extension gets it.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(suggestedFileName);
    // Cancelling or confirming without a file both give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

bool ZubDesktopEnvironment::isAccessibilityGranted(bool prompt) const
{
    return QuorPermissionCenter::isAccessibilityGranted(prompt);
}

bool ZubDesktopEnvironment::isScreenRecordingGranted() const
{
    return QuorPermissionCenter::isScreenRecordingGranted();
}

void ZubDesktopEnvironment::openAccessibilitySettings()
{
    QuorPermissionCenter::openSystemSettings(QuorSystemPermissionKind::accessibility);
}

bool ZubDesktopEnvironment::isLaunchAtLoginEnabled() const
{
    return QuorLaunchAtLogin::isEnabled();
}

bool ZubDesktopEnvironment::setLaunchAtLogin(bool enabled)
{
    return QuorLaunchAtLogin::setEnabled(enabled);
}

// The pointer stays valid only as long as this environment, which owns the Services holding the
// source.
ZubFloatingBarDismissSource* ZubDesktopEnvironment::dismissSource()
{
    return &m_services->dismiss;
}
