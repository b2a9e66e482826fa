/*
 * Builds a plain value description of the floating bar from ZubFloatingBarState for the content
 * view to draw. make picks localized tooltips, a language badge, a clamped window of action pills,
 * and one card: running while executing, else a result card when a result exists. makeResultCard
 * turns the result and the state's flags into titles, button visibility, previews and the QR
 * image. makePills and makePill map a range of actions to pills, marking the one whose id matches
 * the active action.
 */
#include "QuorZubApp/Views/ZubFloatingBarPresentation.h"

#include "QuorZubApp/Views/ZubFloatingBarState.h"
#include "QuorZubApp/Views/ZubResultTextPreview.h"

#include "QuorKit/Localization/QuorLocalization.h"
#include "QuorKit/Utilities/QuorGraphemes.h"

#include <algorithm>

namespace {
// Number of graphemes of the source text shown while an action runs.
constexpr qsizetype kPreviewLength = 72;
} // namespace

ZubFloatingBarPresentation::ResultCard ZubFloatingBarPresentation::makeResultCard(const ZubExecutionResult& r,
                                                                                  const ZubFloatingBarState& state)
{
    const QuorLanguage language = state.language();
    ResultCard card;
    card.isError = r.isError;
    // Errors get a fixed warning symbol; other results take their action kind's default symbol.
    card.headerSymbol = r.isError ? QStringLiteral("exclamationmark.triangle.fill")
                                  : ZubActionKinds::defaultSymbolName(r.actionKind);
    card.title = r.localizedActionTitle(language); // follows a change of interface language
    // Shown only when both codes are known; "en" and "tr" give "EN → TR".
    if (r.detectedLanguageCode && r.targetLanguageCode) {
        card.languageCapsule = r.detectedLanguageCode->toUpper() + QStringLiteral(" → ") + r.targetLanguageCode->toUpper();
    }
    card.duration = QString::number(r.durationMs) + QStringLiteral(" ms");
    if (r.qrPNGData) {
        // The image cached by presentResult is preferred over decoding the PNG again.
        if (state.cachedQRImage() && !state.cachedQRImage()->isNull()) {
            card.qrImage = state.cachedQRImage();
        } else {
            // Decoded for display only; the state keeps no copy.
            const QImage decoded = QImage::fromData(*r.qrPNGData, "PNG");
            if (!decoded.isNull()) {
                card.qrImage = decoded;
            }
        }
    }
    card.outputText = ZubResultTextPreview::make(r.outputText, language);
    card.outputName = quorText(QStringLiteral("Result: %1"), QStringLiteral("Sonuç: %1"), {}, language).arg(card.title);
    card.inputText = ZubResultTextPreview::make(r.inputText, language);
    card.saveTitle = quorText(QStringLiteral("Save PNG"), QStringLiteral("PNG Kaydet"), {}, language);
    card.copyTitle = quorText(QStringLiteral("Copy"), QStringLiteral("Kopyala"), {}, language);
    const std::optional<QString> replacement = r.replacementText();
    // Replace needs a successful, non-QR result of a kind that supports in-place replacement, a
    // replacement text, and a selection that can be replaced.
    card.showsReplace = !r.isError && state.canReplaceInPlace() && ZubActionKinds::supportsInPlaceReplace(r.actionKind)
                        && !r.qrPNGData && replacement.has_value();
    card.replacementText = card.showsReplace ? *replacement : QString();
    // Busy is reported only for a Replace button that is actually shown.
    card.replaceIsBusy = card.showsReplace && state.isReplacing();
    card.replaceTitle = card.replaceIsBusy
                            ? quorText(QStringLiteral("Replacing…"), QStringLiteral("Değiştiriliyor…"), {}, language)
                            : quorText(QStringLiteral("Replace"), QStringLiteral("Değiştir"), {}, language);
    // Speak is offered only for non-QR results with some output text.
    card.showsSpeak = !r.qrPNGData && !r.outputText.isEmpty();
    card.speakIsActive = state.isSpeaking();
    card.speakTitle = state.isSpeaking() ? quorText(QStringLiteral("Stop"), QStringLiteral("Durdur"), {}, language)
                                         : quorText(QStringLiteral("Speak"), QStringLiteral("Seslendir"), {}, language);
    card.speakSymbol = state.isSpeaking() ? QStringLiteral("stop.fill") : QStringLiteral("speaker.wave.2.fill");
    card.closeTitle = quorText(QStringLiteral("Close"), QStringLiteral("Kapat"), {}, language);
    return card;
}

ZubFloatingBarPresentation::Pill ZubFloatingBarPresentation::makePill(const ZubFloatingBarState& state, qsizetype index)
{
    // The index must be valid; makePills only passes indices inside the action list.
    const ZubActionDefinition& action = state.actions()[index];
    return {action, action.localizedTitle(state.language()), state.activeActionID() == action.id};
}

QList<ZubFloatingBarPresentation::Pill> ZubFloatingBarPresentation::makePills(const ZubFloatingBarState& state,
                                                                             qsizetype first, qsizetype count)
{
    const qsizetype total = state.actions().size();
    // Example: with 5 actions, first 7 clamps to 5 and count 3 gives end 5, so no pills; first 2
    // with count -1 gives three pills.
    first = std::clamp<qsizetype>(first, 0, total);
    const qsizetype end = count < 0 ? total : std::min(total, first + count);
    QList<Pill> pills;
    // end is never below first: a negative count uses total, and otherwise first + count is at
    // least first.
    pills.reserve(end - first);
    for (qsizetype i = first; i < end; ++i) {
        pills.append(makePill(state, i));
    }
    return pills;
}

ZubFloatingBarPresentation ZubFloatingBarPresentation::make(const ZubFloatingBarState& state, qsizetype firstPill,
                                                            qsizetype pillCount)
{
    const QuorLanguage language = state.language();
    ZubFloatingBarPresentation p;
    // The badge appears only when a language was detected; unlike the result capsule it has no
    // spaces around the arrow.
    if (const auto& code = state.detectedLanguageCode()) {
        p.languageBadge = code->toUpper() + QStringLiteral("→") + ZubTargetLanguages::shortBadge(state.targetLanguage());
    }
    p.badgeTooltip = quorText(QStringLiteral("Click to cycle target language"),
                              QStringLiteral("Hedef dili değiştirmek için tıklayın"), {}, language);
    p.dismissTooltip = quorText(QStringLiteral("Dismiss (Esc)"), QStringLiteral("Kapat (Esc)"), {}, language);
    // The clamped start is stored as well, so the view knows the offset the pills begin at.
    p.firstPill = std::clamp<qsizetype>(firstPill, 0, state.actions().size());
    p.pills = makePills(state, p.firstPill, pillCount);
    // Execution takes precedence: a result still held in the state is not shown while an action
    // runs.
    if (state.isExecuting()) {
        p.card = Card::running;
        p.runningTitle = quorText(QStringLiteral("Processing selection..."), QStringLiteral("Seçili metin işleniyor..."),
                                  {}, language);
        p.runningPreview = QuorGraphemes::prefix(state.sourceText(), kPreviewLength);
    } else if (const auto& result = state.result()) {
        p.card = Card::result;
        p.result = makeResultCard(*result, state);
    }
    return p;
}
