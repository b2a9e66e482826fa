/*
 * Turns the playground's inputs (its text, the last execution result, the busy and speaking flags,
 * the config and the UI language) into one plain value of strings, menus, tiles and a result card
 * that the view only has to draw. make reads these inputs from the studio model or measures the
 * text itself, then hands off to makeFromFigures, which fills every field. tilesFor picks and
 * orders the enabled actions apart from the rest, so a caller can keep a tile list and pass it
 * back in. Every label goes through t, which picks the English or Turkish form for the language.
 * The functions keep no state between calls.
 */
#include "QuorZubApp/Views/Studio/ZubPlaygroundPresentation.h"

#include "QuorZubApp/Views/ZubResultTextPreview.h"

#include "QuorKit/Localization/QuorLocalization.h"
#include "QuorZubCore/Engine/ZubOfflineTextEngine.h"
#include "QuorZubCore/Models/ZubActionKind.h"
#include "QuorZubCore/Models/ZubCaseTransformStyle.h"
#include "QuorZubCore/Models/ZubTargetLanguage.h"
#include "QuorZubCore/Models/ZubTranslationBackend.h"

#include <algorithm>

namespace {
// Picks the English or Turkish literal for `language`. Both are read as UTF-8, which the Turkish
// forms need for their non-ASCII letters; the empty third argument is passed to quorText as it
// stands.
QString t(const char* en, const char* tr, QuorLanguage language)
{
    return quorText(QString::fromUtf8(en), QString::fromUtf8(tr), {}, language);
}
} // namespace

// The view builds one chip per entry and pickSample looks the entry up again by the same index, so
// the order and count must match in every language. Only the titles are translated; the sample
// texts are the same for all languages.
QList<ZubPlaygroundPresentation::Sample> ZubPlaygroundPresentation::sampleTexts(QuorLanguage language)
{
    return {
        {t("TR Paragraph", "TR Metin", language),
         QStringLiteral("Bugün yeni Linux uygulamamızın çevrimdışı dil algılama ve ekran OCR motorunu tamamladık.")},
        {t("EN Paragraph", "EN Metin", language),
         QStringLiteral("Native Linux apps built with Swift 6 feel remarkably responsive and respect user privacy.")},
        {t("Dirty URL", "Takip URL", language),
         QStringLiteral("https://tallowmer.com/quorzub?version=1&utm_source=twitter&utm_campaign=launch"
                        "&fbclid=IwAR2abc&si=xyz99#features")},
        {t("Math %", "Matematik %", language), QStringLiteral("4250 + 20%")},
        {t("Comma Decimal", "Virgüllü Hesap", language), QStringLiteral("(12,5 * 4) + 7,5")},
        {t("Markdown", "Markdown", language),
         QStringLiteral("## **QuorZub** Release\n- Fast [Swift 6](https://www.swift.org) engine\n- `100%` offline tools")},
        {t("Dictionary", "Sözlük", language), QStringLiteral("serendipity")},
    };
}

// Runs the offline language detector on the text and hands its code, if any, to the overload
// below.
std::optional<QString> ZubPlaygroundPresentation::detectedBadgeFor(const QString& text, QuorLanguage language)
{
    return detectedBadgeFor(ZubOfflineTextEngine::detectLanguage(text), language);
}

std::optional<QString> ZubPlaygroundPresentation::detectedBadgeFor(const std::optional<QString>& languageCode,
                                                                   QuorLanguage language)
{
    // No detected code means no badge, and the view then hides the badge plate.
    if (!languageCode) {
        return std::nullopt;
    }
    // A code such as "tr" becomes "Detected: TR" in English.
    return t("Detected", "Algılanan", language) + QStringLiteral(": ") + languageCode->toUpper();
}

// Counts words and characters offline, then formats them through the overload below.
QString ZubPlaygroundPresentation::statsTextFor(const QString& text, QuorLanguage language)
{
    return statsTextFor(ZubOfflineTextEngine::analyzeStats(text), language);
}

QString ZubPlaygroundPresentation::statsTextFor(const ZubTextStats& stats, QuorLanguage language)
{
    // Stats of 12 words and 70 characters give "12 words · 70 chars" in English.
    return QString::number(stats.words) + QLatin1Char(' ') + t("words", "kelime", language) + QStringLiteral(" · ") +
           QString::number(stats.characters) + QLatin1Char(' ') + t("chars", "krk", language);
}

ZubPlaygroundPresentation::ResultCard ZubPlaygroundPresentation::makeResultCard(const ZubExecutionResult& result,
                                                                           bool isSpeaking, QuorLanguage language)
{
    ResultCard card;
    card.isError = result.isError;
    // An error swaps the action's own symbol for a warning triangle.
    card.headerSymbol = result.isError ? QStringLiteral("exclamationmark.triangle.fill")
                                       : ZubActionKinds::defaultSymbolName(result.actionKind);
    card.title = result.localizedActionTitle(language);
    // The badge needs both codes, giving for example "EN → TR"; with either one missing it stays
    // empty.
    if (result.detectedLanguageCode && result.targetLanguageCode) {
        card.languageBadge = result.detectedLanguageCode->toUpper() + QStringLiteral(" → ") +
                             result.targetLanguageCode->toUpper();
    }
    card.duration = QString::number(result.durationMs) + QStringLiteral(" ms");
    // A QR result carries PNG bytes. If they fail to decode, qrImage stays empty, and every later
    // choice keys on qrImage, so the result is shown as a text card instead.
    if (result.qrPNGData) {
        QImage image;
        if (image.loadFromData(*result.qrPNGData, "PNG") && !image.isNull()) {
            card.qrImage = image;
        }
    }
    // Both texts go through the preview helper capped at shownResultCharacters, so a huge result
    // is never put whole into a label.
    card.outputText = ZubResultTextPreview::make(result.outputText, language, shownResultCharacters);
    card.inputText = ZubResultTextPreview::make(result.inputText, language, shownResultCharacters);
    card.copyTitle = card.qrImage ? t("Copy Image", "Görseli Kopyala", language)
                                  : t("Copy Result", "Sonucu Kopyala", language);
    card.saveTitle = t("Save PNG", "PNG Kaydet", language);
    // Replace is offered only for a successful, non-QR result whose action supports in-place
    // replacement and which actually yields replacement text.
    card.showsReplace = !card.qrImage && !result.isError && ZubActionKinds::supportsInPlaceReplace(result.actionKind)
                        && result.replacementText().has_value();
    card.replaceTitle = t("Replace Input", "Girdiyi Değiştir", language);
    card.speakIsActive = isSpeaking;
    // One button toggles speech, so its title, symbol and active look all follow isSpeaking.
    card.speakTitle = isSpeaking ? t("Stop Speech", "Durdur", language) : t("Speak (TTS)", "Sesli Oku", language);
    card.speakSymbol = isSpeaking ? QStringLiteral("stop.fill") : QStringLiteral("speaker.wave.2.fill");
    return card;
}

ZubPlaygroundPresentation ZubPlaygroundPresentation::make(const QString& text,
                                                           const std::optional<ZubExecutionResult>& result, bool isBusy,
                                                           bool isSpeaking, const ZubConfig& config,
                                                           QuorLanguage language)
{
    // Measures the text here, in this call. The view instead passes in the figures it gets from
    // its own ZubPlaygroundFigures object.
    return makeFromFigures(ZubPlaygroundFigures::measure(text), result, isBusy, isSpeaking, config, language);
}

// `limit` caps how many tiles are built, while `total` still counts every enabled action, so the
// view can tell that more remain to load. The pointers into config.actions are used only within
// this call.
ZubPlaygroundPresentation::TileList ZubPlaygroundPresentation::tilesFor(const ZubConfig& config, QuorLanguage language,
                                                                       qsizetype limit)
{
    // The enabled actions in the bar's order, as ZubConfig::enabledActions() gives them, without
    // copying thousands of them to keep a screenful.
    QList<const ZubActionDefinition*> enabled;
    for (const ZubActionDefinition& action : config.actions) {
        if (action.isEnabled) {
            enabled.append(&action);
        }
    }
    // stable_sort keeps actions that share an order value in the list's own order; two actions
    // both at order 3 stay as they were listed.
    std::stable_sort(enabled.begin(), enabled.end(),
                     [](const ZubActionDefinition* a, const ZubActionDefinition* b) { return a->order < b->order; });
    TileList list;
    list.total = enabled.size();
    // With 250 enabled actions and a limit of 60, there are 60 tiles and a total of 250.
    const qsizetype shown = std::min(limit, list.total);
    list.tiles.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i) {
        const ZubActionDefinition& action = *enabled[i];
        list.tiles.append({action, action.symbolName, quorText(action.titleEN, action.titleTR, {}, language),
                           ZubActionKinds::isAIPowered(action.kind)});
    }
    return list;
}

ZubPlaygroundPresentation ZubPlaygroundPresentation::makeFromFigures(const std::optional<Figures>& figures,
                                                                      const std::optional<ZubExecutionResult>& result,
                                                                      bool isBusy, bool isSpeaking,
                                                                      const ZubConfig& config, QuorLanguage language)
{
    // Builds a fresh tile list using tilesFor's default limit.
    return makeFromFigures(figures, result, isBusy, isSpeaking, config, language, tilesFor(config, language));
}

// Takes the tile list by value, so a caller's cached list is copied in rather than used up. The
// tiles are then moved into the result.
ZubPlaygroundPresentation ZubPlaygroundPresentation::makeFromFigures(const std::optional<Figures>& figures,
                                                                      const std::optional<ZubExecutionResult>& result,
                                                                      bool isBusy, bool isSpeaking,
                                                                      const ZubConfig& config, QuorLanguage language,
                                                                      TileList tiles)
{
    ZubPlaygroundPresentation p;
    // Three pills in a fixed order; the view fills its three pill plates from them by index.
    p.statusPills = {
        {QStringLiteral("globe"), t("Target", "Hedef", language), ZubTargetLanguages::shortBadge(config.targetLanguage)},
        {QStringLiteral("cpu"), t("Backend", "Arka Uç", language),
         ZubTranslationBackends::shortBadge(config.translationBackend, language)},
        {QStringLiteral("keyboard"), t("Zub / OCR", "Zub / OCR", language), QStringLiteral("Ctrl+Alt+A · Ctrl+Alt+Shift+O")},
    };
    p.previewTitle = t("Preview Floating Bar", "Yüzen Çubuğu Önizle", language);
    p.inputTitle = t("Live Sandbox Input", "Canlı Oyun Alanı Metni", language);
    p.inputSubtitle = t("Paste or pick a sample below to test every offline & AI action immediately.",
                        "Tüm çevrimdışı ve AI aksiyonlarını anında denemek için metin yapıştırın veya örnek seçin.",
                        language);
    // Without figures, because the text has not been measured yet, the detected badge stays empty
    // and statsText keeps its default.
    if (figures) {
        p.detectedBadge = detectedBadgeFor(figures->languageCode, language);
        p.statsText = statsTextFor(figures->stats, language);
    }
    p.samples = sampleTexts(language);

    p.targetMenu.symbol = QStringLiteral("globe");
    p.targetMenu.label = ZubTargetLanguages::displayName(config.targetLanguage, language);
    for (const ZubTargetLanguage target : ZubTargetLanguages::allCases()) {
        p.targetMenu.items << ZubTargetLanguages::displayName(target, language);
    }
    // indexOf gives -1 when the configured value is not among allCases.
    p.targetMenu.currentIndex = static_cast<int>(ZubTargetLanguages::allCases().indexOf(config.targetLanguage));
    p.caseMenu.symbol = QStringLiteral("textformat");
    p.caseMenu.label = ZubCaseTransformStyles::displayName(config.preferredCaseStyle, language);
    for (const ZubCaseTransformStyle style : ZubCaseTransformStyles::allCases()) {
        p.caseMenu.items << ZubCaseTransformStyles::displayName(style, language);
    }
    p.caseMenu.currentIndex = static_cast<int>(ZubCaseTransformStyles::allCases().indexOf(config.preferredCaseStyle));
    p.pasteTitle = t("Paste Clipboard", "Panodan Yapıştır", language);
    p.clearTitle = t("Clear", "Temizle", language);

    p.gridTitle = t("Run Any Zub Action", "Bir Zub Aksiyonu Çalıştır", language);
    p.tiles = std::move(tiles.tiles);
    p.tileCount = tiles.total;
    // Tiles are disabled while an action runs, so a second action can't be started over the first.
    p.tilesEnabled = !isBusy;

    p.busyTitle = t("Executing action...", "Aksiyon çalıştırılıyor...", language);
    // Busy takes priority over a held result, so the spinner replaces the previous card while a
    // new action runs. With neither busy nor a result, resultState keeps its default.
    if (isBusy) {
        p.resultState = ResultState::busy;
    } else if (result) {
        p.result = makeResultCard(*result, isSpeaking, language);
        p.resultState = p.result->qrImage ? ResultState::qrResult : ResultState::textResult;
    }
    return p;
}

ZubPlaygroundPresentation ZubPlaygroundPresentation::make(const ZubStudioModel& model)
{
    // Reads every input from the model, then measures the text through the overload above.
    return make(model.playgroundText(), model.playgroundResult(), model.isPlaygroundBusy(), model.isSpeaking(),
                model.config(), model.language());
}
