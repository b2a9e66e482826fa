/*
 * Helpers for the end-to-end tests that drive the floating bar on an X11 desktop. testConfig
 * builds the settings a test writes, and waitForBar computes the bar's expected panel size from
 * that same config and polls for a program window with the bar title at that size. barControl then
 * finds a control's screen point by laying out an offscreen copy of the bar content at the shown
 * bar's size. The remaining helpers rebuild results from history records and wait for the studio
 * and the helper editor to take focus.
 */
#include "QuorZubBarDriver.h"

#include "QuorKit/Design/QuorProductPalette.h"
#include "QuorZubApp/Views/ZubFloatingBarContentView.h"
#include "QuorZubApp/Views/ZubFloatingBarState.h"
#include "QuorZubCore/Engine/ZubFloatingBarLayoutMetrics.h"
#include "QuorZubCore/Engine/ZubOfflineTextEngine.h"

#include "QuorPlatform/Workspace/QuorX11Workspace.h"
#include "QuorZubCoreTests/SelectionWatcher/X11TestDriver.h"
#include "Support/QuorTestSupport.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWidget>

namespace quorzub_bar {

// Actions are only toggled: a kind in `wanted` that the default config lacks is not added, and
// every other action is disabled.
ZubConfig testConfig(const QList<ZubActionKind>& wanted, bool autoShow)
{
    ZubConfig config = ZubConfig::defaultConfig();
    config.translationBackend = ZubTranslationBackend::offlineOnly;
    config.autoShowOnSelection = autoShow;
    config.hideDelaySeconds = 0;
    for (ZubActionDefinition& action : config.actions) {
        action.isEnabled = wanted.contains(action.kind);
    }
    return config;
}

// The copy gets the same text, actions, languages and result the bar shows, so its layout matches
// the bar's own. Example: bar at (100,200) and a control at (10,5) sized 40x20 in the content give
// center (29,14), so the click point is (129,214).
QPoint barControl(const X11Windows::Client& shown, const ZubConfig& config, const QString& text,
                  const QString& objectName, const std::optional<ZubExecutionResult>& result)
{
    ZubFloatingBarState state;
    state.setSourceText(text);
    state.setDetectedLanguageCode(ZubOfflineTextEngine::detectLanguage(text));
    state.setActions(config.enabledActions());
    state.setLanguage(QuorLanguage::en);
    state.setTargetLanguage(config.targetLanguage);
    state.setCanReplaceInPlace(true);
    state.setResult(result);
    state.setIsPresented(true);
    QWidget twin;
    twin.setAttribute(Qt::WA_DontShowOnScreen);
    auto* content = new ZubFloatingBarContentView(&state, {}, QuorProductPalette::deepCoral, &twin);
    twin.resize(shown.geometry.size());
    content->resize(shown.geometry.size());
    twin.show();
    // Lets the show and resize be handled so the children have their final geometry before it is
    // read.
    QCoreApplication::processEvents();
    // findChild searches all descendants by object name.
    const auto* control = content->findChild<QWidget*>(objectName);
    if (control == nullptr) {
        qWarning("no bar control %s", qPrintable(objectName));
        return {};
    }
    QRect area(control->mapTo(content, QPoint()), control->size());
    // A pill may be partly scrolled out of the pill row: aim at its visible part.
    if (const auto* row = content->findChild<QAbstractScrollArea*>(QStringLiteral("pillScroll"));
        row != nullptr && row->isAncestorOf(control)) {
        area &= QRect(row->viewport()->mapTo(content, QPoint()), row->viewport()->size());
    }
    return shown.geometry.topLeft() + area.center();
}

// Optional language codes are set only when the record has the key, so a missing key stays empty
// rather than becoming an empty string.
ZubExecutionResult resultOf(const QJsonObject& record)
{
    ZubExecutionResult result;
    result.actionKind = *ZubActionKinds::fromRawValue(record.value(QStringLiteral("actionKind")).toString());
    result.actionTitle = record.value(QStringLiteral("actionTitle")).toString();
    result.inputText = record.value(QStringLiteral("inputText")).toString();
    result.outputText = record.value(QStringLiteral("outputText")).toString();
    if (record.contains(QStringLiteral("detectedLanguageCode"))) {
        result.detectedLanguageCode = record.value(QStringLiteral("detectedLanguageCode")).toString();
    }
    if (record.contains(QStringLiteral("targetLanguageCode"))) {
        result.targetLanguageCode = record.value(QStringLiteral("targetLanguageCode")).toString();
    }
    result.durationMs = record.value(QStringLiteral("durationMs")).toInteger();
    result.isError = record.value(QStringLiteral("isError")).toBool();
    return result;
}

// The second wait runs only after the first has found the studio, so `studio` is set when it is
// dereferenced.
bool waitUntilLaunched(const QuorZubInstance& zub, const X11Windows& windows)
{
    std::optional<X11Windows::Client> studio;
    return quorWaitFor([&] { return (studio = windows.find(zub.pid(), studioTitle)).has_value(); })
           && quorWaitFor([&] { return windows.activeWindow() == studio->window; });
}

// Waiting for the exact size skips a bar that is on screen but not yet laid out for this config or
// result.
std::optional<X11Windows::Client> waitForBar(const QuorZubInstance& zub, const X11Windows& windows,
                                             const ZubConfig& config, const std::optional<ZubExecutionResult>& result)
{
    const QSize size = ZubFloatingBarLayoutMetrics::computePanelSize(static_cast<int>(config.enabledActions().size()),
                                                                     result.has_value(), false,
                                                                     result && result->qrPNGData.has_value())
                           .toSize();
    std::optional<X11Windows::Client> shown;
    if (!quorWaitFor([&] {
            shown = windows.find(zub.pid(), barTitle);
            return shown && shown->geometry.size() == size;
        })) {
        qWarning("the bar is not up at %dx%d", size.width(), size.height());
        return std::nullopt;
    }
    return shown;
}

// A frontmost check that passes at once returns without any click.
bool readyInFront(TestEditor& editor, const X11Windows& windows, X11TestDriver& input)
{
    if (!editor.waitUntilReady()) {
        return false;
    }
    const auto inFront = [&editor] {
        const auto frontmost = quor::platform::X11Workspace::frontmostApplication();
        return frontmost && frontmost->processIdentifier == editor.pid();
    };
    if (inFront()) {
        return true;
    }
    // Clicks into the editor again each time quorRetryUntil repeats, until inFront holds.
    if (!quorRetryUntil([&] { input.click(pointInEditor(windows, editor)); }, inFront)) {
        qWarning("the window manager never made the editor the frontmost application");
        return false;
    }
    return true;
}

// The window rectangle is inset by 8 pixels on each side. Candidates are the blank area first,
// then nine points on its center line and edges; the nine are skipped when the editor window was
// not found and the rectangle stays empty.
QPoint pointInEditor(const X11Windows& windows, const TestEditor& editor)
{
    QRect inEditor;
    for (const X11Windows::Client& client : windows.clients()) {
        if (client.window == editor.window()) {
            inEditor = client.geometry.adjusted(8, 8, -8, -8);
        }
    }
    QList<QPoint> candidates{editor.blankArea()};
    for (const int y : {inEditor.center().y(), inEditor.top(), inEditor.bottom()}) {
        for (const int x : {inEditor.right(), inEditor.left(), inEditor.center().x()}) {
            if (!inEditor.isEmpty()) {
                candidates.append(QPoint(x, y));
            }
        }
    }
    // The first candidate that X11Windows::showsAt reports as really showing the editor wins.
    for (const QPoint candidate : std::as_const(candidates)) {
        if (windows.showsAt(editor.window(), candidate)) {
            return candidate;
        }
    }
    qWarning("no point of the editor shows");
    return editor.blankArea();
}

} // namespace quorzub_bar
