/*
 * Drives ZubTranslationAndAIService through every action kind and backend and checks each result
 * it returns: output text, error flag, detected and target language codes, replacement text, and
 * what reached the AI client or the keyring. Each test builds a fresh service over the
 * FakeAIClient and FakeSecretStore created in init, blocks on execute with quorAwait, then reads
 * the calls, log and items the fakes recorded. The offline text engine is pinned per test with
 * useFixedEngine and given back its real services in cleanup, so rows can choose the detected
 * language. A few tests use a local QuorTestHttpServer instead, and one runs the real chat client
 * and keychain store end to end.
 */
#include "QuorKit/Localization/QuorLocalization.h"
#include "QuorKit/Utilities/QuorByteFormatter.h"
#include "QuorZubCore/Engine/ZubMathEvaluator.h"
#include "QuorZubCore/Services/ZubKeychainSecretStore.h"
#include "QuorZubCore/Services/ZubQuorAIChatClient.h"
#include "QuorZubCore/Services/ZubTranslationAndAIService.h"
#include "QuorZubCoreTests/ActionExecution/ZubServiceFakes.h"
#include "Support/QuorTestHttpServer.h"
#include "Support/QuorTestSupport.h"

#include <QNetworkAccessManager>
#include <QtTest>

using OptionalText = std::optional<QString>;
using Texts = QMap<QString, QString>;
// QFETCH of the optional columns (customPrompt, detected, target, replacement, sentKey, savedFor,
// sent) needs std::optional<QString> registered as a metatype.
Q_DECLARE_METATYPE(OptionalText)

namespace {
// Dictionary handed to the fixed offline engine: 'serendipity' and 'kalem' are the words the
// offline translate and explain rows find, and any other input is a miss.
const Texts dictionary{{QStringLiteral("serendipity"), QStringLiteral("luck in finding good things")},
                       {QStringLiteral("kalem"), QStringLiteral("yazı aracı")}};

// Tail of the offline translation notice; it opens with ']' because each row puts the bracketed
// backend name and direction label, such as '[Offline Only · EN → TR', in front of it.
const QString offlineNoteEN =
    QStringLiteral("] Zero network requests made. Enable Local Ollama (100% Offline AI) or Keyless Web Translate in "
                   "Settings for full translation.");
// Turkish form of the same tail, expected when the interface language is tr.
const QString offlineNoteTR = QStringLiteral("] Sıfır ağ isteği yapıldı. Tam çeviri için Ayarlar'dan Yerel Ollama "
                                             "(%100 Çevrimdışı AI) veya Hızlı Web Çeviri seçin.");
// Expected verbatim as the system prompt of the single AI call, so any change of wording in the
// service must be mirrored here.
const QString grammarPrompt = QStringLiteral(
    "You are a meticulous editor. Fix spelling, grammar, punctuation, and awkward phrasing in the user's text while "
    "keeping its original language, meaning, and tone crisp and professional. Output ONLY the improved text with no "
    "commentary.");
const QString summaryPrompt = QStringLiteral(
    "Summarize the user's text in 3 concise bullet points in the same language as the input text. Capture key facts "
    "and decisions clearly. Output ONLY the bullet points.");
// Fake reply with leading spaces and a trailing newline; the rows that expect it unchanged as
// output show the reply reaches the result untrimmed on the fake-client path.
const QString reply = QStringLiteral("  the AI's reply\n");

// Expected offline output for input with no dictionary entry: the engine's own statistics text in
// the given language, so rows never hardcode word or character counts.
QString stats(const QString& text, QuorLanguage language)
{
    return ZubOfflineTextEngine::formatStats(ZubOfflineTextEngine::analyzeStats(text), language);
}

// Builds the expected explain prompt around the word naming the target language, e.g.
// explainPrompt("Turkish") for a tr interface.
QString explainPrompt(const QString& languageWord)
{
    return QStringLiteral("Explain the user's selected text, term, or code snippet clearly and concisely in ")
        + languageWord + QStringLiteral(". Keep it practical, accurate, and easy to scan in 3–5 sentences.");
}
} // namespace

// Qt Test case: each private slot is a test, and a slot named X_data supplies the rows that X
// reads through QFETCH.
class TestZubTranslationAndAIService : public QObject {
    Q_OBJECT
private:
    // Records every AI call (prompts, key, config) and answers with reply or throws failure;
    // replaced in init so call counts start at zero.
    std::shared_ptr<FakeAIClient> m_ai;
    // In-memory keyring: items keyed as service/name, a log of load, save and remove operations,
    // and an optional failure to throw.
    std::shared_ptr<FakeSecretStore> m_keys;

    // Runs one action on a freshly built service and returns the finished result; language
    // defaults to English and the web URL to a fixed loopback address unless a test passes its
    // server's base URL.
    ZubExecutionResult run(const ZubActionDefinition& action, const QString& input, const ZubConfig& config,
                           QuorLanguage language = QuorLanguage::en, const QUrl& web = {})
    {
        const ZubTranslationAndAIService service(m_ai, m_keys, web.isEmpty() ? QUrl(QStringLiteral("https://127.0.0.1:9")) : web);
        // quorAwait blocks on the returned future, so the checks that follow see the completed
        // result.
        return quorAwait(service.execute(action, input, config, language));
    }

private slots:
    void init()
    {
        // Fresh fakes before each test and each data row, so calls, log and items never carry over
        // between them.
        m_ai = std::make_shared<FakeAIClient>();
        m_keys = std::make_shared<FakeSecretStore>();
        // Default detection 'en' with the shared dictionary; kindsUnderEachBackend overrides it
        // with its engineLanguage column.
        useFixedEngine(QStringLiteral("en"), dictionary);
    }
    // An empty services set restores the real offline services, so a pinned engine never outlives
    // its test.
    void cleanup() { ZubOfflineTextEngine::setServices({}); }

    void kindsUnderEachBackend_data();
    void kindsUnderEachBackend()
    {
        QFETCH(ZubActionKind, kind);
        QFETCH(ZubTranslationBackend, backend);
        QFETCH(QuorLanguage, language);
        QFETCH(QString, engineLanguage);
        QFETCH(OptionalText, customPrompt);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(bool, isError);
        QFETCH(OptionalText, detected);
        QFETCH(OptionalText, target);
        QFETCH(QString, prompt);
        // The code given here is what the engine reports as detected; 'un' makes the result carry
        // no detected code and the offline notice show '?'.
        useFixedEngine(engineLanguage, dictionary);

        // customPrompt is set only in customAI rows; a blank one falls back to a default
        // instruction, as the last rows show.
        const auto action = actionOf(kind, customPrompt);
        const auto result = run(action, input, configWith(backend), language);
        QCOMPARE(result.outputText, output);
        QCOMPARE(result.isError, isError);
        QCOMPARE(result.detectedLanguageCode, detected);
        QCOMPARE(result.targetLanguageCode, target);
        QCOMPARE(result.actionKind, kind);
        // The title is the action's localized title in the interface language; caseTransform
        // differs by appending the style.
        QCOMPARE(result.actionTitle, action.localizedTitle(language));
        // Non-blank input is trimmed into inputText, whereas blank input keeps its raw whitespace
        // (see blankInputIsAnErrorForEveryKindAndBackend).
        QCOMPARE(result.inputText, input.trimmed());
        // An offline translation tells about the text (statistics and a notice): nothing to paste over it.
        QCOMPARE(result.standsInForInput, !(kind == ZubActionKind::translate && backend == ZubTranslationBackend::offlineOnly));
        // At least one millisecond is reported even for instant offline work.
        QVERIFY(result.durationMs >= 1);
        // An empty prompt column means the row must not reach the AI client at all; otherwise
        // there is exactly one call, with that system prompt and the trimmed input as user prompt.
        QCOMPARE(m_ai->calls.size(), prompt.isEmpty() ? 0 : 1);
        if (!prompt.isEmpty()) {
            QCOMPARE(m_ai->calls.first().systemPrompt, prompt);
            QCOMPARE(m_ai->calls.first().userPrompt, input.trimmed());
        }
    }

    // An offline result is shown with a notice on what it lacks; only the result itself may go over
    // the user's text, and an offline translation (statistics) not at all.
    void offlineNoticesNeverReplaceTheText_data()
    {
        // Inputs are chosen so the offline result differs from the input: grammar collapses runs
        // of spaces and tabs, so 'Invoice:  4250 + 20%\tis due.  ' becomes 'Invoice: 4250 + 20% is
        // due.'.
        QTest::addColumn<ZubActionKind>("kind");
        QTest::addColumn<QuorLanguage>("language");
        QTest::addColumn<QString>("input");
        QTest::addColumn<OptionalText>("replacement");
        QTest::newRow("grammar") << ZubActionKind::fixGrammar << QuorLanguage::en
                                 << "Invoice:  4250 + 20%\tis due.  " << OptionalText("Invoice: 4250 + 20% is due.");
        QTest::newRow("grammar, Turkish") << ZubActionKind::fixGrammar << QuorLanguage::tr << "iki   kelime"
                                          << OptionalText("iki kelime");
        // Three sentences give two bullets, and replacementText holds only those bullets without
        // the preview notice.
        QTest::newRow("summary") << ZubActionKind::summarize << QuorLanguage::en
                                 << "First one here. Second one here. Third one."
                                 << OptionalText("• First one here.\n• Second one here.");
        // Offline translation yields no replacement even though 'serendipity' is a dictionary hit.
        QTest::newRow("translation") << ZubActionKind::translate << QuorLanguage::en << "serendipity" << OptionalText();
    }

    void offlineNoticesNeverReplaceTheText()
    {
        QFETCH(ZubActionKind, kind);
        QFETCH(QuorLanguage, language);
        QFETCH(QString, input);
        QFETCH(OptionalText, replacement);
        const auto result = run(actionOf(kind), input, configWith(ZubTranslationBackend::offlineOnly), language);
        // replacementText is the output before the notice, or none for translation.
        QCOMPARE(result.replacementText(), replacement);
        // The card still shows the notice, its words as they are.
        QVERIFY(result.outputText.startsWith(replacement.value_or(QString())));
        // Each of these offline results carries a bracketed notice after a blank line.
        QVERIFY(result.outputText.contains(QStringLiteral("\n\n[")));
    }

    void blankInputIsAnErrorForEveryKindAndBackend()
    {
        // Whitespace-only input is rejected before any backend work, for every pairing of kind and
        // backend, with the Turkish message because the language is tr.
        for (const auto kind : ZubActionKinds::allCases()) {
            for (const auto backend : ZubTranslationBackends::allCases()) {
                const auto result = run(actionOf(kind), QStringLiteral("  \n "), configWith(backend), QuorLanguage::tr);
                QCOMPARE(result.outputText, QStringLiteral("Önce bir metin seçin veya yazın."));
                QVERIFY(result.isError);
                // Unlike non-blank input, the raw text is kept untrimmed in the result.
                QCOMPARE(result.inputText, QStringLiteral("  \n "));
                QCOMPARE(result.detectedLanguageCode, OptionalText());
                QCOMPARE(result.targetLanguageCode, OptionalText());
                QVERIFY(result.durationMs >= 1);
            }
        }
        // No pairing reached the AI client, not even those with the AI backend.
        QVERIFY(m_ai->calls.isEmpty());
    }

    // Every kind yields a result under every backend; only the expected ones are errors.
    void everyKindGivesAResultUnderEveryBackend()
    {
        QuorTestHttpServer server;
        QVERIFY(server.start());
        // The web backend calls this route; the JSON carries 'merhaba' as the translation and 'en'
        // as the source language.
        server.route("GET", "/translate_a/single", QuorTestHttpResponse::json("[[[\"merhaba\"]],null,\"en\"]"));
        for (const auto kind : ZubActionKinds::allCases()) {
            for (const auto backend : ZubTranslationBackends::allCases()) {
                const auto result = run(actionOf(kind), QStringLiteral("hello world"), configWith(backend),
                                        QuorLanguage::en, server.baseUrl());
                // 'hello world' is neither a math expression nor a dictionary entry, so calculate
                // and dictionary fail under every backend, while customAI fails only offline.
                const bool expectedError = kind == ZubActionKind::calculate || kind == ZubActionKind::dictionary
                    || (kind == ZubActionKind::customAI && backend == ZubTranslationBackend::offlineOnly);
                QVERIFY2(result.isError == expectedError, qPrintable(ZubActionKinds::rawValue(kind)));
                QVERIFY2(!result.outputText.isEmpty(), qPrintable(ZubActionKinds::rawValue(kind)));
                QVERIFY(!result.id.isNull());
                QVERIFY(result.createdAt.isValid());
                // Only the QR code kind attaches PNG data.
                QCOMPARE(result.qrPNGData.has_value(), kind == ZubActionKind::qrCode);
            }
        }
        QCOMPARE(server.requestCount(), 1); // only translate with the web backend
    }

    void aiFailuresCarryTheProviderHint_data()
    {
        QTest::addColumn<QuorAIProvider>("provider");
        QTest::addColumn<Texts>("storedKeys");
        QTest::addColumn<QuorLanguage>("language");
        QTest::addColumn<OptionalText>("sentKey");
        QTest::addColumn<QString>("hint");
        // Keys are seeded for all three providers so the rows show which provider's key, if any,
        // is sent; the values marked 'never-sent' must not reach a call.
        const Texts both{{QStringLiteral("ai-api-key-openAI"), QStringLiteral("sk-stored")},
                         {QStringLiteral("ai-api-key-ollamaLocal"), QStringLiteral("never-sent")},
                         {QStringLiteral("ai-api-key-tallowmerCredits"), QStringLiteral("never-sent")}};
        // Default config of the local provider supplies the endpoint and model quoted in its hint.
        const QuorAIConfig ollama(QuorAIProvider::ollamaLocal);
        QTest::newRow("local server")
            << QuorAIProvider::ollamaLocal << both << QuorLanguage::en << OptionalText()
            << QStringLiteral("Make sure Ollama is running locally (%1) with model '%2'.").arg(ollama.endpointURL, ollama.model);
        QTest::newRow("local server, Turkish")
            << QuorAIProvider::ollamaLocal << both << QuorLanguage::tr << OptionalText()
            << QStringLiteral("Yerel Ollama sunucusunun (%1) '%2' modeliyle çalıştığından emin olun.")
                   .arg(ollama.endpointURL, ollama.model);
        QTest::newRow("own key, stored") << QuorAIProvider::openAI << both << QuorLanguage::en
                                         << OptionalText(QStringLiteral("sk-stored"))
                                         << QStringLiteral("Check your AI provider endpoint and system keyring API key in Settings.");
        // With nothing stored, the own-key provider sends no key and still gets the keyring hint,
        // here in Turkish.
        QTest::newRow("own key, none stored")
            << QuorAIProvider::openAI << Texts{} << QuorLanguage::tr << OptionalText()
            << QStringLiteral("Ayarlar'da AI sağlayıcı adresini ve sistem anahtarlığı API anahtarını kontrol edin.");
        QTest::newRow("credits") << QuorAIProvider::tallowmerCredits << both << QuorLanguage::en << OptionalText()
                                 << QStringLiteral("Check your tallowmer.com connection, credit balance, or app spending "
                                                   "cap in the top-bar Credits menu or Settings.");
    }

    void aiFailuresCarryTheProviderHint()
    {
        QFETCH(QuorAIProvider, provider);
        QFETCH(Texts, storedKeys);
        QFETCH(QuorLanguage, language);
        QFETCH(OptionalText, sentKey);
        QFETCH(QString, hint);
        for (auto it = storedKeys.cbegin(); it != storedKeys.cend(); ++it) {
            // Stored under keychainService, '/', then the item name, the layout the service reads
            // from.
            m_keys->items.insert(ZubTranslationAndAIService::keychainService + u'/' + it.key(), it.value());
        }
        // Every AI call fails with this bilingual error, so the output must be its localized text,
        // a blank line, then the provider hint.
        m_ai->failure = QuorError(QStringLiteral("Provider returned an empty response."),
                                  QStringLiteral("Sağlayıcı boş yanıt döndürdü."));
        const auto result = run(actionOf(ZubActionKind::summarize), QStringLiteral("Some text."),
                                configWith(ZubTranslationBackend::aiProvider, provider), language);
        QVERIFY(result.isError);
        QCOMPARE(result.outputText, localizedDescription(*m_ai->failure, language) + QStringLiteral("\n\n") + hint);
        // The target stays 'en' from the default engine language even though the call failed.
        QCOMPARE(result.targetLanguageCode, OptionalText(QStringLiteral("en")));
        QCOMPARE(m_ai->calls.size(), 1);
        QCOMPARE(m_ai->calls.first().apiKey, sentKey);
        // The client gets the provider's default config, since configWith was given only the
        // provider.
        QCOMPARE(m_ai->calls.first().config, QuorAIConfig(provider));
        // The key, and the host it belongs to when there is one (recorded for a key kept from before
        // keys carried their host): no other provider touches the keyring.
        QStringList reads;
        // Expected keyring traffic: only the own-key provider loads its key, and when a key exists
        // without a recorded host, the host is loaded and then saved.
        if (provider == QuorAIProvider::openAI) {
            reads.append(QStringLiteral("load ai-api-key-openAI"));
            if (storedKeys.contains(QStringLiteral("ai-api-key-openAI"))) {
                reads << QStringLiteral("load ai-api-key-openAI-host") << QStringLiteral("save ai-api-key-openAI-host");
            }
        }
        QCOMPARE(m_keys->log, reads);
    }

    void aiRepliesLoseTheirControlsButTheSelectionKeepsThem()
    {
        // Reply mixing bidirectional override and pop marks, a tab, an escape sequence, a newline
        // and a trailing NUL.
        m_ai->reply = QStringLiteral("\u202Egnp.exe\u202C\tdone\u001B[0m\n") + QChar(0);
        const QString selected = QStringLiteral("user\u001B text \u202E");
        const auto result = run(actionOf(ZubActionKind::customAI), selected, configWith(ZubTranslationBackend::aiProvider));
        // Controls are dropped while the tab and newline stay, so the escape sequence loses only
        // its ESC and leaves '[0m'.
        QCOMPARE(result.outputText, QStringLiteral("gnp.exe\tdone[0m\n"));
        // The selection itself is kept unchanged, controls included, both in inputText and in the
        // user prompt.
        QCOMPARE(result.inputText, selected);
        QCOMPARE(m_ai->calls.first().userPrompt, selected);

        // Nothing but controls is no answer, not an empty result.
        m_ai->reply = QStringLiteral(" \u202E\u001B\n");
        // Once its controls are stripped the reply is only whitespace, which the service reports
        // as the empty-response error.
        const auto empty = run(actionOf(ZubActionKind::customAI), selected, configWith(ZubTranslationBackend::aiProvider));
        QVERIFY(empty.isError);
        QVERIFY2(empty.outputText.startsWith(QStringLiteral("Provider returned an empty response.")),
                 qPrintable(empty.outputText));
    }

    void caseFollowsTheLocaleAndNamesTheStyle()
    {
        // Captures the current default locale so it can be put back.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        ZubConfig config = configWith(ZubTranslationBackend::offlineOnly);
        config.preferredCaseStyle = ZubCaseTransformStyle::lowercase;
        const auto result = run(actionOf(ZubActionKind::caseTransform), QStringLiteral(" IŞIK İNCİ "), config);
        // Restored before the comparisons, because a failing QCOMPARE returns early and would
        // leave the Turkish locale for later tests.
        QLocale::setDefault(previous);
        QCOMPARE(result.outputText, QStringLiteral("ışık inci"));
        // Case titles name the chosen style after 'Case · '.
        QCOMPARE(result.actionTitle,
                 QStringLiteral("Case · ") + ZubCaseTransformStyles::displayName(ZubCaseTransformStyle::lowercase,
                                                                                QuorLanguage::en));
    }

    void qrCodeCarriesTheImage()
    {
        ZubOfflineTextEngine::setServices({}); // the real generator
        const auto result = run(actionOf(ZubActionKind::qrCode), QStringLiteral(" héllo 👨‍👩‍👧 "),
                                configWith(ZubTranslationBackend::offlineOnly), QuorLanguage::tr);
        // A PNG file begins with byte 0x89 followed by 'PNG'.
        QVERIFY(result.qrPNGData && result.qrPNGData->startsWith("\x89PNG"));
        QCOMPARE(result.outputText, QStringLiteral("QR Kod hazır (") + QuorByteFormatter::format(result.qrPNGData->size())
                                        + QStringLiteral(" · 7 karakter)"));
    }

    void apiKeysAreTrimmedAndBlankMeansDelete()
    {
        // Built without a web URL, since only key handling is exercised.
        const ZubTranslationAndAIService service(m_ai, m_keys);
        const QString endpoint = QStringLiteral("https://AI.Example.test./v1/chat/completions");
        // The key is stored trimmed, and its host is taken from the endpoint lowercased with the
        // trailing dot dropped: 'AI.Example.test.' becomes 'ai.example.test'.
        quorAwait(service.saveAPIKey(QStringLiteral("  sk-abc \n"), QuorAIProvider::openAI, endpoint));
        QCOMPARE(m_keys->items.value(QStringLiteral("com.tallowmer.quorzub/ai-api-key-openAI")), QStringLiteral("sk-abc"));
        QCOMPARE(m_keys->items.value(QStringLiteral("com.tallowmer.quorzub/ai-api-key-openAI-host")),
                 QStringLiteral("ai.example.test"));
        QCOMPARE(quorAwait(service.loadAPIKey(QuorAIProvider::openAI)), OptionalText(QStringLiteral("sk-abc")));
        // With a host on record, savedAPIKeyHost returns it whatever endpoint is passed, here an
        // empty one.
        QCOMPARE(quorAwait(service.savedAPIKeyHost(QuorAIProvider::openAI, QString())),
                 OptionalText(QStringLiteral("ai.example.test")));
        QCOMPARE(quorAwait(service.loadAPIKey(QuorAIProvider::ollamaLocal)), OptionalText());

        // A whitespace-only key deletes both the key and its recorded host, the host removal being
        // the last logged operation.
        quorAwait(service.saveAPIKey(QStringLiteral(" \t\n"), QuorAIProvider::openAI, endpoint));
        QVERIFY(m_keys->items.isEmpty());
        QCOMPARE(m_keys->log.last(), QStringLiteral("remove ai-api-key-openAI-host"));

        // deleteAPIKey works the same for another provider.
        m_keys->items.insert(QStringLiteral("com.tallowmer.quorzub/ai-api-key-tallowmerCredits"), QStringLiteral("t"));
        quorAwait(service.deleteAPIKey(QuorAIProvider::tallowmerCredits));
        QVERIFY(m_keys->items.isEmpty());

        // A keyring failure propagates out of saveAPIKey as the QuorError rather than being
        // swallowed.
        m_keys->failure = QuorError(QStringLiteral("The keyring is locked."), QStringLiteral("Anahtarlık kilitli."));
        QVERIFY_THROWS_EXCEPTION(QuorError,
                                 quorAwait(service.saveAPIKey(QStringLiteral("k"), QuorAIProvider::openAI, endpoint)));
    }

    // A key goes only to the host it was saved for. A key kept from before keys carried their host
    // stays with the public https endpoint the settings name, else with the provider's own.
    void aKeyGoesOnlyToItsHost_data()
    {
        QTest::addColumn<OptionalText>("savedFor");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<OptionalText>("sent");
        const OptionalText key(QStringLiteral("sk-abc"));
        const QString cloud = QStringLiteral("https://ai.example.test/v1/chat/completions");
        // Host matching ignores letter case and path: 'AI.example.test/other' matches the recorded
        // 'ai.example.test'.
        QTest::newRow("its own host") << OptionalText(cloud) << QStringLiteral("https://AI.example.test/other") << key;
        // The same saved key is withheld from a loopback endpoint.
        QTest::newRow("a local runtime") << OptionalText(cloud) << QStringLiteral("http://127.0.0.1:1234/v1/chat/completions")
                                         << OptionalText();
        QTest::newRow("another service") << OptionalText(cloud) << QStringLiteral("https://api.other.test/v1/chat/completions")
                                         << OptionalText();
        // Rows without savedFor seed a bare key with no host, the form kept from before hosts were
        // recorded.
        QTest::newRow("kept from before, provider's endpoint")
            << OptionalText() << QuorAIProviders::defaultEndpoint(QuorAIProvider::openAI) << key;
        QTest::newRow("kept from before, a public https endpoint") << OptionalText() << cloud << key;
        QTest::newRow("kept from before, a local runtime")
            << OptionalText() << QStringLiteral("http://127.0.0.1:1234/v1/chat/completions") << OptionalText();
        // Plain http to a public host gets no key either.
        QTest::newRow("kept from before, plain http")
            << OptionalText() << QStringLiteral("http://ai.example.test/v1/chat/completions") << OptionalText();
    }

    void aKeyGoesOnlyToItsHost()
    {
        QFETCH(OptionalText, savedFor);
        QFETCH(QString, endpoint);
        QFETCH(OptionalText, sent);
        const ZubTranslationAndAIService service(m_ai, m_keys);
        // Seeds either a key with its host through saveAPIKey or a bare key written straight into
        // the fake's items.
        if (savedFor) {
            quorAwait(service.saveAPIKey(QStringLiteral("sk-abc"), QuorAIProvider::openAI, *savedFor));
        } else {
            m_keys->items.insert(QStringLiteral("com.tallowmer.quorzub/ai-api-key-openAI"), QStringLiteral("sk-abc"));
        }
        ZubConfig config = configWith(ZubTranslationBackend::aiProvider, QuorAIProvider::openAI);
        // Only the endpoint varies per row; the provider stays the own-key one.
        config.aiConfig.endpointURL = endpoint;
        run(actionOf(ZubActionKind::summarize), QStringLiteral("some text"), config);
        QCOMPARE(m_ai->calls.size(), 1);
        // An empty value means the call still happens, only without a key.
        QCOMPARE(m_ai->calls.first().apiKey, sent);
        // The host is on record from then on: the key does not follow the endpoint elsewhere.
        const QString recorded = m_keys->items.value(QStringLiteral("com.tallowmer.quorzub/ai-api-key-openAI-host"));
        // A host is on record after every row, including those where the key was withheld.
        QVERIFY(!recorded.isEmpty());
        // The recorded host wins over the endpoint passed here.
        QCOMPARE(quorAwait(service.savedAPIKeyHost(QuorAIProvider::openAI, QStringLiteral("https://api.other.test/v1"))),
                 OptionalText(recorded));
    }

    // The application's own AI client and the desktop keyring behind the service.
    void theRealClientAndKeyring()
    {
        QuorTestHttpServer server;
        QVERIFY(server.start());
        // Two queued answers consumed in order by the two execute calls: a success, then an HTTP
        // 500 with an error body.
        server.enqueue("POST", "/v1/chat/completions",
                       QuorTestHttpResponse::json(R"({"choices":[{"message":{"content":" Fixed text. "}}]})"));
        server.enqueue("POST", "/v1/chat/completions", QuorTestHttpResponse::json(R"({"error":{"message":"boom"}})", 500));
        QNetworkAccessManager network;
        // The real chat client over a local network manager and the real keychain store, so
        // saving, sending and deleting the key go through them rather than the fakes.
        const ZubTranslationAndAIService service(
            std::make_shared<ZubQuorAIChatClient>(QuorAIClient(&network, nullptr)),
            std::make_shared<ZubKeychainSecretStore>());
        ZubConfig config = configWith(ZubTranslationBackend::aiProvider);
        // The endpoint points at the local server, and the key is saved for that same endpoint, so
        // its host matches.
        config.aiConfig = QuorAIConfig(QuorAIProvider::openAI, server.url(QStringLiteral("/v1/chat/completions")).toString());
        quorAwait(service.saveAPIKey(QStringLiteral(" sk-test \n"), QuorAIProvider::openAI, config.aiConfig.endpointURL));
        const auto fixed = quorAwait(service.execute(actionOf(ZubActionKind::fixGrammar), QStringLiteral("fixd txt"),
                                                     config, QuorLanguage::en));
        // Here the reply's surrounding spaces are gone, unlike the untrimmed fake-client rows.
        QCOMPARE(fixed.outputText, QStringLiteral("Fixed text."));
        // The Authorization header carries the trimmed key as a Bearer token.
        QCOMPARE(server.lastRequest()->header("Authorization"), QByteArray("Bearer sk-test"));

        const auto failed = quorAwait(service.execute(actionOf(ZubActionKind::fixGrammar), QStringLiteral("fixd txt"),
                                                      config, QuorLanguage::tr));
        // The server error becomes 'HTTP 500: boom' followed by the Turkish keyring hint.
        QCOMPARE(failed.outputText, QStringLiteral("HTTP 500: boom\n\nAyarlar'da AI sağlayıcı adresini ve sistem "
                                                   "anahtarlığı API anahtarını kontrol edin."));
        // Deletes the key again so the test leaves nothing stored.
        quorAwait(service.deleteAPIKey(QuorAIProvider::openAI));
        QCOMPARE(quorAwait(service.loadAPIKey(QuorAIProvider::openAI)), OptionalText());
    }
};

void TestZubTranslationAndAIService::kindsUnderEachBackend_data()
{
    QTest::addColumn<ZubActionKind>("kind");
    QTest::addColumn<ZubTranslationBackend>("backend");
    QTest::addColumn<QuorLanguage>("language");
    QTest::addColumn<QString>("engineLanguage");
    QTest::addColumn<OptionalText>("customPrompt");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<OptionalText>("detected");
    QTest::addColumn<OptionalText>("target");
    // Expected system prompt of the single AI call, empty when the row must make no call.
    QTest::addColumn<QString>("prompt");

    using K = ZubActionKind;
    using B = ZubTranslationBackend;
    const auto en = QuorLanguage::en;
    const auto tr = QuorLanguage::tr;
    const OptionalText none;
    const OptionalText codeEN(QStringLiteral("en"));
    const OptionalText codeTR(QStringLiteral("tr"));
    // Shorthand returning the new row so the streamed values fill its columns in order.
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    // Sixty characters, more than the 48 a dictionary miss quotes.
    const QString sixty = QStringLiteral("abcdefghij").repeated(6);

    // The engine reports 'en' and the interface is English, so the offline translation runs EN →
    // TR with the dictionary entry.
    row("translate offline, known word")
        << K::translate << B::offlineOnly << en << "en" << none << "serendipity"
        << "luck in finding good things\n\n[Offline Only · EN → TR" + offlineNoteEN << false << codeEN << codeTR << "";
    // Detection 'un' leaves detected empty and prints '?' as source; the Turkish interface sets
    // target TR, and ' kalem ' is trimmed before lookup.
    row("translate offline, Turkish, language unknown")
        << K::translate << B::offlineOnly << tr << "un" << none << " kalem "
        << "yazı aracı\n\n[Salt Çevrimdışı · ? → TR" + offlineNoteTR << false << none << codeTR << "";
    // Several words have no dictionary translation, so the statistics text takes its place; source
    // tr targets EN.
    row("translate offline, several words")
        << K::translate << B::offlineOnly << en << "tr" << none << "iki kelime"
        << stats("iki kelime", en) + "\n\n[Offline Only · TR → EN" + offlineNoteEN << false << codeTR << codeEN << "";
    // With the AI backend the translation is the reply as is, the target is English, and the
    // system prompt names English.
    row("translate through the AI")
        << K::translate << B::aiProvider << en << "tr" << none << "Merhaba dünya" << reply << false << codeTR << codeEN
        << "You are a professional translator. Translate the user's text naturally and accurately into English. "
           "Preserve meaning, formatting, line breaks, and technical terminology. Respond ONLY with the translated text "
           "— no explanations, quotes, or prefixes.";
    // Offline grammar only collapses whitespace and adds its notice; no target code is set.
    row("grammar offline")
        << K::fixGrammar << B::offlineOnly << en << "en" << none << "  too   many  spaces "
        << "too many spaces\n\n[Offline Mode] Applied whitespace cleanup. Enable Local Ollama (100% Offline AI) in "
           "Settings for full grammar & tone polishing."
        << false << codeEN << none << "";
    row("grammar through the AI") << K::fixGrammar << B::aiProvider << en << "en" << none << "teh text" << reply << false
                                  << codeEN << codeEN << grammarPrompt;
    // The web backend only translates; grammar still goes to the AI client.
    row("grammar with the web backend still uses the AI")
        << K::fixGrammar << B::freeWebTranslate << en << "en" << none << "teh text" << reply << false << codeEN << codeEN
        << grammarPrompt;
    // One sentence gives one bullet, and the notice counts its 5 words.
    row("summary offline, one sentence")
        << K::summarize << B::offlineOnly << en << "en" << none << "One two three four five."
        << "• One two three four five.\n\n[Offline Extractive Preview · 5 words] Enable Local Ollama in Settings for AI "
           "bullet summaries."
        << false << codeEN << none << "";
    // Four sentences still give two bullets; 3 + 3 + 2 + 1 words make the 9 in the Turkish notice.
    row("summary offline, Turkish, four sentences")
        << K::summarize << B::offlineOnly << tr << "en" << none << "First one here. Second one here. Third one. Fourth."
        << "• First one here.\n• Second one here.\n\n[Çevrimdışı Önizleme · 9 kelime] Yapay zeka madde özetleri için "
           "Ayarlar'dan Yerel Ollama'yı açın."
        << false << codeEN << none << "";
    // Summary under the web backend uses the AI, with the target equal to the detected tr.
    row("summary through the AI") << K::summarize << B::freeWebTranslate << en << "tr" << none << "Uzun bir metin."
                                  << reply << false << codeTR << codeTR << summaryPrompt;
    // Offline explain returns the dictionary text alone, without a notice.
    row("explain offline, dictionary entry") << K::explain << B::offlineOnly << en << "en" << none << "serendipity"
                                             << "luck in finding good things" << false << codeEN << none << "";
    row("explain offline, Turkish, no entry")
        << K::explain << B::offlineOnly << tr << "en" << none << "no such term"
        << stats("no such term", tr)
               + "\n\n[Çevrimdışı Mod] Kavram açıklamaları için Ayarlar'dan Yerel Ollama'yı (%100 çevrimdışı AI) "
                 "etkinleştirin."
        << false << codeEN << none << "";
    // Explain targets the interface language: tr here, pt-BR in the next row.
    row("explain through the AI, Turkish interface")
        << K::explain << B::aiProvider << tr << "en" << none << "RAII" << reply << false << codeEN << codeTR
        << explainPrompt("Turkish");
    // The language word is whatever quorText yields for ptBR, so the row follows that lookup
    // instead of a fixed word.
    row("explain through the AI, Brazilian interface")
        << K::explain << B::aiProvider << QuorLanguage::ptBR << "en" << none << "RAII" << reply << false << codeEN
        << OptionalText("pt-BR") << explainPrompt(quorText("English", "Turkish", {}, QuorLanguage::ptBR));
    // The evaluator's own message for '2 +' is captured at run time so the row does not hardcode
    // it.
    const QString mathError = [] {
        try {
            ZubMathEvaluator::evaluate(QStringLiteral("2 +"));
        } catch (const std::exception& error) {
            return localizedDescription(error, QuorLanguage::en);
        }
        return QString();
    }();
    // Guards against the lambda's empty fallback, which would make the row check nothing.
    QVERIFY(!mathError.isEmpty());
    // Math errors report neither a detected nor a target code.
    row("incomplete calculation") << K::calculate << B::offlineOnly << en << "un" << none << "2 +"
                                  << "Could not evaluate math expression: " + mathError << true << none << none << "";
    // A selection's right-to-left override is quoted, isolated, and never turns the message around.
    row("calculation quotes an override") << K::calculate << B::offlineOnly << en << "un" << none << "2 \u202E 3"
                                          << "Could not evaluate math expression: Unsupported character '\u2068\u202E\u2069' "
                                             "in expression."
                                          << true << none << none << "";
    // The quoted text is cut to its first 48 characters and wrapped in directional isolate marks
    // inside the quotes.
    row("dictionary miss quotes 48 characters")
        << K::dictionary << B::offlineOnly << en << "en" << none << sixty
        << "No system dictionary entry found for \"\u2068" + sixty.left(48) + "\u2069\"." << true << codeEN << none << "";
    row("dictionary miss, Turkish") << K::dictionary << B::offlineOnly << tr << "en" << none << sixty
                                    << "\"\u2068" + sixty.left(48) + "\u2069\" için sistem sözlüğü kaydı bulunamadı." << true
                                    << codeEN << none << "";
    // The trimmed query is percent-encoded as UTF-8 with + & = escaped: '+' becomes %2B, '&' %26,
    // '=' %3D, a space %20 and 'ü' %C3%BC; search makes no AI call despite the AI backend.
    row("web search keeps + & =") << K::openWebSearch << B::aiProvider << en << "en" << none << " C++ & a=b ünlü "
                                  << "https://www.google.com/search?q=C%2B%2B%20%26%20a%3Db%20%C3%BCnl%C3%BC" << false
                                  << codeEN << none << "";
    // Custom actions cannot run offline and report that as an error.
    row("custom offline")
        << K::customAI << B::offlineOnly << en << "en" << OptionalText("Rhyme it") << "text"
        << "Custom AI actions require Local Ollama or an AI provider. Switch Backend from Offline Only in Settings."
        << true << codeEN << none << "";
    // A blank custom prompt falls back to a default instruction.
    row("custom with a blank prompt") << K::customAI << B::aiProvider << en << "en" << OptionalText(" \n ") << "text"
                                      << reply << false << codeEN << none
                                      << "Transform the user's text cleanly and concisely.";
    // The custom prompt is trimmed before use, and the web backend still hands custom actions to
    // the AI.
    row("custom prompt trimmed") << K::customAI << B::freeWebTranslate << en << "en" << OptionalText(" Rhyme it.\n")
                                 << "text" << reply << false << codeEN << none << "Rhyme it.";
}

QUOR_TEST_GUI_MAIN(TestZubTranslationAndAIService)
#include "tst_zubtranslationandaiservice.moc"
