/*
 * Drives the studio main window over a FakeStudioModel and checks what a user would see: which tab
 * page is built, kept or replaced, where focus and scrolling land, whether every tab fits a small
 * screen, and how header titles, controls, the toast banner, the version sheet and the Tab key
 * follow the model. Each test builds its own model and then its view on the stack, so the view is
 * destroyed before the model it reads. Tests that bring the settings tab on screen wait for the
 * catalog and credits refreshes to end before returning. The last test saves screenshots of every
 * tab in English and Turkish.
 */
#include "FakeStudioModel.h"
#include "StudioFixtures.h"

#include "QuorZubApp/ViewModels/ZubStudioViewModel.h"
#include "QuorZubApp/Views/Studio/MainZubStudioView.h"
#include "QuorZubApp/Views/Studio/ZubPlaygroundView.h"
#include "QuorZubApp/Views/Studio/ZubSettingsView.h"

#include "QuorKit/Cloud/QuorCreditsAccountStore.h"
#include "QuorKit/Design/QuorKeyboardAccess.h"
#include "QuorKit/Design/QuorKeyboardReach.h"
#include "QuorKit/Design/QuorToastBanner.h"
#include "QuorKit/UI/Feedback/QuorVersionAndLogsView.h"
#include "Support/QuorTestSupport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>

#include <cerrno>

namespace {
// Tab buttons are found by the object name "tab:" plus the enum's integer value; a missing button
// gives null.
QAbstractButton* tabButton(const QWidget& view, ZubStudioTab tab)
{
    return view.findChild<QAbstractButton*>(QStringLiteral("tab:") + QString::number(static_cast<int>(tab)));
}

// Titles come back in header order, read from each button's accessible name; a missing button
// would be dereferenced here.
QStringList tabTitles(const MainZubStudioView& view)
{
    QStringList titles;
    for (const ZubStudioTab tab : ZubStudioHeaderPresentation::tabOrder()) {
        titles << tabButton(view, tab)->accessibleName();
    }
    return titles;
}

ZubHistoryRecord record(bool pinned)
{
    // Every record copies the same translation fixture; only the pin is set here, and callers
    // change the rest.
    ZubHistoryRecord r = ZubHistoryRecord::fromResult(studio_fixtures::translation());
    r.isPinned = pinned;
    return r;
}
// Records of several kinds: a pinned translation, a failed custom action, a spoken text, a QR code.
QList<ZubHistoryRecord> screenshotHistory()
{
    ZubHistoryRecord translation = record(true);
    ZubHistoryRecord failure = record(false);
    failure.actionKind = ZubActionKind::customAI;
    failure.actionTitle = QStringLiteral("Polite Slack Reply");
    failure.inputText = QStringLiteral("can we move the review to thursday? the build is still red");
    failure.outputText = QStringLiteral("Could not reach the local AI server at 127.0.0.1:11434. Start Ollama or "
                                        "choose another provider in Settings.");
    failure.detectedLanguageCode = QStringLiteral("en");
    // Records for actions that do not translate carry no target language.
    failure.targetLanguageCode.reset();
    failure.isError = true;
    failure.durationMs = 31;
    ZubHistoryRecord speech = record(false);
    speech.actionKind = ZubActionKind::speak;
    speech.actionTitle = QStringLiteral("Speak");
    speech.inputText = QStringLiteral("Merhaba, bugün nasılsın?");
    speech.outputText = speech.inputText;
    speech.targetLanguageCode.reset();
    speech.durationMs = 4;
    // The QR record is built from its own fixture, not from the translation one.
    ZubHistoryRecord qr = ZubHistoryRecord::fromResult(studio_fixtures::qrResult());
    // Long texts: an address without spaces wraps anywhere; outputs stop after four lines.
    ZubHistoryRecord link = record(false);
    link.actionKind = ZubActionKind::cleanURL;
    link.actionTitle = QStringLiteral("Clean URL");
    link.inputText = QStringLiteral("https://tallowmer.com/quorzub/releases/2026/12/linux-build-notes?version=1&utm_source="
                                    "twitter&utm_medium=social&utm_campaign=launch&fbclid=IwAR2abcDEFghiJKLmnoPQRstuVWXyz"
                                    "0123456789&si=xyz99#features-and-known-limits");
    link.outputText = QStringLiteral("https://tallowmer.com/quorzub/releases/2026/12/linux-build-notes?version=1"
                                     "#features-and-known-limits");
    link.detectedLanguageCode.reset();
    link.targetLanguageCode.reset();
    link.durationMs = 2;
    ZubHistoryRecord summary = record(false);
    summary.actionKind = ZubActionKind::summarize;
    summary.actionTitle = QStringLiteral("Summarize");
    summary.inputText = QStringLiteral("Meeting notes, Tuesday.\nAttendees: Ada, Deniz, Mert.\nWe reviewed the Linux port "
                                       "of the selection bar and agreed on the release plan.");
    summary.outputText = QStringLiteral("- The Linux port is feature complete.\n- XWayland sessions work with limits.\n"
                                        "- Release candidate on Friday.\n- Deniz writes the notes.\n- Mert checks the "
                                        "keyring on KDE.\n- Next review in two weeks.");
    summary.detectedLanguageCode = QStringLiteral("en");
    summary.targetLanguageCode.reset();
    summary.durationMs = 1840;
    // The list order is the one the history page is given.
    QList<ZubHistoryRecord> records{translation, link, summary, failure, speech, qr};
    // A fixed clock keeps the screenshots the same from run to run.
    const QDateTime now(QDate(2026, 12, 9), QTime(14, 32), Qt::UTC);
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Each record is ten minutes older than the one before it, so the sixth is 50 minutes
        // older than the first and the list runs newest first.
        records[i].createdAt = now.addSecs(-600 * i);
    }
    return records;
}
} // namespace

class TestMainZubStudioView : public QObject {
    Q_OBJECT
private slots:
    // The current language is global, so it is reset before each test; a test that switches to
    // Turkish cannot leak into the next one.
    void init() { QuorLanguages::setCurrent(QuorLanguage::en); }

    // A new tab must replace the page widget, while the old page only has to be gone by the time
    // QUOR_TRY_VERIFY stops polling its QPointer.
    void switchingTabsRebuildsTheTab()
    {
        FakeStudioModel model;
        MainZubStudioView view(model, Qt::magenta);
        view.resize(1160, 740);
        view.show();
        QCOMPARE(view.shownTab(), ZubStudioTab::playground);
        QVERIFY(qobject_cast<ZubPlaygroundView*>(view.tabView()));
        QPointer<QWidget> playground = view.tabView();

        tabButton(view, ZubStudioTab::settings)->click();
        QCOMPARE(model.selectedTab(), ZubStudioTab::settings);
        QVERIFY(qobject_cast<ZubSettingsView*>(view.tabView()));
        QUOR_TRY_VERIFY(playground.isNull());
        // Short-lived form text belongs to the tab and goes with it.
        auto* field = view.tabView()->findChild<QLineEdit*>(QStringLiteral("manualBundleID"));
        field->setText(QStringLiteral("org.example.editor"));
        // The typed text is readable through the settings view itself, not only through the line
        // edit.
        QCOMPARE(static_cast<ZubSettingsView*>(view.tabView())->manualBundleID(), QStringLiteral("org.example.editor"));
        tabButton(view, ZubStudioTab::actions)->click();
        QCOMPARE(view.tabView()->objectName(), QStringLiteral("actionsTab"));
        tabButton(view, ZubStudioTab::settings)->click();
        // Coming back builds a fresh settings page, so the typed bundle id is gone from both the
        // view and its field.
        QCOMPARE(static_cast<ZubSettingsView*>(view.tabView())->manualBundleID(), QString());
        QVERIFY(view.tabView()->findChild<QLineEdit*>(QStringLiteral("manualBundleID"))->text().isEmpty());

        // A tab chosen elsewhere moves both the highlight and the content.
        model.setSelectedTab(ZubStudioTab::history);
        QCOMPARE(view.tabView()->objectName(), QStringLiteral("historyTab"));
        // Index 2 of the presented tabs is history and index 3 is settings, which was active just
        // before.
        QVERIFY(view.presentation().tabs[2].isActive);
        QVERIFY(!view.presentation().tabs[3].isActive);
        // The same tab again keeps its view.
        QPointer<QWidget> history = view.tabView();
        tabButton(view, ZubStudioTab::history)->click();
        // Clicking the active tab must not rebuild it: the page is the very same widget.
        QCOMPARE(view.tabView(), history.data());
        // The settings tab's AI card refreshed the catalog as it came on screen: that work ends
        // before its store goes, or it outlives the test.
        QUOR_TRY_VERIFY(!model.catalogStore().isSyncing() && !model.creditsStore().isRefreshing());
    }

    // The studio opens with the keyboard in the playground's text, and the long settings column
    // is where the user left it when they come back to it from another tab.
    void theStudioStartsInTheTextAndTheSettingsKeepTheirPlace()
    {
        FakeStudioModel model;
        MainZubStudioView view(model, Qt::magenta);
        view.resize(1160, 740);
        view.show();
        // Focus is only meaningful once the window is active, so the check waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(QApplication::focusWidget(), view.tabView()->findChild<QWidget*>(QStringLiteral("editor")));

        tabButton(view, ZubStudioTab::settings)->click();
        // Waits until the settings page is tall enough that 300 is a reachable scroll value;
        // otherwise setValue would be clamped and the later check would prove nothing.
        QUOR_TRY_VERIFY(view.tabScrollArea()->verticalScrollBar()->maximum() > 300);
        view.tabScrollArea()->verticalScrollBar()->setValue(300);
        tabButton(view, ZubStudioTab::actions)->click();
        // Another tab starts at the top rather than taking over the settings offset.
        QCOMPARE(view.tabScrollArea()->verticalScrollBar()->value(), 0);
        tabButton(view, ZubStudioTab::settings)->click();
        // The kept position is polled for, since it may be put back only after the rebuilt page is
        // laid out.
        QUOR_TRY_COMPARE(view.tabScrollArea()->verticalScrollBar()->value(), 300);
        QUOR_TRY_VERIFY(!model.catalogStore().isSyncing() && !model.creditsStore().isRefreshing());
    }

    // Every tab still lays out in the room a 1024x768 screen leaves under a panel and a frame; the
    // header leaves out its product name and tab icons to get there, and shows them when there is room.
    void everyTabFitsASmallScreen()
    {
        // Both languages are checked, because labels change length with the language.
        for (const QuorLanguage language : {QuorLanguage::en, QuorLanguage::tr}) {
            FakeStudioModel model;
            model.setLanguage(language);
            MainZubStudioView view(model, Qt::magenta);
            const auto header = [&view] { return view.findChild<QWidget*>(QStringLiteral("studioHeader")); };
            // Measured unshown, so the settings tab starts no work of its own.
            for (const ZubStudioTab tab : ZubStudioHeaderPresentation::tabOrder()) {
                model.setSelectedTab(tab);
                // The size hint is read while the view is hidden, so each tab is measured from its
                // layout alone.
                const QSize content = view.tabView()->minimumSizeHint();
                // The failure message names the tab's enum value and the size it asked for.
                QVERIFY2(content.width() <= 1008 && header()->minimumSizeHint().height() + content.height() <= 640,
                         qPrintable(QStringLiteral("tab %1 needs %2x%3").arg(static_cast<int>(tab)).arg(content.width()).arg(content.height())));
            }
            model.setSelectedTab(ZubStudioTab::history);
            // As in the studio window, whose minimum is the screen's, not the layout's.
            view.setMinimumSize(600, 400);
            view.resize(1008, 640);
            view.show();
            const auto productName = [&header] {
                const QList<QLabel*> labels = header()->findChildren<QLabel*>();
                // The label is dereferenced unchecked, so the header must hold a product-name
                // label even while it is hidden.
                return *std::find_if(labels.begin(), labels.end(),
                                     [](const QLabel* label) { return label->text() == QStringLiteral("QuorZub"); });
            };
            // At 1008 pixels wide the header is in its compact form.
            QVERIFY(productName()->isHidden());
            QVERIFY2(header()->minimumSizeHint().width() <= 1008, qPrintable(QString::number(header()->minimumSizeHint().width())));
            // Where the details come back, they fit too.
            view.resize(ZubStudioHeaderPresentation::compactBelow, 740);
            QVERIFY(!productName()->isHidden());
            QVERIFY(header()->minimumSizeHint().width() <= ZubStudioHeaderPresentation::compactBelow);
        }
    }

    void tabTitlesCountAtOnce()
    {
        FakeStudioModel model;
        MainZubStudioView view(model, Qt::magenta);
        // The Actions title counts enabled actions only, so disabling the first one drops it by
        // one.
        const qsizetype enabled = model.config().enabledActions().size();
        QCOMPARE(tabTitles(view)[1], QStringLiteral("Actions (%1)").arg(enabled));
        // History counts every record, pinned or not.
        QCOMPARE(tabTitles(view)[2], QStringLiteral("History (0)"));
        ZubConfig config = model.config();
        config.actions[0].isEnabled = false;
        model.setConfig(config);
        QCOMPARE(tabTitles(view)[1], QStringLiteral("Actions (%1)").arg(enabled - 1));
        model.setHistory({record(true), record(false), record(false)});
        QCOMPARE(tabTitles(view)[2], QStringLiteral("History (3)"));

        // Titles follow the model's language at once, while the product name stays the same in
        // Turkish.
        model.setLanguage(QuorLanguage::tr);
        QCOMPARE(tabTitles(view)[2], QStringLiteral("Geçmiş (3)"));
        QCOMPARE(tabTitles(view)[0], QStringLiteral("Oyun Alanı"));
        QCOMPARE(view.presentation().productName, QStringLiteral("QuorZub"));
    }

    void headerControlsActThroughTheModel()
    {
        FakeStudioModel model;
        MainZubStudioView view(model, Qt::magenta);
        auto* pill = view.findChild<QAbstractButton*>(QStringLiteral("autoPill"));
        QCOMPARE(pill->accessibleName(), QStringLiteral("Auto-Zub"));
        // Auto-show starts on, so the first click sends false and the pill relabels itself from
        // the model's change.
        pill->click();
        QCOMPARE(model.calls.filter(QStringLiteral("setAutoShowOnSelection")), QStringList{"setAutoShowOnSelection: false"});
        QCOMPARE(pill->accessibleName(), QStringLiteral("Paused"));
        pill->click();
        // The second click turns auto-show back on, and the pill returns to its first label.
        QVERIFY(model.config().autoShowOnSelection);
        QCOMPARE(pill->accessibleName(), QStringLiteral("Auto-Zub"));

        auto* ocr = view.findChild<QAbstractButton*>(QStringLiteral("ocrButton"));
        ocr->click();
        QCOMPARE(model.count(QStringLiteral("triggerScreenOCRTranslate")), 1);
        // While capturing, the button is disabled and relabelled, so a click never reaches the
        // model and the count stays at 1.
        model.setCapturing(true);
        QCOMPARE(ocr->text(), QStringLiteral("Capturing…"));
        QVERIFY(!ocr->isEnabled());
        ocr->click();
        QCOMPARE(model.count(QStringLiteral("triggerScreenOCRTranslate")), 1);
        model.setCapturing(false);
        QVERIFY(ocr->isEnabled());
        QCOMPARE(ocr->text(), QStringLiteral("OCR Translate"));
    }

    void toastShowsTheModelsMessage()
    {
        FakeStudioModel model;
        MainZubStudioView view(model, Qt::magenta);
        view.resize(1160, 740);
        view.show();
        // No banner exists until the model has a toast.
        QCOMPARE(view.toastBanner(), nullptr);
        model.showToast(QStringLiteral("Type some text in Playground first."), true);
        QVERIFY(view.toastBanner() != nullptr);
        QCOMPARE(view.toastBanner()->message(), QStringLiteral("Type some text in Playground first."));
        QVERIFY(view.toastBanner()->isError());
        // Centred at the bottom, 22 points above the edge.
        const QRect frame = view.toastBanner()->geometry();
        // bottom() is the last pixel row inside the frame, hence the +1 to reach its edge.
        QCOMPARE(frame.bottom() + 1, view.height() - 22);
        // Allows one pixel either way, since halving an odd width cannot centre exactly.
        QVERIFY(std::abs(frame.center().x() - view.width() / 2) <= 1);

        // A message longer than the window is wide shows whole, on more lines, inside the window. It
        // names a folder deep enough to be that long in whatever font the desktop draws it.
        QString folder = QStringLiteral("/home/someone/.local/share/Tallowmer/QuorZub");
        const auto failureIn = [](const QString& folder) {
            return ZubStudioViewModel::configSaveFailureMessage(EACCES, folder, QuorLanguage::en);
        };
        // Adds one folder segment at a time until the message is wider than the window less 20
        // pixels on each side, so the test holds whatever font the desktop uses.
        while (QuorToastBanner::layout(failureIn(folder)).size.width() <= view.width() - 40) {
            folder.prepend(QStringLiteral("/projects"));
        }
        const QString failure = failureIn(folder);
        model.showToast(failure, true);
        const QRect wrapped = view.toastBanner()->geometry();
        // The wrapped banner keeps a 20-pixel margin on both sides and the same distance from the
        // bottom.
        QVERIFY(wrapped.left() >= 20 && wrapped.right() < view.width() - 20);
        QCOMPARE(wrapped.bottom() + 1, view.height() - 22);
        // Laying the message out again at the banner's own width must give the banner's size, and
        // the lines joined must give back the whole message with nothing dropped.
        const QuorToastBanner::Layout laid = QuorToastBanner::layout(failure, wrapped.width());
        QCOMPARE(wrapped.size(), laid.size);
        QVERIFY(laid.lines.size() > 1);
        QCOMPARE(laid.lines.join(QString()), failure);

        model.showToast(QStringLiteral("Copied to clipboard."), false);
        QCOMPARE(view.toastBanner()->message(), QStringLiteral("Copied to clipboard."));
        QVERIFY(!view.toastBanner()->isError());
        // A new message reuses the one banner instead of stacking another.
        QCOMPARE(view.findChildren<QuorToastBanner*>().size(), 1);
        model.clearToast();
        QCOMPARE(view.toastBanner(), nullptr);
        // The banner is unset at once, while the widget itself may linger, hence the polling.
        QUOR_TRY_COMPARE(view.findChildren<QuorToastBanner*>().size(), 0);
    }

    void versionSheetFollowsItsFlag()
    {
        FakeStudioModel model;
        MainZubStudioView view(model, Qt::magenta);
        view.show();
        // The button only sets the flag in the model, and the view opens the sheet from it.
        view.findChild<QAbstractButton*>(QStringLiteral("versionButton"))->click();
        QVERIFY(model.isVersionLogsSheetPresented());
        QDialog* sheet = view.versionSheet();
        QVERIFY(sheet != nullptr);
        // The sheet opens at a fixed 680 by 540.
        QCOMPARE(sheet->size(), QSize(680, 540));
        QVERIFY(sheet->findChild<QuorVersionAndLogsView*>() != nullptr);
        // The control with the keyboard wears its ring from the start, as if Tab had brought it.
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QVERIFY(QApplication::focusWidget() != nullptr && sheet->isAncestorOf(QApplication::focusWidget()));
        // Setting this attribute on the sheet makes the focused control draw its focus ring before
        // any key is pressed.
        QVERIFY(sheet->testAttribute(Qt::WA_KeyboardFocusChange));
        QVERIFY(QuorKeyboardReach::showsFocusRing(QApplication::focusWidget()));
        sheet->findChild<QAbstractButton*>(QStringLiteral("closeButton"))->click();
        // Closing from inside the sheet clears the model's flag, and the view drops the sheet.
        QVERIFY(!model.isVersionLogsSheetPresented());
        QCOMPARE(view.versionSheet(), nullptr);

        // A dismissal from outside resets the flag too.
        model.setVersionLogsSheetPresented(true);
        // Rejecting the dialog directly stands for a dismissal the sheet's own button did not
        // handle.
        view.versionSheet()->reject();
        QVERIFY(!model.isVersionLogsSheetPresented());
        QCOMPARE(view.versionSheet(), nullptr);
    }

    // Tab meets the controls in the order the eye does: the header from left to right, then the
    // page. A click on a tab leaves the keyboard that was in the old page on that tab's button, from
    // where Tab goes on into the new page, never on a control left of it.
    void tabFollowsWhatTheEyeSees()
    {
        // Installs the application-wide keyboard handling the studio uses, before any widget is
        // made.
        QuorKeyboardAccess::install();
        FakeStudioModel model;
        MainZubStudioView view(model, Qt::magenta);
        view.resize(1160, 740);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QVERIFY(view.tabView()->isAncestorOf(QApplication::focusWidget()));
        // A real mouse click, not click(), so the focus moves the way a user's click moves it.
        QTest::mouseClick(tabButton(view, ZubStudioTab::history), Qt::LeftButton);
        QWidget* const start = QApplication::focusWidget();
        QCOMPARE(start, tabButton(view, ZubStudioTab::history));

        QList<QWidget*> cycle;
        // Presses Tab until focus comes back to where it started, stopping after 100 steps so a
        // chain that never returns fails the next check instead of looping.
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            cycle << QApplication::focusWidget();
        } while (cycle.last() != start && cycle.size() < 100);
        QCOMPARE(cycle.last(), start);
        const qsizetype first = cycle.indexOf(view.findChild<QWidget*>(QStringLiteral("versionButton")));
        QVERIFY(first >= 0);
        // Rotates the cycle to begin at the version button, so the header's controls come first
        // and the page's follow.
        std::rotate(cycle.begin(), cycle.begin() + first, cycle.end());
        const QWidget* header = view.findChild<QWidget*>(QStringLiteral("studioHeader"));
        const auto inHeader = [header](const QWidget* widget) { return header->isAncestorOf(widget); };
        const auto pageStart = std::find_if_not(cycle.begin(), cycle.end(), inHeader);
        QVERIFY(pageStart - cycle.begin() >= 9); // badge, feedback, four tabs, credits, auto-show, OCR
        QVERIFY(std::none_of(pageStart, cycle.end(), inHeader));
        // Header controls must come in left-to-right order by their position in the view; equal
        // positions still pass, as is_sorted allows ties.
        QVERIFY(std::is_sorted(cycle.begin(), pageStart, [&view](const QWidget* a, const QWidget* b) {
            return a->mapTo(&view, QPoint()).x() < b->mapTo(&view, QPoint()).x();
        }));
    }

    void screenshots()
    {
        for (const QuorLanguage language : {QuorLanguage::en, QuorLanguage::tr}) {
            FakeStudioModel model;
            model.setLanguage(language);
            // The playground shows the first sample text for the language, with a translation
            // result beside it.
            model.setPlaygroundText(ZubPlaygroundPresentation::sampleTexts(language)[0].text);
            model.setPlaygroundResult(studio_fixtures::translation());
            model.setHistory(screenshotHistory());
            // Added through the model, so the actions page shows a custom action; its own toast is
            // replaced below.
            model.addCustomAIAction(QStringLiteral("Polite Slack Reply"), QStringLiteral("Nazik Slack Yanıtı"),
                                    QStringLiteral("bubble.left.and.bubble.right.fill"),
                                    QStringLiteral("Rewrite as a concise, friendly Slack reply keeping key dates."));
            // Staged for the settings page's running-apps list, which the fake fills only when
            // refreshRunningApps is called.
            model.workspaceApps = {{"org.gnome.terminal", "Terminal", "org.gnome.Terminal"},
                                   {"firefox", "Firefox", "firefox"},
                                   {"org.gnome.texteditor", "Text Editor", "org.gnome.TextEditor"}};
            // The settings page shows one permission granted and one missing.
            model.accessibilityAnswer = true;
            model.screenRecordingAnswer = false;
            MainZubStudioView view(model, QColor(0xF4, 0x72, 0xD0));
            view.resize(1160, 740);
            view.show();
            // The same toast appears on every per-tab screenshot.
            model.showToast(language == QuorLanguage::tr ? QStringLiteral("Panoya kopyalandı.")
                                                         : QStringLiteral("Copied to clipboard."),
                            false);
            for (const ZubStudioTab tab : ZubStudioHeaderPresentation::tabOrder()) {
                model.setSelectedTab(tab);
                // Files are named by the tab's enum value and the language's raw value.
                studio_fixtures::saveScreenshot(&view, QStringLiteral("studio-%1-%2")
                                                           .arg(static_cast<int>(tab))
                                                           .arg(QuorLanguages::rawValue(language)));
            }
            // The whole settings page at once.
            model.setSelectedTab(ZubStudioTab::settings);
            // The full-page settings shot is taken without the toast, and with one excluded app
            // listed.
            model.clearToast();
            // Built in an immediately called lambda, so the configuration is copied, edited and
            // set in one expression.
            model.setConfig([&model] {
                ZubConfig config = model.config();
                config.excludedBundleIDs.append(QStringLiteral("firefox"));
                return config;
            }());
            // Tall enough for the whole settings column to show without scrolling.
            view.resize(1160, 1180);
            studio_fixtures::saveScreenshot(&view, QStringLiteral("studio-3-full-") + QuorLanguages::rawValue(language));
            view.resize(1160, 740);
            // The whole actions and history pages.
            view.resize(1160, 1500);
            model.setSelectedTab(ZubStudioTab::actions);
            studio_fixtures::saveScreenshot(&view, QStringLiteral("studio-1-full-") + QuorLanguages::rawValue(language));
            view.resize(1160, 1300);
            model.setSelectedTab(ZubStudioTab::history);
            studio_fixtures::saveScreenshot(&view, QStringLiteral("studio-2-full-") + QuorLanguages::rawValue(language));
            view.resize(1160, 740);
            const QList<ZubHistoryRecord> kept = model.history();
            // The history is emptied only for the empty-state shot, then put back.
            model.setHistory({});
            studio_fixtures::saveScreenshot(&view, QStringLiteral("studio-2-empty-") + QuorLanguages::rawValue(language));
            model.setHistory(kept);
            // The playground with a QR result.
            model.setSelectedTab(ZubStudioTab::playground);
            // The playground is shown again with a QR result instead of the translation.
            model.setPlaygroundResult(studio_fixtures::qrResult());
            studio_fixtures::saveScreenshot(&view, QStringLiteral("studio-0-qr-") + QuorLanguages::rawValue(language));
            // The settings page's AI card refreshed the catalog and the account as it came on screen:
            // both must be done before their stores go, or their unfinished work outlives the test.
            QUOR_TRY_VERIFY(!model.catalogStore().isSyncing());
            QUOR_TRY_VERIFY(!model.creditsStore().isRefreshing());
        }
    }
};

QUOR_TEST_MAIN(TestMainZubStudioView)
#include "tst_mainzubstudioview.moc"
