/*
 * Drives the credits wallet, sign-in block and budget editor offscreen, each over its own
 * ServedCredits fixture, whose store, local server, manager and record of opened pages the tests
 * route, sign in and inspect. The helpers at the top find widgets by object name and build account
 * profiles in the gateway's JSON, so each check reads a named label or button rather than walking
 * layouts. Asynchronous store work is awaited with the QUOR_TRY_* macros or quorAwait before
 * anything is compared. The sign-in and budget summary presentations are checked as plain values
 * built by their make functions, with no server involved.
 */
#include "CreditsViewsTestSupport.h"

#include "QuorKit/Cloud/QuorAIClient.h"
#include "QuorKit/Cloud/QuorBrowserHandOff.h"
#include "QuorKit/Design/QuorFonts.h"
#include "QuorKit/Design/QuorGlassTokens.h"
#include "QuorKit/Design/QuorLabels.h"
#include "QuorKit/Design/QuorStyledButton.h"
#include "QuorKit/UI/Credits/QuorAppBudgetEditorBlock.h"
#include "QuorKit/UI/Credits/QuorAppBudgetSummaryPresentation.h"
#include "QuorKit/UI/Credits/QuorCreditsAccountPanel.h"
#include "QuorKit/UI/Credits/QuorCreditsAuthBlock.h"
#include "QuorKit/UI/Credits/QuorCreditsWalletPopover.h"
#include "QuorKit/UI/Feedback/QuorFeedbackButton.h"
#include "Support/QuorFakeLauncher.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {
// The colour every view here is built with; no check in this file reads it back.
const QColor accent(0xF4, 0x72, 0xD0);

// findChild searches the whole subtree by object name; a missing name is logged before nullptr is
// returned, so a renamed widget can be traced from the log when a later check fails.
template <typename T = QWidget>
T* child(const QWidget& parent, const QString& name)
{
    T* found = parent.findChild<T*>(name);
    if (found == nullptr) {
        qWarning("no child %s", qPrintable(name));
    }
    return found;
}

// A missing label yields the marker text instead of nullptr, so a comparison fails with a readable
// value rather than dereferencing null.
QString textOf(const QWidget& parent, const QString& name)
{
    const QLabel* label = child<QLabel>(parent, name);
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

// Uses isHidden rather than isVisible: a child not hidden counts as shown even when the view
// itself was never shown, which lets tests like walletAmounts check rows on a wallet that never
// appears.
bool shows(const QWidget& parent, const QString& name)
{
    const QWidget* widget = child(parent, name);
    return widget != nullptr && !widget->isHidden();
}

// Amounts are in micros, as the gateway sends them; the email and budget keys are added only when
// non-empty, so the defaults give a profile with neither.
QByteArray profileJson(qint64 available, qint64 held, qint64 unit, const QString& email = {},
                       const QJsonObject& budget = {})
{
    QJsonObject profile{{QStringLiteral("available_micros"), available},
                        {QStringLiteral("held_micros"), held},
                        {QStringLiteral("credit_unit_micros"), unit}};
    if (!email.isEmpty()) {
        profile.insert(QStringLiteral("email"), email);
    }
    if (!budget.isEmpty()) {
        profile.insert(QStringLiteral("current_app_budget"), budget);
    }
    return QJsonDocument(profile).toJson(QJsonDocument::Compact);
}

// The complete address is spliced into the raw JSON as it is, so the caller must pass text that is
// valid inside a JSON string; the escaped slashes are plain JSON.
QuorTestHttpResponse deviceCodeAnswer(const QByteArray& complete)
{
    return QuorTestHttpResponse::json(R"({"device_code":"dev-1","user_code":"WXYZ","verification_uri":"https:\/\/portal.example/device",)"
                                      R"("verification_uri_complete":")" + complete + R"(","expires_in":600,"interval":3})");
}
} // namespace

// The credits views offscreen, over the real account store and a local server playing the gateway.
class TestQuorCreditsViews : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test slot, so English text expectations do not depend on the language a
    // previous test or the environment left current.
    void init() { QuorLanguages::setCurrent(QuorLanguage::en); }

    // Worked numbers: 12,340,000 micros at 10,000 micros a credit is 1,234 credits, and at a
    // million micros a dollar it is $12.34; 5,000 held micros is 0.5 credit. With a zero unit the
    // balance shows the raw micros while dollars still come from micros; a negative balance shows
    // as zero; Turkish uses a dot for grouping, a comma for decimals and its own credit suffix.
    void walletAmounts_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("held");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<QuorLanguage>("language");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("dollars");
        QTest::addColumn<QString>("heldText");
        QTest::newRow("whole credits") << qint64(12'340'000) << qint64(0) << qint64(10'000) << QuorLanguage::en
                                       << "1,234 cr" << "≈ $12.34" << QString();
        QTest::newRow("held") << qint64(12'340'000) << qint64(5'000) << qint64(10'000) << QuorLanguage::en << "1,234 cr"
                              << "≈ $12.34" << "· Held: 0.5";
        QTest::newRow("no unit") << qint64(2'500'000) << qint64(0) << qint64(0) << QuorLanguage::en << "2,500,000 cr"
                                 << "≈ $2.50" << QString();
        QTest::newRow("overdrawn") << qint64(-1'000'000) << qint64(0) << qint64(10'000) << QuorLanguage::en << "0 cr"
                                   << "≈ $0.00" << QString();
        QTest::newRow("Turkish") << qint64(12'340'000) << qint64(0) << qint64(10'000) << QuorLanguage::tr << "1.234 kr"
                                 << "≈ $12,34" << QString();
    }

    // The wallet is built but never shown, so the row checks rest on shows() reading isHidden; the
    // width must equal the popover's fixed panel width.
    void walletAmounts()
    {
        QFETCH(qint64, available);
        QFETCH(qint64, held);
        QFETCH(qint64, unit);
        QFETCH(QuorLanguage, language);
        QFETCH(QString, balance);
        QFETCH(QString, dollars);
        QFETCH(QString, heldText);
        // A fixture that could not start its server ends the test before any request is made.
        ServedCredits credits;
        QVERIFY(credits.started);
        credits.signIn(profileJson(available, held, unit));
        QuorCreditsWalletPopover wallet(credits.store, accent, language);
        QCOMPARE(textOf(wallet, QStringLiteral("credits")), balance);
        QCOMPARE(textOf(wallet, QStringLiteral("dollars")), dollars);
        QCOMPARE(shows(wallet, QStringLiteral("held")), !heldText.isEmpty());
        QCOMPARE(textOf(wallet, QStringLiteral("held")), heldText);
        QVERIFY(!shows(wallet, QStringLiteral("email")));
        QCOMPARE(wallet.width(), QuorCreditsWalletPopover::panelWidth);
    }

    // Signed out, the wallet explains and offers the sign-in; connected, it shows the account. The
    // store's error shows under either, as plain text, until something clears it.
    void walletBodiesFollowTheAccount()
    {
        ServedCredits credits;
        QVERIFY(credits.started);
        QuorCreditsWalletPopover wallet(credits.store, accent, QuorLanguage::en);
        wallet.show();
        QUOR_TRY_VERIFY(credits.store.lastSyncedAt().has_value()); // the refresh on showing
        QVERIFY(shows(wallet, QStringLiteral("signedOut")));
        // Signed out, the explanation text leads the body.
        QVERIFY(textOf(wallet, QStringLiteral("explanation")).startsWith(QStringLiteral("Connect your tallowmer.com account once")));
        QVERIFY(wallet.panel()->authBlock() != nullptr);
        QCOMPARE(child<QAbstractButton>(wallet, QStringLiteral("portal"))->text(), QStringLiteral("Manage in Portal ↗"));
        // Top-up works signed out too; its page lands in credits.opened rather than a real
        // browser.
        child<QAbstractButton>(wallet, QStringLiteral("topUp"))->click();
        QCOMPARE(credits.opened.last(), QUrl(QStringLiteral("https://tallowmer.com/en/credits")));
        QVERIFY(!shows(wallet, QStringLiteral("errorBox")));

        // An address holding markup checks that the label shows it literally.
        credits.signIn(profileJson(12'340'000, 0, 10'000, QStringLiteral("<b>ada</b>@example.com")));
        QVERIFY(shows(wallet, QStringLiteral("connected")));
        // The signed-out body is removed from the tree, not merely hidden.
        QVERIFY(wallet.findChild<QWidget*>(QStringLiteral("signedOut")) == nullptr);
        QCOMPARE(textOf(wallet, QStringLiteral("email")), QStringLiteral("<b>ada</b>@example.com"));
        QCOMPARE(child<QLabel>(wallet, QStringLiteral("email"))->textFormat(), Qt::PlainText);
        QVERIFY(wallet.panel()->summaryBlock() != nullptr && wallet.panel()->editorBlock() != nullptr);

        // The server's own message, markup included, is expected verbatim after the status, and
        // the label's plain-text format keeps it from being rendered.
        credits.server.route("GET", "/v1/me", QuorTestHttpResponse::json(R"({"message":"<i>down</i>"})", 503));
        child<QAbstractButton>(wallet, QStringLiteral("refreshAccount"))->click();
        QUOR_TRY_VERIFY(shows(wallet, QStringLiteral("errorBox")));
        QCOMPARE(textOf(wallet, QStringLiteral("errorText")), QStringLiteral("HTTP 503: <i>down</i>"));
        QCOMPARE(child<QLabel>(wallet, QStringLiteral("errorText"))->textFormat(), Qt::PlainText);
        QVERIFY(shows(wallet, QStringLiteral("connected"))); // a failed refresh keeps the account shown

        // Signing out clears the earlier error as well as the account.
        child<QAbstractButton>(wallet, QStringLiteral("signOut"))->click();
        QUOR_TRY_VERIFY(shows(wallet, QStringLiteral("signedOut")));
        QVERIFY(!shows(wallet, QStringLiteral("errorBox")));
        QVERIFY(!credits.store.isSignedIn());
    }

    // The e-mail gives way in its middle, and the held credits stand right after it.
    void emailRow()
    {
        // Wider than the wallet in whatever font the desktop draws it.
        QString longEmail = QStringLiteral("a.rather.long.mailbox.name@a-much-longer-example-domain.example.org");
        // The font size mirrors what the email label is expected to use; each pass adds five
        // letters, so the loop ends once the address is wider than the panel.
        while (QFontMetricsF(QuorFonts::system(11.5)).horizontalAdvance(longEmail) <= QuorCreditsWalletPopover::panelWidth) {
            longEmail.prepend(QStringLiteral("long."));
        }
        // The short address must fit untouched and the long one must be shortened.
        for (const QString& email : {QStringLiteral("ada@example.com"), longEmail}) {
            ServedCredits credits;
            QVERIFY(credits.started);
            credits.signIn(profileJson(12'340'000, 5'000, 10'000, email));
            QuorCreditsWalletPopover wallet(credits.store, accent, QuorLanguage::en);
            // Sizing to the hint before showing gives the layout real geometry to place the labels
            // in.
            wallet.resize(wallet.sizeHint());
            wallet.show();
            auto* mail = child<QLabel>(wallet, QStringLiteral("email"));
            auto* held = child<QLabel>(wallet, QStringLiteral("held"));
            // Waits for layout to give the email label a width and show the held label before
            // positions are read.
            QTRY_VERIFY(mail->width() > 0 && held->isVisible());
            // shownText returns what the label actually draws, which after shortening differs from
            // its text.
            const QString shown = QuorLabels::shownText(*mail);
            // The drawn text's end is the label's left edge plus its advance rounded up; the held
            // label must start within 24 of it.
            const int textEnd = mail->x() + qCeil(QFontMetricsF(mail->font()).horizontalAdvance(shown));
            // A text shortened to whole letters ends a little short of its label.
            QVERIFY2(held->x() - textEnd <= 24, qPrintable(QStringLiteral("held %1 points after the e-mail").arg(held->x() - textEnd)));
            // Only the address wider than the panel may be shortened.
            QCOMPARE(shown != email, email == longEmail);
            if (shown != email) {
                // Middle shortening keeps at least the first and last four characters with the
                // ellipsis character between them.
                QVERIFY2(shown.startsWith(email.left(4)) && shown.endsWith(email.right(4)) && shown.contains(QChar(0x2026)),
                         qPrintable(shown));
            }
        }
    }

    // A store change that replaces the wallet's body (a sign-out) leaves the old body, with the
    // button whose click may have made the change, until that click is over.
    void aReplacedBodyGoesLater()
    {
        ServedCredits credits;
        QVERIFY(credits.started);
        credits.signIn(profileJson(5'000'000, 0, 1000));
        QuorCreditsWalletPopover wallet(credits.store, accent, QuorLanguage::en);
        wallet.show();
        // QPointer turns null once the button is destroyed, so the test can tell whether it
        // outlived the sign-out.
        const QPointer<QAbstractButton> signOut = child<QAbstractButton>(wallet, QStringLiteral("signOut"));
        std::optional<bool> aliveWhenSignedOut;
        // The wallet as context ends the connection with the wallet; only the first change after
        // signing out is recorded.
        connect(&credits.store, &QuorCreditsAccountStore::changed, &wallet, [&] {
            if (!credits.store.isSignedIn() && !aliveWhenSignedOut) {
                // True means the old body still existed but was already hidden when the store
                // reported the sign-out.
                aliveWhenSignedOut = !signOut.isNull() && !signOut->isVisible();
            }
        });
        signOut->click();
        QUOR_TRY_VERIFY(aliveWhenSignedOut.has_value());
        QVERIFY(*aliveWhenSignedOut);
        QVERIFY(shows(wallet, QStringLiteral("signedOut")));
        // The old body, and the button with it, is destroyed later, once the click has returned.
        QTRY_VERIFY(signOut.isNull());
    }

    // A second Space meant for a control that turned busy stays with it: it never reaches a
    // neighbour that signs out or opens the browser, and the focus never leaves on its own.
    void aSecondKeyPressStaysWithItsControl()
    {
        ServedCredits credits;
        QVERIFY(credits.started);
        // A current budget makes the editor block present, so its save control can be reached.
        const QJsonObject budget{{QStringLiteral("app"), QStringLiteral("QuorZub")}, {QStringLiteral("daily_limit_credits"), 100}};
        credits.signIn(profileJson(5'000'000, 0, 1000, {}, budget));
        QuorTestHttpResponse slowProfile = QuorTestHttpResponse::json(profileJson(5'000'000, 0, 1000, {}, budget));
        // Both answers are delayed 300 ms so the controls stay busy long enough for the second
        // press to arrive during the work.
        slowProfile.delay = 300ms;
        credits.server.route("GET", "/v1/me", slowProfile);
        QuorTestHttpResponse slowSave = QuorTestHttpResponse::json("{}");
        slowSave.delay = 300ms;
        credits.server.route("PUT", "/v1/app-budgets", slowSave);
        QuorCreditsWalletPopover wallet(credits.store, accent, QuorLanguage::en);
        wallet.show();
        wallet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&wallet));
        // Unfolding the editor exposes the save control used in the loop below.
        wallet.panel()->editorBlock()->toggle();

        // Each press goes to whatever holds focus at that moment, so if focus had moved on, the
        // second press would reach a neighbour.
        const auto pressSpace = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); };
        for (const QString& name : {QStringLiteral("refresh"), QStringLiteral("refreshAccount"), QStringLiteral("saveCaps")}) {
            auto* control = child<QAbstractButton>(wallet, name);
            control->setFocus(Qt::TabFocusReason);
            pressSpace();
            // The first press makes the control busy and disabled.
            QVERIFY2(!control->isEnabled(), qPrintable(name));
            pressSpace();
            // The second press lands on the disabled control and focus stays with it.
            QVERIFY2(QApplication::focusWidget() == control, qPrintable(name));
            // Waits for the delayed request to finish before checking that focus still stayed.
            QUOR_TRY_VERIFY(!credits.store.isRefreshing() && !credits.store.isSavingBudget());
            QVERIFY2(QApplication::focusWidget() == control, qPrintable(name));
        }
        // Two presses on the save control sent a single budget request.
        QCOMPARE(credits.server.requests("/v1/app-budgets").size(), 1);

        // Signed out, the body is built anew; the focus goes to the refresh control, not to a sign-in.
        child<QAbstractButton>(wallet, QStringLiteral("signOut"))->setFocus(Qt::TabFocusReason);
        pressSpace();
        QUOR_TRY_VERIFY(shows(wallet, QStringLiteral("signedOut")));
        // After sign-out rebuilds the body, focus lands on the refresh control, so the next press
        // cannot trigger a sign-in.
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(wallet, QStringLiteral("refresh")));
        pressSpace();
        // One logout request and no page opened: the second press did not sign out again or open
        // the browser.
        QCOMPARE(credits.server.requests("/v1/logout").size(), 1);
        QVERIFY(credits.opened.isEmpty());

        // Connect opens the browser once; the second press opens nothing more and starts no other sign-in.
        auto* connectButton = child<QAbstractButton>(wallet, QStringLiteral("connect"));
        connectButton->setFocus(Qt::TabFocusReason);
        pressSpace();
        pressSpace();
        QUOR_TRY_COMPARE(credits.opened.size(), 1);
        QCOMPARE(QApplication::focusWidget(), connectButton);
        // The second press on connect started no device-code sign-in alongside the browser one.
        QVERIFY(credits.server.requests("/v1/device/code").isEmpty());
        credits.store.cancelPendingSignIn();
        quorSpin(100ms); // the cancelled flow unwinds before its store goes
    }

    void refreshControlsRestWhileARefreshRuns()
    {
        ServedCredits credits;
        QVERIFY(credits.started);
        credits.signIn(profileJson(5'000'000, 0, 1000));
        QuorCreditsWalletPopover wallet(credits.store, accent, QuorLanguage::en);
        // 600 ms keeps the refresh running long enough to observe the controls while it runs.
        QuorTestHttpResponse slow = QuorTestHttpResponse::json(profileJson(5'000'000, 0, 1000));
        slow.delay = 600ms;
        credits.server.route("GET", "/v1/me", slow);
        auto* icon = child<QAbstractButton>(wallet, QStringLiteral("refresh"));
        // Both refresh controls say what they refresh, and a screen reader tells them apart; the
        // button still reads "Refresh".
        QCOMPARE(icon->accessibleName(), QStringLiteral("Refresh balance"));
        QCOMPARE(child<QAbstractButton>(wallet, QStringLiteral("refreshAccount"))->accessibleName(),
                 QStringLiteral("Refresh account"));
        QCOMPARE(child<QAbstractButton>(wallet, QStringLiteral("refreshAccount"))->text(), QStringLiteral("Refresh"));
        // The click starts the refresh at once, so the busy state is checked without waiting.
        icon->click();
        QVERIFY(credits.store.isRefreshing());
        QVERIFY(!icon->isEnabled());
        QVERIFY(!child<QAbstractButton>(wallet, QStringLiteral("refreshAccount"))->isEnabled());
        // Only the two refresh controls rest; top-up and sign-out stay usable.
        QVERIFY(child<QAbstractButton>(wallet, QStringLiteral("topUp"))->isEnabled());
        QVERIFY(child<QAbstractButton>(wallet, QStringLiteral("signOut"))->isEnabled());
        QUOR_TRY_VERIFY(!credits.store.isRefreshing());
        QVERIFY(icon->isEnabled());
        // Two requests in all: this click's and one made earlier in the setup.
        QCOMPARE(credits.server.requests("/v1/me").size(), 2);
    }

    void signInBlockStates()
    {
        using P = QuorCreditsAuthPresentation;
        // A device sign-in start with a complete address, used where a case has a pending code.
        const QuorDeviceSignInStart code{QStringLiteral("dev"), QStringLiteral("WXYZ"), QStringLiteral("https://portal.example/device"),
                                         QStringLiteral("https://portal.example/device?code=WXYZ"), 600, 5};
        using Kind = QuorCreditsAccountStore::SignInKind;
        // Each case pairs the inputs (signed in, signing in, kind, pending code, reconnect
        // options) with the flags and status text the presentation must produce.
        struct Case {
            const char* name;
            bool signedIn, signingIn;
            std::optional<Kind> kind;
            bool pending, reconnect;
            bool choices, connectBusy, deviceBusy, buttonsEnabled, status, codeRow;
            const char* statusText;
        };
        // The waiting shows on the control that was pressed, and the browser is named only once
        // there is something to do in it.
        const Case cases[] = {
            {"signed out", false, false, std::nullopt, false, false, true, false, false, true, false, false, ""},
            {"browser sign-in", false, true, Kind::browser, false, false, true, true, false, false, true, false,
             "Complete sign-in in your browser…"},
            {"device code awaited", false, true, Kind::device, false, false, true, false, true, false, true, false,
             "Requesting a device code…"},
            {"device code pending", false, true, Kind::device, true, false, true, false, false, false, true, true,
             "Waiting for device approval in browser…"},
            {"signed in, folded", true, true, Kind::device, true, false, false, false, false, false, true, true,
             "Waiting for device approval in browser…"},
            {"signed in, unfolded", true, false, std::nullopt, false, true, true, false, false, true, false, false, ""},
        };
        for (const Case& c : cases) {
            P::Inputs in;
            in.isSignedIn = c.signedIn;
            in.isSigningIn = c.signingIn;
            in.signInKind = c.kind;
            if (c.pending) {
                // pending only sets pendingDeviceSignIn; the other inputs come from the case
                // fields.
                in.pendingDeviceSignIn = code;
            }
            in.showReconnectOptions = c.reconnect;
            const P p = P::make(in);
            // The disclosure shows exactly when signed in, whatever else is under way.
            QVERIFY2(p.showsDisclosure == c.signedIn, c.name);
            QVERIFY2(p.showsChoices == c.choices, c.name);
            QVERIFY2(p.connectBusy == c.connectBusy, c.name);
            QVERIFY2(p.deviceBusy == c.deviceBusy, c.name);
            // Both sign-in buttons are enabled or disabled together in every case.
            QVERIFY2(p.connectEnabled == c.buttonsEnabled && p.deviceEnabled == c.buttonsEnabled, c.name);
            QVERIFY2(p.showsStatusRow == c.status, c.name);
            QVERIFY2(p.showsCodeRow == c.codeRow, c.name);
            // Status text is compared only when the row is shown, since the cases leave it empty
            // otherwise.
            if (c.status) {
                QCOMPARE(p.statusText, QString::fromUtf8(c.statusText));
            }
        }

        // Fresh inputs with their defaults, so only the manual-token fields differ.
        P::Inputs in;
        in.showManualToken = true;
        // Text that is only whitespace counts as empty and keeps Save disabled, though the row is
        // shown and active.
        in.manualTokenInput = QStringLiteral(" \n ");
        P p = P::make(in);
        QVERIFY(p.showsManualRow && p.manualActive && !p.saveEnabled);
        QCOMPARE(p.manualPlaceholder, QStringLiteral("Paste tallowmer.com token…"));
        // Any non-blank token enables Save; switching to Turkish also checks that the connect
        // title follows the language.
        in.manualTokenInput = QStringLiteral("tok");
        in.language = QuorLanguage::tr;
        p = P::make(in);
        QVERIFY(p.saveEnabled);
        QCOMPARE(p.connectTitle, QStringLiteral("Bağlan (tallowmer.com)"));

        // The Open button opens only web addresses: the complete one, else the plain one.
        QuorDeviceSignInStart start = code;
        // The complete address is used when it is a web address.
        QCOMPARE(P::verificationURL(start), QUrl(QStringLiteral("https://portal.example/device?code=WXYZ")));
        // A complete address with another scheme falls back to the plain address.
        start.verificationURIComplete = QStringLiteral("javascript:alert(1)");
        QCOMPARE(P::verificationURL(start), QUrl(QStringLiteral("https://portal.example/device")));
        start.verificationURI = QStringLiteral("file:///etc/passwd");
        // When neither address is a web address there is nothing to open.
        QCOMPARE(P::verificationURL(start), std::nullopt);
    }

    // A device code through the block: its code to copy and its page to open, then Cancel.
    void deviceCodeThroughTheBlock()
    {
        ServedCredits credits;
        QVERIFY(credits.started);
        credits.store.setDeviceFlowSecond(10ms);
        // The complete address is not usable, so the Open button below must fall back to the plain
        // verification address.
        credits.server.route("POST", "/v1/device/code", deviceCodeAnswer("not an address"));
        // The token endpoint keeps answering that approval is pending, so the flow stays waiting
        // with its code row shown.
        credits.server.route("POST", "/v1/device/token", QuorTestHttpResponse::json(R"({"error":"authorization_pending"})", 400));
        QuorCreditsAuthBlock block(credits.store, accent, QuorLanguage::en, false);
        block.show();
        child<QAbstractButton>(block, QStringLiteral("deviceCode"))->click();
        QUOR_TRY_VERIFY(shows(block, QStringLiteral("codeRow")));
        QCOMPARE(textOf(block, QStringLiteral("userCode")), QStringLiteral("WXYZ"));
        // The waiting shows on the device-code control, not on connect, which is only disabled.
        QVERIFY(!child<QuorStyledButton>(block, QStringLiteral("connect"))->isBusy());
        QVERIFY(!child<QAbstractButton>(block, QStringLiteral("connect"))->isEnabled());

        child<QAbstractButton>(block, QStringLiteral("copyCode"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("WXYZ"));
        QCOMPARE(child<QAbstractButton>(block, QStringLiteral("copyCode"))->text(), QStringLiteral("Copied"));
        // Clearing the record first leaves only the Open click's page to compare.
        credits.opened.clear();
        child<QAbstractButton>(block, QStringLiteral("openVerification"))->click();
        QCOMPARE(credits.opened, QList<QUrl>{QUrl(QStringLiteral("https://portal.example/device"))});

        // Cancel hides both rows and re-enables connect without waiting for the server.
        child<QAbstractButton>(block, QStringLiteral("cancel"))->click();
        QVERIFY(!shows(block, QStringLiteral("codeRow")));
        QVERIFY(!shows(block, QStringLiteral("statusRow")));
        QVERIFY(child<QAbstractButton>(block, QStringLiteral("connect"))->isEnabled());
        quorSpin(100ms); // the cancelled flow unwinds before its store goes
    }

    // A refused token stays in its row for another try; an accepted one signs in and folds the block.
    void manualTokenThroughTheBlock()
    {
        ServedCredits credits;
        QVERIFY(credits.started);
        QuorCreditsAuthBlock block(credits.store, accent, QuorLanguage::en, false);
        block.show();
        child<QAbstractButton>(block, QStringLiteral("manualToken"))->click();
        QVERIFY(shows(block, QStringLiteral("manualRow")));
        auto* field = child<QLineEdit>(block, QStringLiteral("tokenField"));
        // The pasted token is masked.
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // An empty field keeps Save disabled.
        QVERIFY(!child<QAbstractButton>(block, QStringLiteral("saveToken"))->isEnabled());

        // A 401 from the profile endpoint refuses the token.
        credits.server.route("GET", "/v1/me", QuorTestHttpResponse::json(R"({"error":"unauthorized"})", 401));
        // The spaces are kept so the check below shows the refused text is left exactly as typed.
        field->setText(QStringLiteral(" stale "));
        child<QAbstractButton>(block, QStringLiteral("saveToken"))->click();
        QUOR_TRY_VERIFY(credits.store.lastError().has_value());
        // Waits for the refresh to end so the row is checked in its settled state.
        QUOR_TRY_VERIFY(!credits.store.isRefreshing());
        QVERIFY(shows(block, QStringLiteral("manualRow")));
        QCOMPARE(field->text(), QStringLiteral(" stale "));

        credits.server.route("GET", "/v1/me", QuorTestHttpResponse::json(profileJson(5'000'000, 0, 1000)));
        field->setText(QStringLiteral("fresh"));
        // Return in the field saves, as Save does.
        QTest::keyClick(field, Qt::Key_Return);
        QUOR_TRY_VERIFY(credits.store.isSignedIn());
        QUOR_TRY_VERIFY(!shows(block, QStringLiteral("manualRow")));
        // Success empties the field.
        QCOMPARE(field->text(), QString());
        // The saved token is read back through the manager.
        QCOMPARE(quorAwait(credits.manager.savedToken()), std::optional<QString>(QStringLiteral("fresh")));
        // Signed in, only the row for switching the account is left; it unfolds the choices.
        QVERIFY(shows(block, QStringLiteral("switchAccount")));
        // isVisibleTo checks against the block, so the result does not depend on the top-level
        // window's own state.
        QVERIFY(!child(block, QStringLiteral("connect"))->isVisibleTo(&block));
        child<QAbstractButton>(block, QStringLiteral("switchAccount"))->click();
        QVERIFY(child(block, QStringLiteral("connect"))->isVisibleTo(&block));
    }

    void budgetSummaryRows()
    {
        using P = QuorAppBudgetSummaryPresentation;
        // Infinity and NaN below feed the same formatting as real amounts; every row's ratio must
        // come out finite.
        const double inf = std::numeric_limits<double>::infinity();
        const QuorLanguage en = QuorLanguage::en;
        struct Case {
            const char* name;
            double spent;
            std::optional<double> cap, ratio;
            bool exceeded;
            const char* text;
            bool hasCap;
            QColor tint;
        };
        // Worked cases: 40 of 50 is 80% and warns, 50 of 50 is 100% and is danger. The service's
        // ratio of 0.125 wins over spent/cap and rounds to 13%; 12.5 rounds past 999% and is shown
        // as 999%. An infinite ratio also shows 999% and danger, a negative or NaN one 0%. A zero
        // or infinite cap means no cap; the exceeded flag alone does not turn a 10% row to danger.
        const Case cases[] = {
            {"no cap", 12.5, std::nullopt, std::nullopt, false, "12.5 cr · No cap", false, QuorGlassTokens::success()},
            {"zero cap", 3, 0.0, std::nullopt, false, "3 cr · No cap", false, QuorGlassTokens::success()},
            {"80 %", 40, 50.0, std::nullopt, false, "40 / 50 cr (80%)", true, QuorGlassTokens::warning()},
            {"100 %", 50, 50.0, std::nullopt, false, "50 / 50 cr (100%)", true, QuorGlassTokens::danger()},
            {"nothing spent", 0, 50.0, std::nullopt, false, "0 / 50 cr (0%)", true, QuorGlassTokens::success()},
            {"the service's ratio", 12.5, 100.0, 0.125, false, "12.5 / 100 cr (13%)", true, QuorGlassTokens::success()},
            {"far over", 1250, 100.0, 12.5, true, "1,250 / 100 cr (999%)", true, QuorGlassTokens::danger()},
            {"endless ratio", 1, 100.0, inf, false, "1 / 100 cr (999%)", true, QuorGlassTokens::danger()},
            {"negative ratio", 1, 100.0, -40.0, false, "1 / 100 cr (0%)", true, QuorGlassTokens::success()},
            {"ratio not a number", 1, 100.0, std::nan(""), false, "1 / 100 cr (0%)", true, QuorGlassTokens::success()},
            {"endless cap", 5, inf, std::nullopt, false, "5 cr · No cap", false, QuorGlassTokens::success()},
            {"exceeded below the cap", 10, 100.0, std::nullopt, true, "10 / 100 cr (10%)", true, QuorGlassTokens::success()},
        };
        for (const Case& c : cases) {
            // The row label and language are the same for every case; only the amounts and flags
            // vary.
            const P::SpendRow row = P::spendRow(QStringLiteral("Today"), c.spent, c.cap, c.ratio, c.exceeded, en);
            QVERIFY2(row.amountText == QString::fromUtf8(c.text), qPrintable(QString::fromLatin1(c.name) + ": " + row.amountText));
            QVERIFY2(row.hasCap == c.hasCap, c.name);
            QVERIFY2(row.tint == c.tint, c.name);
            QVERIFY2(std::isfinite(row.ratio), c.name);
        }

        QuorAppBudgetStatus budget;
        budget.app = QStringLiteral("QuorZub");
        budget.nearLimit = true;
        // A status marked near its limit gets the near-cap badge and two rows even though it
        // carries no amounts.
        P p = P::make(QStringLiteral("QuorZub"), budget, {}, en);
        QCOMPARE(p.title, QStringLiteral("QuorZub Spending"));
        QCOMPARE(p.badge->text, QStringLiteral("Near Cap"));
        QCOMPARE(p.rows.size(), 2);
        // Exceeded overrides near-limit in the badge.
        budget.exceeded = true;
        QCOMPARE(P::make(QStringLiteral("QuorZub"), budget, {}, en).badge->text, QStringLiteral("Cap Reached"));
        // With no budget there is neither badge nor rows, only the no-budget sentence, here in
        // Turkish with the app name.
        p = P::make(QStringLiteral("QuorZub"), std::nullopt, {}, QuorLanguage::tr);
        QVERIFY(!p.badge && p.rows.isEmpty());
        QCOMPARE(*p.noBudgetText, QStringLiteral("QuorZub için henüz harcama limiti tanımlanmadı."));

        // Critical in any letter case is the danger octagon; anything else the warning triangle.
        const QList<QuorBudgetWarning> warnings{{QStringLiteral("d"), QStringLiteral("CRITICAL"), std::nullopt, QStringLiteral("a")},
                                                {QStringLiteral("d"), QStringLiteral("Critical"), std::nullopt, QStringLiteral("b")},
                                                {QStringLiteral("d"), QString(), std::nullopt, QStringLiteral("c")}};
        // Severity is matched in any letter case; an empty severity falls to the warning symbol
        // and colour.
        p = P::make(QStringLiteral("QuorZub"), std::nullopt, warnings, en);
        QCOMPARE(p.warnings.size(), 3);
        QCOMPARE(p.warnings[0].symbol, QStringLiteral("exclamationmark.octagon.fill"));
        QCOMPARE(p.warnings[1].color, QuorGlassTokens::danger());
        QCOMPARE(p.warnings[2].symbol, QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(p.warnings[2].color, QuorGlassTokens::warning());
    }

    void budgetEditorSavesAndClearsCaps()
    {
        ServedCredits credits;
        QVERIFY(credits.started);
        const QJsonObject budget{{QStringLiteral("app"), QStringLiteral("QuorZub")},
                                 {QStringLiteral("daily_limit_credits"), 100},
                                 {QStringLiteral("spent_today_credits"), 12.5}};
        credits.signIn(profileJson(5'000'000, 0, 1000, {}, budget));
        // The store takes the current app's name from the budget in the profile.
        QCOMPARE(credits.store.currentAppName(), QStringLiteral("QuorZub"));
        QuorAppBudgetEditorBlock editor(credits.store, QuorLanguage::en);
        editor.show();
        // The caps panel stays hidden until the edit control is clicked.
        QVERIFY(!shows(editor, QStringLiteral("capsPanel")));
        child<QAbstractButton>(editor, QStringLiteral("editCaps"))->click();
        QVERIFY(shows(editor, QStringLiteral("capsPanel")));
        auto* daily = child<QLineEdit>(editor, QStringLiteral("dailyCap"));
        auto* monthly = child<QLineEdit>(editor, QStringLiteral("monthlyCap"));
        // The daily cap comes from the profile; the monthly field is empty because the profile has
        // no monthly cap.
        QCOMPARE(daily->text(), QStringLiteral("100"));
        QCOMPARE(monthly->text(), QString());
        QVERIFY(shows(editor, QStringLiteral("clearCaps")));

        // What is not a non-negative number sends nothing.
        monthly->setText(QStringLiteral("-3"));
        // The negative monthly value fails validation, so the message shows and no request reaches
        // the server.
        child<QAbstractButton>(editor, QStringLiteral("saveCaps"))->click();
        QCOMPARE(textOf(editor, QStringLiteral("message")),
                 QStringLiteral("Enter valid non-negative numbers (or leave blank for unlimited)."));
        QCOMPARE(credits.server.requests("/v1/app-budgets").size(), 0);

        credits.server.route("PUT", "/v1/app-budgets", QuorTestHttpResponse::json("{}"));
        // Spaces, even inside the digits, are ignored: " 1 000 " is sent as 1000.
        daily->setText(QStringLiteral(" 1 000 "));
        // A monthly cap of 0 is sent as null; Return in the field saves as the button does.
        monthly->setText(QStringLiteral("0"));
        QTest::keyClick(monthly, Qt::Key_Return);
        QUOR_TRY_COMPARE(textOf(editor, QStringLiteral("message")), QStringLiteral("App limits updated."));
        const QJsonObject sent = QJsonDocument::fromJson(credits.server.requests("/v1/app-budgets").first().body).object();
        QCOMPARE(sent.value(QStringLiteral("app")).toString(), QStringLiteral("QuorZub"));
        QCOMPARE(sent.value(QStringLiteral("daily_limit_credits")).toDouble(), 1000.0);
        QVERIFY(sent.value(QStringLiteral("monthly_limit_credits")).isNull());

        // A failed save takes the earlier notice away and says nothing itself; the store has the error.
        credits.server.route("PUT", "/v1/app-budgets", QuorTestHttpResponse::text("no", 500));
        // The click hides the earlier success message at once; it stays hidden after the failure,
        // and the typed text is kept.
        child<QAbstractButton>(editor, QStringLiteral("saveCaps"))->click();
        QVERIFY(!shows(editor, QStringLiteral("message")));
        QUOR_TRY_VERIFY(!credits.store.isSavingBudget());
        QVERIFY(!shows(editor, QStringLiteral("message")));
        QVERIFY(credits.store.lastError().has_value());
        QCOMPARE(daily->text(), QStringLiteral(" 1 000 "));

        // Clearing sends a DELETE named by the app, and the next profile has a budget with no
        // caps.
        credits.server.route("DELETE", "/v1/app-budgets/QuorZub", QuorTestHttpResponse::json("{}"));
        credits.server.route("GET", "/v1/me",
                             QuorTestHttpResponse::json(profileJson(5'000'000, 0, 1000, {},
                                                                    QJsonObject{{QStringLiteral("app"), QStringLiteral("QuorZub")}})));
        child<QAbstractButton>(editor, QStringLiteral("clearCaps"))->click();
        QUOR_TRY_COMPARE(textOf(editor, QStringLiteral("message")), QStringLiteral("Caps removed."));
        // The daily field empties once the caps are gone.
        QCOMPARE(daily->text(), QString());
        // Without a cap there is nothing to clear.
        QVERIFY(!shows(editor, QStringLiteral("clearCaps")));

        // "Caps removed." is that removal's outcome only: a later failure does not stand beside it.
        credits.server.route("GET", "/v1/me", QuorTestHttpResponse::json(R"({"message":"db down"})", 500));
        // A later failing refresh removes the earlier success message.
        quorAwait(credits.store.refresh());
        QVERIFY(credits.store.lastError().has_value());
        QVERIFY(!shows(editor, QStringLiteral("message")));
    }

    // What a person reads for each shape of failed answer, in the wallet (reading the account), the
    // sign-in block (asking for a device code) and the bar's result card (an AI action): a server's
    // own words only from a JSON error, else a sentence with the status; never markup or a parser's
    // detail.
    void errorShapes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("action");
        // The account views' sentence for a success status whose body cannot be parsed.
        const QString unreadable = QStringLiteral("The server's answer could not be read. Please try again later.");
        // An HTML page's text is never shown; only the status number reaches the message.
        QTest::newRow("HTML 500") << 500
                                  << QByteArray("<html><body><h1>500 Internal Server Error</h1>upstream exploded</body></html>")
                                  << QStringLiteral("The server answered with an error (HTTP 500).")
                                  << QStringLiteral("The server answered with an error (HTTP 500).");
        // Only the message's text before the blank line is kept; the trace and the code are
        // dropped.
        QTest::newRow("JSON error with message")
            << 503 << QByteArray(R"({"error":{"message":"Maintenance until 10:00.\n\nTrace: a1b2","code":"maintenance"}})")
            << QStringLiteral("HTTP 503: Maintenance until 10:00.") << QStringLiteral("HTTP 503: Maintenance until 10:00.");
        // A JSON error without a message gets the generic sentence with the status.
        QTest::newRow("JSON error without message") << 500 << QByteArray(R"({"error":{"status":500}})")
                                                    << QStringLiteral("The server answered with an error (HTTP 500).")
                                                    << QStringLiteral("The server answered with an error (HTTP 500).");
        // Not a raw string: moc reads one holding a lone quote as never ending, and the test slots
        // after it would silently not run.
        QTest::newRow("broken JSON") << 200 << QByteArray("{\"available_micros\": \"unterminated") << unreadable
                                     << QStringLiteral("Provider returned an empty response.");
        // An empty body also gets the generic sentence with its status.
        QTest::newRow("empty body") << 502 << QByteArray() << QStringLiteral("The server answered with an error (HTTP 502).")
                                    << QStringLiteral("The server answered with an error (HTTP 502).");
        // Worked size: 8,388,608 less 4,096 plus the 13 bytes of tags is 8,384,525 bytes, just
        // under 8 MiB; such a page still yields only the short sentence.
        QTest::newRow("8 MiB page") << 500 << ("<html>" + QByteArray(8 * 1024 * 1024 - 4096, 'x') + "</html>")
                                    << QStringLiteral("The server answered with an error (HTTP 500).")
                                    << QStringLiteral("The server answered with an error (HTTP 500).");
    }

    void errorShapes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, account);
        QFETCH(QString, action);
        // One answer is served to all three readers below.
        const QuorTestHttpResponse answer = QuorTestHttpResponse::text(body, status);

        ServedCredits signedIn;
        QVERIFY(signedIn.started);
        signedIn.server.route("GET", "/v1/me", answer);
        QuorCreditsWalletPopover wallet(signedIn.store, accent, QuorLanguage::en);
        // Saving a token and refreshing makes the wallet read the account, which meets the failing
        // answer.
        quorAwait(signedIn.manager.saveToken(QStringLiteral("tok")));
        quorAwait(signedIn.store.refresh());
        QCOMPARE(textOf(wallet, QStringLiteral("errorText")), account);

        // A second fixture, never signed in, so its wallet shows the sign-in block with its
        // device-code control.
        ServedCredits signingIn;
        QVERIFY(signingIn.started);
        signingIn.server.route("POST", "/v1/device/code", answer);
        QuorCreditsWalletPopover block(signingIn.store, accent, QuorLanguage::en);
        child<QAbstractButton>(block, QStringLiteral("deviceCode"))->click();
        // Waits for the failed sign-in to end before reading the error the wallet shows.
        QUOR_TRY_VERIFY(!signingIn.store.isSigningIn());
        QCOMPARE(textOf(block, QStringLiteral("errorText")), account);

        signingIn.server.route("POST", "/api/chat", answer);
        QNetworkAccessManager network;
        // The AI client talks to the same local server, through the fixture's manager, as a local
        // provider.
        const QuorAIClient client(&network, &signingIn.manager);
        QString shown;
        // complete is expected to throw; if it returns instead, shown stays empty and the
        // comparison fails.
        try {
            quorAwait(client.complete(QStringLiteral("s"), QStringLiteral("u"),
                                      QuorAIConfig(QuorAIProvider::ollamaLocal, signingIn.server.url(QStringLiteral("/api/chat")).toString(),
                                                   QStringLiteral("m")),
                                      std::nullopt),
                      std::chrono::seconds(60));
        } catch (const QuorAIClientError& error) {
            shown = error.localizedDescription(QuorLanguage::en);
        }
        QCOMPARE(shown, action);
    }

    // A page the browser could not be given is offered to copy, in the wallet and under the feedback
    // button; Sign Out is busy while the gateway is told.
    void unopenedPagesAreOfferedToCopy()
    {
        ServedCredits credits;
        QVERIFY(credits.started);
        // The opener refuses every page, so each attempt must leave the page to copy.
        credits.manager.setURLOpener([](const QUrl&) { return false; });
        QuorCreditsWalletPopover wallet(credits.store, accent, QuorLanguage::en);
        wallet.show();
        // Nothing is offered before any attempt to open.
        QVERIFY(!shows(wallet, QStringLiteral("unopenedPageNotice")));
        child<QAbstractButton>(wallet, QStringLiteral("topUp"))->click();
        QUOR_TRY_VERIFY(shows(wallet, QStringLiteral("unopenedPageNotice")));
        QCOMPARE(textOf(wallet, QStringLiteral("unopenedAddress")), QStringLiteral("https://tallowmer.com/en/credits"));
        // The address is shown as plain text, never rendered.
        QCOMPARE(child<QLabel>(wallet, QStringLiteral("unopenedAddress"))->textFormat(), Qt::PlainText);
        child<QAbstractButton>(wallet, QStringLiteral("copyAddress"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://tallowmer.com/en/credits"));
        QCOMPARE(child<QAbstractButton>(wallet, QStringLiteral("copyAddress"))->text(), QStringLiteral("Copied"));

        credits.server.route("POST", "/v1/logout", QuorTestHttpResponse::json("{}"));
        credits.signIn(profileJson(5'000'000, 0, 1000));
        // Signing in counts as the next attempt and clears the notice.
        QVERIFY(!shows(wallet, QStringLiteral("unopenedPageNotice"))); // the next attempt clears it
        // The lambda is called at once to build a logout answer delayed by 400 ms.
        credits.server.route("POST", "/v1/logout", [] {
            QuorTestHttpResponse slow = QuorTestHttpResponse::json("{}");
            slow.delay = 400ms;
            return slow;
        }());
        auto* signOut = child<QuorStyledButton>(wallet, QStringLiteral("signOut"));
        signOut->click();
        // While the logout request is in flight, Sign Out is busy and disabled.
        QVERIFY(signOut->isBusy() && !signOut->isEnabled());
        QUOR_TRY_VERIFY(!credits.store.isSignedIn());

        // The feedback button uses the default opener; it refuses here and is reset right after
        // the click so later tests get the normal one.
        QuorBrowserHandOff::setDefaultOpener([](const QUrl&) { return false; });
        QuorFeedbackButton feedback(QStringLiteral("QuorZub"), QuorAppVersion{QStringLiteral("1.2.3"), QStringLiteral("7")},
                                    QuorFeedbackKind::bug, QuorLanguage::tr, QuorFeedbackButtonStyle::labeledPill, std::nullopt);
        feedback.show();
        feedback.click();
        QuorBrowserHandOff::setDefaultOpener({});
        // Told once the browser's answer is in.
        QWidget* popup = nullptr;
        QUOR_TRY_VERIFY((popup = feedback.findChild<QWidget*>(QStringLiteral("unopenedPagePopup"))) != nullptr
                        && popup->isVisible());
        // The popup shows the form's address fully encoded.
        QCOMPARE(textOf(*popup, QStringLiteral("unopenedAddress")), feedback.formURL()->toString(QUrl::FullyEncoded));
        // The message is the hand-off's failure sentence in the feedback button's language.
        QCOMPARE(textOf(*popup, QStringLiteral("unopenedMessage")), QuorBrowserHandOff::failureMessage(QuorLanguage::tr));
        popup->close();
    }

    // The desktop's launcher decides: one that starts but fails leaves the portal's page and the
    // browser sign-in's page to copy, and the sign-in waits on meanwhile.
    void aLauncherThatFailsLeavesThePageToCopy()
    {
        ServedCredits credits;
        QVERIFY(credits.started);
        // With no opener of its own, the manager's pages go to the desktop's launcher, here the
        // fake one.
        credits.manager.setURLOpener({});
        const QuorFakeLauncher launcher(3);
        // The fake must be ready before its record of addresses means anything.
        QVERIFY(launcher.isReady());
        QuorCreditsWalletPopover wallet(credits.store, accent, QuorLanguage::en);
        wallet.show();
        child<QAbstractButton>(wallet, QStringLiteral("topUp"))->click();
        QUOR_TRY_VERIFY(shows(wallet, QStringLiteral("unopenedPageNotice")));
        QCOMPARE(launcher.addresses(), QStringList{QStringLiteral("https://tallowmer.com/en/credits")});
        QCOMPARE(textOf(wallet, QStringLiteral("unopenedAddress")), launcher.addresses().last());

        child<QAbstractButton>(wallet, QStringLiteral("connect"))->click();
        // The connect click hides the earlier notice at once; it comes back when the launcher
        // fails on the sign-in page.
        QVERIFY(!shows(wallet, QStringLiteral("unopenedPageNotice")));
        QUOR_TRY_VERIFY(shows(wallet, QStringLiteral("unopenedPageNotice")));
        QCOMPARE(launcher.addresses().size(), 2);
        // The second address is the browser sign-in's page, checked by its start.
        QVERIFY(launcher.addresses().last().startsWith(QStringLiteral("https://tallowmer.com/baglan?")));
        QCOMPARE(textOf(wallet, QStringLiteral("unopenedAddress")), launcher.addresses().last());
        // The launcher's failure does not end the sign-in; it keeps waiting.
        QVERIFY(credits.store.isSigningIn());
        credits.store.cancelPendingSignIn();
        // Cancelling the sign-in removes the notice with it.
        QVERIFY(!shows(wallet, QStringLiteral("unopenedPageNotice")));
    }
};

// Unlike the guiless mains elsewhere, this one provides the application that widgets, focus and
// the clipboard need.
QUOR_TEST_MAIN(TestQuorCreditsViews)
#include "tst_quorcreditsviews.moc"
