/*
 * Qt Test cases for the floating bar, at two levels: ZubFloatingBarPresentation::make turns a
 * ZubFloatingBarState into texts, flags and a card choice that are checked without widgets, and
 * ZubFloatingBarContentView builds widgets from that same state and reports user actions through a
 * Callbacks struct. Each case writes the state through its setters and then either calls make or
 * finds child widgets by object name and clicks them. A Calls record stores every callback
 * invocation so the case can compare it. The view is expected to follow the state and never write
 * to it; one case also writes screenshots for a human look.
 */
#include "FloatingBarFixtures.h"

#include "QuorZubApp/Views/ZubFloatingBarContentView.h"
#include "QuorZubApp/Views/ZubFloatingBarPresentation.h"
#include "QuorZubApp/Views/ZubFloatingBarState.h"
#include "QuorZubApp/Views/ZubFrostedGlassCapsule.h"
#include "QuorZubApp/Views/ZubFrostedGlassCard.h"
#include "QuorZubApp/Views/ZubVibrancyCornerStyle.h"

#include "Support/QuorTestSupport.h"

#include "QuorKit/Design/QuorKeyboardAccess.h"
#include "QuorKit/Design/QuorStyledButton.h"

#include "QuorZubApp/Views/ZubResultTextPreview.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

using Card = ZubFloatingBarPresentation::Card;

// Each private slot is a test case that Qt Test runs in declaration order, after initTestCase;
// every case builds its own state and view, so no state carries over between cases.
class TestZubFloatingBarContent : public QObject {
    Q_OBJECT

private:
    // Every callback records what it was called with.
    struct Calls {
        // Holds each action passed to onSelectAction, in call order, so a QCOMPARE against a
        // one-element list also proves there was exactly one call.
        QList<ZubActionDefinition> selected;
        QList<ZubExecutionResult> copied;
        QStringList replaced;
        QList<ZubExecutionResult> spoken;
        QList<QByteArray> saved;
        // Counts onCycleTargetLanguage calls, which clicking the language badge triggers in
        // controlsCallBack.
        int cycled = 0;
        QList<bool> hovers;
        // Counts onDismiss calls from every source: the dismiss icon, the close button and the
        // Escape key each add one.
        int dismissed = 0;
    };

    // The lambdas capture the Calls record by reference, so that record must outlive any view
    // holding these callbacks; ShownBar declares calls before view for this reason.
    static ZubFloatingBarContentView::Callbacks callbacks(Calls& calls)
    {
        ZubFloatingBarContentView::Callbacks c;
        c.onSelectAction = [&calls](const ZubActionDefinition& a) { calls.selected << a; };
        c.onCopyResult = [&calls](const ZubExecutionResult& r) { calls.copied << r; };
        c.onReplaceSelection = [&calls](const QString& t) { calls.replaced << t; };
        c.onSpeakResult = [&calls](const ZubExecutionResult& r) { calls.spoken << r; };
        c.onSaveQRImage = [&calls](const QByteArray& png) { calls.saved << png; };
        c.onCycleTargetLanguage = [&calls] { ++calls.cycled; };
        c.onHoverChanged = [&calls](bool h) { calls.hovers << h; };
        c.onDismiss = [&calls] { ++calls.dismissed; };
        return c;
    }

    // After these values the badge reads EN→TR and the pill row holds the given number of fixture
    // actions; pillRowTexts and resultButtonsPerKind rely on exactly these settings.
    static void present(ZubFloatingBarState& state, int pills = 6)
    {
        state.setLanguage(QuorLanguage::en);
        state.setSourceText(QStringLiteral("The quick brown fox jumps over the lazy dog."));
        state.setDetectedLanguageCode(QStringLiteral("en"));
        state.setTargetLanguage(ZubTargetLanguage::turkish);
        state.setActions(fixtures::actions(pills));
        state.setIsPresented(true);
    }

    // Looks up each result button by object name and keeps those that exist and are not explicitly
    // hidden. The names come back in the fixed order of this list, so callers sort both lists
    // before comparing them.
    static QStringList visibleButtons(const QWidget& view)
    {
        QStringList names;
        for (const char* name : {"copyButton", "replaceButton", "speakButton", "saveQRButton", "closeButton"}) {
            const auto* button = view.findChild<QAbstractButton*>(QString::fromLatin1(name));
            if (button != nullptr && !button->isHidden()) {
                names << QString::fromLatin1(name);
            }
        }
        return names;
    }

    // A presented state and its view on screen, at the result card's size.
    struct ShownBar {
        // Members are built in declaration order and destroyed in reverse, so state and calls
        // exist before the view that points at them and are still alive when it is destroyed.
        ZubFloatingBarState state;
        Calls calls;
        ZubFloatingBarContentView view{&state, callbacks(calls), QuorProductPalette::deepCoral};
        ShownBar()
        {
            present(state);
            view.resize(608, 294);
            view.show();
        }
    };

    static QString outputText(const QWidget& view)
    {
        // Returns an empty string when no result body exists, for example while no result card is
        // built.
        const auto* output = view.findChild<QPlainTextEdit*>(QStringLiteral("resultOutput"));
        return output != nullptr ? output->toPlainText() : QString();
    }

    // Writes the view's picture for a human look; what it returns must show a drawing of the size
    // asked for, not an empty or flat ground.
    static QImage shoot(QWidget& view, const QString& name)
    {
        // Samples every second pixel in both directions, a quarter of the image. More than 50
        // distinct colours tells a drawn bar apart from a flat fill. The size check is in device
        // pixels: at a pixel ratio of 2, a 608×294 view needs a 1216×588 image. On any failure the
        // function returns a null QImage, which callers reject with QVERIFY.
        const QImage image = fixtures::saveScreenshot(&view, name);
        QSet<QRgb> colors;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                colors.insert(image.pixel(x, y));
            }
        }
        return image.size() == view.size() * view.devicePixelRatio() && colors.size() > 50 ? image : QImage();
    }

private slots:
    // Runs once, before the first test case.
    void initTestCase()
    {
        // The application's own accessibility of its buttons.
        QuorKeyboardAccess::install();
    }

    // A state starts collapsed. It expands while executing or while it holds a result, and it
    // emits changed only when a value actually differs. Its defaults are the current interface
    // language, the autoFlipTREN target, and in-place replacement allowed.
    void stateAnnouncesOnlyRealChanges()
    {
        ZubFloatingBarState state;
        QSignalSpy changed(&state, &ZubFloatingBarState::changed);
        QVERIFY(!state.isExpanded());
        state.setIsExecuting(true);
        QVERIFY(state.isExpanded());
        state.setIsExecuting(true);
        // The repeated setIsExecuting(true) must not emit a second time.
        QCOMPARE(changed.count(), 1);
        state.setIsExecuting(false);
        state.setResult(fixtures::translation());
        QVERIFY(state.isExpanded());
        // Clearing the result with std::nullopt collapses the state again once execution has
        // stopped.
        state.setResult(std::nullopt);
        QVERIFY(!state.isExpanded());
        QCOMPARE(state.language(), QuorLanguages::current());
        QCOMPARE(state.targetLanguage(), ZubTargetLanguage::autoFlipTREN);
        QVERIFY(state.canReplaceInPlace());
    }

    void pillRowTexts()
    {
        ZubFloatingBarState state;
        present(state);
        ZubFloatingBarPresentation p = ZubFloatingBarPresentation::make(state);
        // The badge joins the detected code and the target code with an arrow.
        QCOMPARE(p.languageBadge, QStringLiteral("EN→TR"));
        QCOMPARE(p.pills.size(), 6);
        QCOMPARE(p.pills[1].title, QStringLiteral("Fix Grammar"));
        QVERIFY(!p.pills[1].isActive);
        QCOMPARE(p.card, Card::none);

        // With detected "de" and the auto-flip target, the badge names both directions it can flip
        // to, giving DE→TR↔EN.
        state.setDetectedLanguageCode(QStringLiteral("de"));
        state.setTargetLanguage(ZubTargetLanguage::autoFlipTREN);
        // Marking an action active sets the matching pill's isActive flag. Switching to Turkish
        // changes the pill titles and both tooltips.
        state.setActiveActionID(state.actions()[1].id);
        state.setLanguage(QuorLanguage::tr);
        p = ZubFloatingBarPresentation::make(state);
        QCOMPARE(p.languageBadge, QStringLiteral("DE→TR↔EN"));
        QVERIFY(p.pills[1].isActive);
        QCOMPARE(p.pills[1].title, QStringLiteral("Düzelt"));
        QCOMPARE(p.badgeTooltip, QStringLiteral("Hedef dili değiştirmek için tıklayın"));
        QCOMPARE(p.dismissTooltip, QStringLiteral("Kapat (Esc)"));

        // With no detected code the badge is absent altogether (nullopt rather than an empty
        // string), and with no actions the pill list is empty.
        state.setDetectedLanguageCode(std::nullopt);
        state.setActions({});
        p = ZubFloatingBarPresentation::make(state);
        QCOMPARE(p.languageBadge, std::nullopt);
        QVERIFY(p.pills.isEmpty());
    }

    // The running preview is limited by user-perceived characters, not by UTF-16 code units, so a
    // letter is never cut off from its combining accent.
    void runningCardShowsAtMost72Characters()
    {
        ZubFloatingBarState state;
        present(state);
        // 80 user-perceived characters, each an "e" with a combining accent (two code units).
        QString text;
        for (int i = 0; i < 80; ++i) {
            text += QStringLiteral("e\u0301");
        }
        state.setSourceText(text);
        state.setIsExecuting(true);
        // Also checks that the running card takes precedence over a result that is still set.
        state.setResult(fixtures::translation()); // running wins over a result still set
        const ZubFloatingBarPresentation p = ZubFloatingBarPresentation::make(state);
        QCOMPARE(p.card, Card::running);
        QCOMPARE(p.runningTitle, QStringLiteral("Processing selection..."));
        // 80 clusters of two code units make 160 units. The preview keeps 72 clusters, which is
        // 144 units, and adds nothing after them.
        QCOMPARE(p.runningPreview.size(), 144);
        // The running card carries no result data.
        QVERIFY(!p.result);

        state.setSourceText(QStringLiteral("short"));
        // Text under the limit passes through unchanged, with no ellipsis.
        QCOMPARE(ZubFloatingBarPresentation::make(state).runningPreview, QStringLiteral("short"));
    }

    // Each row gives a result, the canReplaceInPlace flag, the buttons expected to be visible, and
    // the text Replace must hand to its callback. That text is only read when Replace is among the
    // expected buttons.
    void resultButtonsPerKind_data()
    {
        QTest::addColumn<ZubExecutionResult>("result");
        QTest::addColumn<bool>("canReplace");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("pasted"); // what Replace hands on, where it shows
        const QStringList all{"copyButton", "replaceButton", "speakButton", "closeButton"};
        const QStringList noReplace{"copyButton", "speakButton", "closeButton"};
        const QStringList copyClose{"copyButton", "closeButton"};
        const ZubExecutionResult translation = fixtures::translation();
        QTest::newRow("translation") << translation << true << all << translation.outputText;
        // Clearing standsInForInput hides Replace, even though replacing is otherwise allowed.
        ZubExecutionResult offline = translation;
        offline.standsInForInput = false;
        QTest::newRow("offline translation: statistics and a notice") << offline << true << noReplace << QString();
        // Offline results followed by a notice: only the result goes over the selection.
        const auto withNotice = [](ZubActionKind kind, const QString& part, const QString& notice) {
            ZubExecutionResult r = fixtures::result(kind, part + notice);
            r.standInPart = part;
            return r;
        };
        QTest::newRow("offline grammar: the cleaned text")
            << withNotice(ZubActionKind::fixGrammar, QStringLiteral("Invoice: 4250 + 20% is due."),
                          QStringLiteral("\n\n[Offline Mode] Applied whitespace cleanup."))
            << true << all << QStringLiteral("Invoice: 4250 + 20% is due.");
        QTest::newRow("offline summary: the extract")
            << withNotice(ZubActionKind::summarize, QStringLiteral("• One two three four five."),
                          QStringLiteral("\n\n[Offline Extractive Preview · 5 words] Enable Local Ollama."))
            << true << all << QStringLiteral("• One two three four five.");
        // canReplace set to false hides Replace even for a translation that could stand in for the
        // input.
        QTest::newRow("from clipboard") << translation << false << noReplace << QString();
        QTest::newRow("explain never replaces")
            << fixtures::result(ZubActionKind::explain, QStringLiteral("An idiom.")) << true << noReplace << QString();
        QTest::newRow("error") << fixtures::result(ZubActionKind::translate, QStringLiteral("No network."), true) << true
                               << noReplace << QString();
        // An empty error loses Speak as well as Replace, leaving only Copy and Close.
        QTest::newRow("empty error") << fixtures::result(ZubActionKind::translate, QString(), true) << true << copyClose
                                     << QString();
        // Empty plain-copy output keeps Replace but drops Speak.
        QTest::newRow("empty output") << fixtures::result(ZubActionKind::plainCopy, QString()) << true
                                      << QStringList{"copyButton", "replaceButton", "closeButton"} << QString();
        // A QR result offers Save instead of Replace and Speak. When its data cannot be decoded
        // (next row), Save goes too.
        QTest::newRow("qr") << fixtures::qrResult() << true << QStringList{"copyButton", "saveQRButton", "closeButton"}
                            << QString();
        QTest::newRow("qr unreadable") << fixtures::qrResult(QByteArray("not a png")) << true << copyClose << QString();
    }

    // Builds the view only after the state already holds the result, so the first layout of the
    // card is what is checked. Replace is clicked only when it is expected to be visible, and it
    // must produce exactly one call carrying the pasted text.
    void resultButtonsPerKind()
    {
        QFETCH(ZubExecutionResult, result);
        QFETCH(bool, canReplace);
        QFETCH(QStringList, buttons);
        QFETCH(QString, pasted);
        ZubFloatingBarState state;
        present(state);
        state.setCanReplaceInPlace(canReplace);
        state.setResult(result);
        Calls calls;
        ZubFloatingBarContentView view(&state, callbacks(calls), QuorProductPalette::deepCoral);
        view.resize(608, 294);
        view.show();
        QStringList expected = buttons;
        expected.sort();
        QStringList actual = visibleButtons(view);
        actual.sort();
        QCOMPARE(actual, expected);
        if (buttons.contains(QStringLiteral("replaceButton"))) {
            view.findChild<QAbstractButton*>(QStringLiteral("replaceButton"))->click();
            QCOMPARE(calls.replaced, QStringList{pasted});
        }
    }

    // Checks the result card's texts and symbols in English, then checks that speaking and a
    // switch to Turkish change them.
    void resultCardTexts()
    {
        ZubFloatingBarState state;
        present(state);
        state.setResult(fixtures::translation());
        ZubFloatingBarPresentation p = ZubFloatingBarPresentation::make(state);
        QCOMPARE(p.card, Card::result);
        QCOMPARE(p.result->languageCapsule, QStringLiteral("EN → TR"));
        QCOMPARE(p.result->duration, QStringLiteral("842 ms"));
        QCOMPARE(p.result->headerSymbol, QStringLiteral("globe"));
        QCOMPARE(p.result->speakTitle, QStringLiteral("Speak"));
        QCOMPARE(p.result->speakSymbol, QStringLiteral("speaker.wave.2.fill"));
        QVERIFY(!p.result->speakIsActive);

        // While speaking, the speak control turns into a stop control, with its own title and
        // symbol, and is flagged as active.
        state.setIsSpeaking(true);
        state.setLanguage(QuorLanguage::tr);
        p = ZubFloatingBarPresentation::make(state);
        QCOMPARE(p.result->speakTitle, QStringLiteral("Durdur"));
        QCOMPARE(p.result->speakSymbol, QStringLiteral("stop.fill"));
        QVERIFY(p.result->speakIsActive);
        QCOMPARE(p.result->copyTitle, QStringLiteral("Kopyala"));
        QCOMPARE(p.result->replaceTitle, QStringLiteral("Değiştir"));
        QCOMPARE(p.result->closeTitle, QStringLiteral("Kapat"));

        // A card still open when the interface language changes shows its title in the new one,
        // a case transform's style included.
        ZubExecutionResult cased = fixtures::result(ZubActionKind::caseTransform, QStringLiteral("HELLO"), false);
        // actionTitle already holds the English title with its style. The Turkish title is built
        // from actionTitleTR plus the style's display name in Turkish, so an open card follows a
        // change of interface language.
        cased.actionTitle = QStringLiteral("Case · UPPERCASE");
        cased.actionTitleEN = QStringLiteral("Case");
        cased.actionTitleTR = QStringLiteral("Harf");
        cased.titleCaseStyle = ZubCaseTransformStyle::uppercase;
        state.setResult(cased);
        p = ZubFloatingBarPresentation::make(state);
        QCOMPARE(p.result->title,
                 QStringLiteral("Harf · ") + ZubCaseTransformStyles::displayName(ZubCaseTransformStyle::uppercase, QuorLanguage::tr));
        // The text body is named after the action in the same language; its value is the output.
        QCOMPARE(p.result->outputName, QStringLiteral("Sonuç: ") + p.result->title);
        state.setLanguage(QuorLanguage::en);
        QCOMPARE(ZubFloatingBarPresentation::make(state).result->title, QStringLiteral("Case · UPPERCASE"));
        QCOMPARE(ZubFloatingBarPresentation::make(state).result->outputName, QStringLiteral("Result: Case · UPPERCASE"));
        state.setLanguage(QuorLanguage::tr);

        ZubExecutionResult error = fixtures::result(ZubActionKind::summarize, QStringLiteral("The provider refused."), true);
        error.detectedLanguageCode = QStringLiteral("en"); // one code alone gives no capsule
        state.setResult(error);
        p = ZubFloatingBarPresentation::make(state);
        QVERIFY(p.result->isError);
        // An error swaps the header symbol for a warning triangle.
        QCOMPARE(p.result->headerSymbol, QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(p.result->languageCapsule, std::nullopt);
    }

    // A cached image takes precedence over decoding the result's data: the fixture decodes to
    // 25×25, but a 7×7 cache is what appears. With neither a cache nor decodable data there is no
    // image at all.
    void qrImageComesFromTheCacheOrTheData()
    {
        ZubFloatingBarState state;
        present(state);
        state.setResult(fixtures::qrResult());
        QCOMPARE(ZubFloatingBarPresentation::make(state).result->qrImage->size(), QSize(25, 25));
        QImage cached(7, 7, QImage::Format_RGB32);
        cached.fill(Qt::black);
        state.setCachedQRImage(cached);
        QCOMPARE(ZubFloatingBarPresentation::make(state).result->qrImage->size(), QSize(7, 7));
        // Undecodable data and no cache: the text body.
        state.setCachedQRImage(std::nullopt);
        state.setResult(fixtures::qrResult(QByteArray("garbage")));
        QVERIFY(!ZubFloatingBarPresentation::make(state).result->qrImage);
    }

    // Clicks every control once and then checks each callback. The dismiss icon and the close
    // button both count as a dismiss, which makes 2 before the Escape key adds a third.
    void controlsCallBack()
    {
        ZubFloatingBarState state;
        present(state);
        const ZubExecutionResult translation = fixtures::translation();
        state.setResult(translation);
        Calls calls;
        ZubFloatingBarContentView view(&state, callbacks(calls), QuorProductPalette::deepCoral);
        view.resize(608, 294);
        view.show();
        // Looks the button up again on every click, because a state change can rebuild the card
        // and replace its buttons.
        const auto click = [&view](const QString& name) {
            auto* button = view.findChild<QAbstractButton*>(name);
            QVERIFY2(button != nullptr, qPrintable(name));
            button->click();
        };
        click(QStringLiteral("copyButton"));
        click(QStringLiteral("replaceButton"));
        click(QStringLiteral("speakButton"));
        click(QStringLiteral("languageBadge"));
        click(QStringLiteral("dismissIcon"));
        click(QStringLiteral("closeButton"));
        // Pill object names are "pill:" followed by the action's UUID without braces.
        click(QStringLiteral("pill:") + state.actions()[2].id.toString(QUuid::WithoutBraces));
        QCOMPARE(calls.copied, QList<ZubExecutionResult>{translation});
        QCOMPARE(calls.replaced, QStringList{translation.outputText});
        QCOMPARE(calls.spoken.size(), 1);
        QCOMPARE(calls.cycled, 1);
        QCOMPARE(calls.dismissed, 2);
        QCOMPARE(calls.selected, QList<ZubActionDefinition>{state.actions()[2]});

        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(calls.dismissed, 3); // once per press

        // Switching to a QR result rebuilds the card, so the Save button only exists from this
        // point on.
        state.setResult(fixtures::qrResult());
        click(QStringLiteral("saveQRButton"));
        QCOMPARE(calls.saved, QList<QByteArray>{fixtures::qrPNG()});
    }

    // The speak callback toggles isSpeaking, which rebuilds the card while its button is still
    // handling the release. Two presses must each reach the callback once, leave speaking off
    // again, and leave exactly one speakButton behind.
    void aButtonWhoseClickRebuildsTheCardSurvivesIt()
    {
        // Speak flips the speaking state at once, which rebuilds the result card around the very
        // button being released.
        ZubFloatingBarState state;
        present(state);
        state.setResult(fixtures::translation());
        Calls calls;
        ZubFloatingBarContentView::Callbacks c = callbacks(calls);
        c.onSpeakResult = [&state, &calls](const ZubExecutionResult& r) {
            calls.spoken << r;
            state.setIsSpeaking(!state.isSpeaking());
        };
        ZubFloatingBarContentView view(&state, c, QuorProductPalette::deepCoral);
        view.resize(608, 294);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int press = 0; press < 2; ++press) {
            auto* speak = view.findChild<QAbstractButton*>(QStringLiteral("speakButton"));
            QVERIFY(speak != nullptr && speak->isVisible());
            QTest::mouseClick(speak, Qt::LeftButton, {}, speak->rect().center());
            // Flushes widgets queued with deleteLater, so the next findChild sees only the rebuilt
            // card and not the old one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(calls.spoken.size(), 2);
        QVERIFY(!state.isSpeaking());
        // A single speakButton shows that old cards are removed and not stacked up.
        QCOMPARE(view.findChildren<QAbstractButton*>(QStringLiteral("speakButton")).size(), 1);
    }

    // Replace shows that it is under way, to the eye and to a screen reader, and is not pressed
    // twice; the card around it stays as it was.
    void replaceShowsItIsUnderWay()
    {
        // The callback sets isReplacing, just as the owner of the state would. The view must then
        // mark Replace as busy and disabled in place, without rebuilding the card.
        ZubFloatingBarState state;
        present(state);
        state.setLanguage(QuorLanguage::tr);
        state.setResult(fixtures::translation());
        Calls calls;
        ZubFloatingBarContentView::Callbacks c = callbacks(calls);
        c.onReplaceSelection = [&state, &calls](const QString& text) {
            calls.replaced << text;
            state.setIsReplacing(true);
        };
        ZubFloatingBarContentView view(&state, c, QuorProductPalette::deepCoral);
        view.resize(608, 294);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* replace = view.findChild<QuorStyledButton*>(QStringLiteral("replaceButton"));
        QVERIFY(replace != nullptr);
        // The accessible interface is fetched once and then read again after each change; this
        // works only because the same button object stays in the view.
        const QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(replace);
        QVERIFY(reader != nullptr);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Değiştir"));
        QVERIFY(!reader->state().busy);
        QTest::mouseClick(replace, Qt::LeftButton, {}, replace->rect().center());
        // The second click lands on a disabled button, so exactly one replace call is recorded.
        QTest::mouseClick(replace, Qt::LeftButton, {}, replace->rect().center());
        QCOMPARE(calls.replaced.size(), 1);
        QCOMPARE(view.findChild<QuorStyledButton*>(QStringLiteral("replaceButton")), replace);
        QVERIFY(replace->isBusy());
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Değiştiriliyor…"));
        QVERIFY(reader->state().busy);
        QVERIFY(reader->state().disabled);
        // Only Replace is disabled; the other buttons in the card stay usable.
        QVERIFY(view.findChild<QAbstractButton*>(QStringLiteral("copyButton"))->isEnabled());
        // Clearing the flag restores the normal name and the enabled, non-busy state.
        state.setIsReplacing(false);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Değiştir"));
        QVERIFY(!replace->isBusy() && replace->isEnabled());
    }

    // The spy counts only this case's four writes: executing on, executing off, the result, and
    // the cleared code. Any write made by the view itself would raise the count.
    void viewFollowsTheStateAndWritesNothing()
    {
        ShownBar shown;
        ZubFloatingBarState& state = shown.state;
        ZubFloatingBarContentView& view = shown.view;
        QSignalSpy changed(&state, &ZubFloatingBarState::changed);
        // The running card exists from the start and is only hidden. The result card, by contrast,
        // is created only while a result is set, so findChild returns null while the view is
        // running.
        auto* running = view.findChild<QWidget*>(QStringLiteral("runningCard"));
        QVERIFY(running->isHidden());
        state.setIsExecuting(true);
        QVERIFY(!running->isHidden());
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("resultCard")) == nullptr);
        state.setIsExecuting(false);
        state.setResult(fixtures::translation());
        QVERIFY(running->isHidden());
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("resultCard")) != nullptr);
        auto* badge = view.findChild<QAbstractButton*>(QStringLiteral("languageBadge"));
        QCOMPARE(badge->text(), QStringLiteral("EN→TR"));
        state.setDetectedLanguageCode(std::nullopt);
        // Losing the detected code hides the badge instead of blanking its text.
        QVERIFY(badge->isHidden());
        QCOMPARE(changed.count(), 4); // only the test's own writes
        // The surfaces cover the pill row and the card, not the gap between them.
        const QPainterPath shape = view.surfaceShape();
        QVERIFY(shape.contains(QPointF(300, 20)));
        QVERIFY(!shape.contains(QPointF(2, 2)));
    }

    // Fourteen pills in a 360-wide view overflow the row, so the scroll bar gets a range. The
    // pills' viewport must start to the right of the badge, and a new presentation must reset the
    // scroll position to 0.
    void pillRowStartsAtItsFirstPillBesideTheBadge()
    {
        ZubFloatingBarState state;
        present(state, 14);
        state.setDetectedLanguageCode(QStringLiteral("de"));
        state.setTargetLanguage(ZubTargetLanguage::autoFlipTREN);
        Calls calls;
        ZubFloatingBarContentView view(&state, callbacks(calls), QuorProductPalette::deepCoral);
        view.resize(360, 60);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("pillScroll"));
        auto* badge = view.findChild<QAbstractButton*>(QStringLiteral("languageBadge"));
        const auto inView = [&view](const QWidget* widget) {
            return QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size());
        };
        QVERIFY(inView(scroll->viewport()).left() > inView(badge).right());

        QScrollBar* bar = scroll->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        state.setIsPresented(false);
        state.setIsPresented(true);
        QCOMPARE(bar->value(), 0);
    }

    void aLongPillRowMakesPillsOnlyAroundWhatIsInSight()
    {
        QList<ZubActionDefinition> actions = fixtures::actions(13);
        // Starts after the 13 fixture actions and adds custom actions up to 3000, each with its
        // index as its last argument.
        for (qsizetype i = actions.size(); i < 3000; ++i) {
            actions.append(ZubActionDefinition::make(QUuid::createUuid(), ZubActionKind::customAI,
                                                     QStringLiteral("Custom %1").arg(i), QStringLiteral("Özel %1").arg(i),
                                                     QStringLiteral("sparkles"), true, QStringLiteral("Reply %1").arg(i),
                                                     static_cast<int>(i)));
        }
        ZubFloatingBarState state;
        present(state, 0);
        state.setActions(actions);
        Calls calls;
        ZubFloatingBarContentView view(&state, callbacks(calls), QuorProductPalette::deepCoral);
        view.resize(660, 50);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto pill = [&view](const ZubActionDefinition& action) {
            return view.findChild<QAbstractButton*>(QStringLiteral("pill:") + action.id.toString(QUuid::WithoutBraces));
        };
        const auto pills = [&view] { return view.findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^pill:"))); };
        QVERIFY(pill(actions.first()) != nullptr);
        QVERIFY(pill(actions.last()) == nullptr);
        // Only pills near the visible area are created: the first exists, the last does not, and
        // fewer than 100 exist in total.
        QVERIFY(pills().size() < 100);

        // The row scrolls over all of them, and the pills come with what is in sight.
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("pillScroll"));
        QScrollBar* bar = scroll->horizontalScrollBar();
        // The scroll range covers every action before those actions are built: 3000 × 40 means a
        // range of more than 120000 pixels. QTRY retries because the range can settle after the
        // first layout.
        QTRY_VERIFY(bar->maximum() > 3000 * 40);
        // Pills not measured yet count as wide as those measured: the end is where scrolling stops.
        QVERIFY(quorWaitFor([&] {
            bar->setValue(bar->maximum());
            return pill(actions.last()) != nullptr;
        }));
        QTRY_VERIFY(pill(actions.first()) == nullptr && pills().size() < 100);
        QAbstractButton* last = pill(actions.last());
        // The last pill's centre must lie inside the viewport, so scrolling to the end actually
        // brings it into sight.
        QVERIFY(scroll->viewport()->rect().contains(QRect(last->mapTo(scroll->viewport(), QPoint()), last->size()).center()));
        last->click();
        QCOMPARE(calls.selected, QList<ZubActionDefinition>{actions.last()});
        // Back a few screens, the pills made on the way keep the row's order for a screen reader.
        bar->setValue(bar->maximum() - 3 * scroll->viewport()->width());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QAbstractButton*> made = pills();
        QVERIFY(!made.isEmpty() && made.size() < 100);
        QVERIFY(std::is_sorted(made.cbegin(), made.cend(),
                               [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); }));

        // A new showing starts at the first pills again.
        state.setIsPresented(false);
        state.setIsPresented(true);
        QCOMPARE(bar->value(), 0);
        // After the reset, the first pills are created again and the last is dropped.
        QTRY_VERIFY(pill(actions.first()) != nullptr && pill(actions.last()) == nullptr);
    }

    void frostedCorners()
    {
        // A capsule's radius is half its height (44 gives 22, 60 gives 30). A rounded style keeps
        // its fixed radius at any height, and the equality operators tell the two kinds apart.
        const auto capsule = ZubVibrancyCornerStyle::capsule();
        QCOMPARE(capsule.cornerRadius(44), 22.0);
        QCOMPARE(capsule.cornerRadius(60), 30.0);
        QCOMPARE(ZubVibrancyCornerStyle::rounded(16).cornerRadius(300), 16.0);
        QCOMPARE(ZubVibrancyCornerStyle::rounded(0), ZubVibrancyCornerStyle::rounded(0));
        QVERIFY(ZubVibrancyCornerStyle::rounded(0) != capsule);
        QCOMPARE(capsule, ZubVibrancyCornerStyle::capsule());
        // The capsule's shape leaves its corners out; the card's keeps a 16-point radius.
        const QPainterPath pill = ZubFrostedGlassCapsule::shape(QRectF(0, 0, 200, 44));
        // With a 22-point radius, (3,3) falls in the cut-off corner while (22,3) lies inside the
        // top edge. The card's 16-point radius gives the same pair at (2,2) and (17,2).
        QVERIFY(!pill.contains(QPointF(3, 3)));
        QVERIFY(pill.contains(QPointF(22, 3)));
        const QPainterPath card = ZubFrostedGlassCard::shape(QRectF(0, 0, 200, 100), 16);
        QVERIFY(!card.contains(QPointF(2, 2)));
        QVERIFY(card.contains(QPointF(17, 2)));
    }

    // The repeated phrase has 29 characters, so 520000 copies make 15,080,000 characters.
    void aHugeResultShowsItsStartAtOnceAndActsOnTheWhole()
    {
        // 15 MB of answer in one paragraph: a text view would lay all of it out.
        ZubExecutionResult huge = fixtures::result(ZubActionKind::summarize,
                                                   QStringLiteral("Uzun bir yanıt, long answer. ").repeated(520000));
        ShownBar shown;
        ZubFloatingBarContentView& view = shown.view;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QElapsedTimer clock;
        clock.start();
        shown.state.setResult(huge);
        QCoreApplication::processEvents();
        view.repaint();
        const qint64 shownAfter = clock.elapsed();
        // The time covers setResult, one pass of the event loop and a forced repaint, and must
        // stay under 2000 ms.
        QVERIFY2(shownAfter < 2000, qPrintable(QStringLiteral("%1 ms").arg(shownAfter)));
        const QString preview = outputText(view);
        // The body shows the start of the output, cut at shownCharacters, plus a closing notice
        // under 200 characters that ends with the quoted sentence.
        QVERIFY(huge.outputText.startsWith(preview.left(ZubResultTextPreview::shownCharacters)));
        QVERIFY(preview.size() < ZubResultTextPreview::shownCharacters + 200);
        QVERIFY(preview.endsWith(QStringLiteral("Copy and Replace use all of it.)")));
        view.findChild<QAbstractButton*>(QStringLiteral("copyButton"))->click();
        view.findChild<QAbstractButton*>(QStringLiteral("replaceButton"))->click();
        // Copy and Replace both receive the full output, not the shortened preview.
        QCOMPARE(shown.calls.copied.value(0).outputText.size(), huge.outputText.size());
        QCOMPARE(shown.calls.replaced.value(0).size(), huge.outputText.size());
        // A result of ordinary size is shown whole.
        QCOMPARE(ZubResultTextPreview::make(QStringLiteral("short"), QuorLanguage::tr), QStringLiteral("short"));
    }

    // Walks one view through its collapsed, running, result, error, QR and Turkish speaking looks.
    // Each step resizes the view to that card's height, writes a screenshot, and checks the
    // widgets that should appear.
    void screenshots()
    {
        ZubFloatingBarState state;
        Calls calls;
        // Here the view is built before present, so everything it shows has to come from state
        // changes made after it was constructed.
        ZubFloatingBarContentView view(&state, callbacks(calls), QuorProductPalette::deepCoral);
        present(state, 6);
        view.resize(608, 50);
        view.show();
        const QImage collapsed = shoot(view, QStringLiteral("floatingbar-1-collapsed"));
        QVERIFY(!collapsed.isNull());
        QCOMPARE(view.findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^pill:"))).size(), 6);
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("resultCard")) == nullptr);

        state.setActiveActionID(state.actions()[0].id);
        state.setIsExecuting(true);
        view.resize(608, 140);
        QVERIFY(!shoot(view, QStringLiteral("floatingbar-2-running")).isNull());
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("runningCard"))->isVisible());
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("runningPreview"))->isVisible());
        // The fixture sentence is under the 72-character limit, so the preview equals the source
        // text.
        QCOMPARE(ZubFloatingBarPresentation::make(state).runningPreview, state.sourceText());

        state.setIsExecuting(false);
        state.setResult(fixtures::translation());
        view.resize(608, 294);
        const QImage result = shoot(view, QStringLiteral("floatingbar-3-result"));
        QVERIFY(!result.isNull());
        QCOMPARE(outputText(view), fixtures::translation().outputText);
        QCOMPARE(visibleButtons(view).size(), 4);

        state.setResult(fixtures::result(ZubActionKind::translate,
                                         QStringLiteral("The translation service could not be reached."), true));
        const QImage error = shoot(view, QStringLiteral("floatingbar-4-error"));
        QVERIFY(!error.isNull());
        QCOMPARE(outputText(view), QStringLiteral("The translation service could not be reached."));
        // The error image must differ from the result image, so the error look really changes what
        // is drawn.
        QVERIFY(error != result);

        state.setActiveActionID(state.actions()[5].id);
        // Fills the cache from the fixture PNG, which the presentation prefers over decoding the
        // result's data.
        state.setCachedQRImage(QImage::fromData(fixtures::qrPNG(), "PNG"));
        state.setResult(fixtures::qrResult());
        view.resize(608, 348);
        QVERIFY(!shoot(view, QStringLiteral("floatingbar-5-qr")).isNull());
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("qrImage"))->isVisible());
        QVERIFY(view.findChild<QAbstractButton*>(QStringLiteral("saveQRButton"))->isVisible());

        state.setLanguage(QuorLanguage::tr);
        state.setIsSpeaking(true);
        // The cache is cleared before going back to the translation result.
        state.setCachedQRImage(std::nullopt);
        state.setResult(fixtures::translation());
        view.resize(608, 294);
        const QImage turkish = shoot(view, QStringLiteral("floatingbar-6-turkish-speaking"));
        QVERIFY(!turkish.isNull());
        QCOMPARE(view.findChild<QAbstractButton*>(QStringLiteral("copyButton"))->text(), QStringLiteral("Kopyala"));
        QCOMPARE(view.findChild<QAbstractButton*>(QStringLiteral("speakButton"))->text(), QStringLiteral("Durdur"));
        // The Turkish speaking image must differ from the English result image.
        QVERIFY(turkish != result);
    }
};

QUOR_TEST_MAIN(TestZubFloatingBarContent)
#include "tst_zubfloatingbarcontent.moc"
