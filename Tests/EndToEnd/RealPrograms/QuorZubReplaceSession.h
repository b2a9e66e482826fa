#pragma once

#include "QuorClipboardClaims.h"

#include "EndToEnd/AppShell/QuorZubHarness.h"
#include "QuorZubCoreTests/SelectionWatcher/X11TestDriver.h"

#include "QuorZubCore/Models/ZubConfig.h"

#include "Support/QuorNotificationServer.h"
#include "Support/QuorPrivateSessionBus.h"

#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QuorRealEditor;

// The document the editors open: many identical lines, so that three clicks anywhere in its text
// select one whole line, whatever the fonts and wherever the window is.
namespace quor_document {
inline const QString line = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta kappa lambda");
// The line as the case-transform action gives it back.
inline const QString transformed = QStringLiteral("Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Kappa Lambda");
QStringList lines();
// Empty when exactly one line became `transformed` and the others are as they were; else what
// differs.
QString differenceFromOneLineReplaced(const QStringList& lines);
} // namespace quor_document

// The real program as a user who keeps it in the tray runs it: with the case-transform action, its
// studio closed, so that what it tells the user goes to the desktop's notification service (the
// test's own, on a bus of its own). Beside it another program of the user's, in which they copy
// something of theirs before a Replace. And the steps of a Replace as the user takes them: select
// with the mouse, click the action on the bar, click Replace.
class QuorZubReplaceSession {
public:
    QuorZubReplaceSession();
    ~QuorZubReplaceSession();
    QuorZubReplaceSession(const QuorZubReplaceSession&) = delete;
    QuorZubReplaceSession& operator=(const QuorZubReplaceSession&) = delete;

    // Starts the program and the user's other program; false, with failure(), when either did not
    // come up.
    bool start();
    QString failure() const { return m_failure; }

    QuorZubInstance& zub() { return m_zub; }
    X11Windows& windows() { return m_windows; }
    X11TestDriver& input() { return m_input; }

    // The user copies something of theirs in their other program: text, rich text, a picture and
    // private data.
    bool userCopies();
    // The user copies something in their other program that it hands out slowly, each request for
    // it answered `delayMs` late, as a busy program answers.
    bool userCopiesSlowlyServed(int delayMs);
    // Forgets the requests for that copy answered so far, or waits until another one comes.
    void forgetUsersClipboardRequests();
    bool waitForUsersClipboardRequest();
    // What the clipboard holds, as the user's other program reads it (the list of formats left out:
    // each owner offers its own conversions).
    QJsonObject clipboard();

    // How many times a client has claimed CLIPBOARD since the session started (QuorClipboardClaims).
    qint64 clipboardClaims() { return m_claims.count(); }

    // How many times the program has told the user something so far.
    qsizetype wordCount() const { return m_notices.shown.size(); }
    // What it told them from the `from`th time on, in order.
    QStringList wordsSince(qsizetype from) const { return m_notices.bodies(from); }
    // Waits until the last thing told since the `from`th time contains `phrase`.
    bool waitForLastWords(qsizetype from, const QString& phrase);

    // One Replace as the user makes it.
    struct Replace {
        // The selection as its program published it.
        QString selected;
        // The history's record of the action's result.
        QJsonObject record;
        // What the clipboard held right before Replace was clicked.
        QJsonObject usersClipboard;
        // The words told from the click on start at this count.
        qsizetype wordsFrom = 0;
        // The claims of CLIPBOARD before the click.
        qint64 claimsBefore = 0;
    };
    // Clicks three times at `point` (a line selected), clicks the action on the bar and Replace on
    // its result; `beforeClick` runs right before that click.
    // Nothing, with failure(), where a step did not come about.
    std::optional<Replace> replaceSelectionAt(QPoint point, const std::function<void()>& beforeClick = {});
    // The result exactly over the line, `said` told last ("Replaced" where the paste was seen), and
    // the user's clipboard back, also after keys went to the editor (which end any following of the
    // paste).
    void verifyReplaced(QuorRealEditor& editor, const Replace& replace,
                        const QString& said = QStringLiteral("Replaced selection in-place."));
    // Ends the program with `signal` and waits until it is gone, calling `meanwhile` as it waits:
    // how long that took, less what the desktop and the program waited for a CPU. Nothing when it
    // did not end, or did not end cleanly.
    std::optional<qint64> quit(int signal, const std::function<void()>& meanwhile = {});
    // Prints what the program told the user and the end of its log, for a row that failed; not the
    // log where the row's run of the program ends with the row (that prints it).
    void reportFailure(bool withLog = true);

    // Three clicks at `point`, timed by the server well within any toolkit's double-click time: a
    // line selected.
    static PointerGesture lineSelection(QPoint point);
    // Three clicks at `point` (a line selected) and the bar for them; false when no bar came.
    bool selectLineAt(QPoint point);
    // The bar once it is up, with the pill row; false when it did not come.
    bool waitForBar() { return waitForBar(std::nullopt); }
    // A drag from `from` to `to` and the bar for it.
    bool selectBetween(QPoint from, QPoint to);
    // Clicks the action on the bar that shows for `shown` and returns the record of its result once
    // the bar shows the result; nothing when it did not.
    std::optional<QJsonObject> transform(const QString& shown);
    // The bar's Replace button, on the card of `record`'s result.
    QPoint replaceButton(const QJsonObject& record);
    bool barShown() const;
    // A click on the desktop beside every window, which closes the bar where it shows.
    bool dismissBar();

private:
    bool waitForBar(const std::optional<QJsonObject>& record);
    bool selectUntilTheBarShows(const std::function<void()>& select);

    QuorPrivateSessionBus m_bus;
    QuorNotificationServer m_notices;
    QuorZubInstance m_zub;
    ZubConfig m_config;
    X11Windows m_windows;
    X11TestDriver m_input;
    std::unique_ptr<TestEditor> m_usersProgram;
    std::optional<X11Windows::Client> m_bar;
    QuorClipboardClaims m_claims;
    QString m_failure;
};
