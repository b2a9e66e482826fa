/*
 * Decides whether the selection a replacement is about to paste over is still there. `check` first
 * asks the X server, on the worker pool, for PRIMARY's owner now and whether the keys go to the
 * program that owned it at the capture. `judgeOwners` settles the finding from the owners alone
 * where it can. Only when the same window still owns PRIMARY is its text read through a transfer
 * of its own and compared with the captured text. The finding is then logged and returned.
 */
#include "QuorZubCore/Services/SelectionWatcher/StaleSelectionCheck.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Selection/QuorSelectionTransfer.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"

#include <QThreadPool>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using quor::platform::PrimaryRead;
using quor::platform::SelectionLimits;
using quor::platform::SelectionTextRead;
using quor::platform::X11Connection;
using quor::platform::X11Selection;
namespace KeyTarget = quor::platform::KeyTarget;
namespace SelectionTransfer = quor::platform::SelectionTransfer;

namespace StaleSelectionCheck {
namespace {
// What the worker learns from the X server.
struct ServerFacts {
    // Nothing without a display.
    std::optional<unsigned long> ownerNow;
    // The keys go to the program whose window owned PRIMARY at the capture (its client or process).
    bool keysGoToThatOwner = false;
};

ServerFacts askServer(unsigned long capturedOwner, const KeyTarget::Windows& windows)
{
    ServerFacts facts;
    X11Connection* connection = X11Connection::forCurrentThread();
    // `check` passes 0 when nothing was captured, so `ownerNow` stays empty and `judgeOwners`
    // gives notJudged.
    if (connection == nullptr || capturedOwner == 0) {
        return facts;
    }
    // XGetSelectionOwner gives None when no window owns PRIMARY, which `judgeOwners` reads as
    // released.
    facts.ownerNow = XGetSelectionOwner(connection->display(), XA_PRIMARY);
    // The keys go to that owner only when the reader behind the captured owner window has the
    // target role for the window the keys go to.
    facts.keysGoToThatOwner = PasteReadJudge::roleOf(PasteFacts::readerOf(capturedOwner),
                                                     PasteFacts::targetOf(windows, false))
                              == PasteReadJudge::Role::target;
    return facts;
}

// The finding the owners alone tell; nothing where the text must.
std::optional<Finding> judgeOwners(unsigned long capturedOwner, const ServerFacts& facts)
{
    // Without a display, or with the keys going to another program than the captured owner's, the
    // owners tell nothing.
    if (!facts.ownerNow || !facts.keysGoToThatOwner) {
        return Finding::notJudged;
    }
    if (*facts.ownerNow == None) {
        return Finding::released;
    }
    if (*facts.ownerNow != capturedOwner) {
        return Finding::claimedElsewhere;
    }
    // Empty only when the captured window still owns PRIMARY: then its text must decide.
    return std::nullopt;
}

Finding judgeText(const SelectionTextRead& now, const QString& captured)
{
    switch (now.outcome) {
    case SelectionTextRead::Outcome::text: return now.text == captured ? Finding::there : Finding::otherText;
    case SelectionTextRead::Outcome::unanswered: return Finding::unanswered;
    case SelectionTextRead::Outcome::none:
    // No text, or more text than the captured length allows, falls through to otherText: neither
    // can be the same text.
    case SelectionTextRead::Outcome::tooLarge: break;
    }
    return Finding::otherText;
}

QString describe(Finding finding)
{
    switch (finding) {
    case Finding::released: return QStringLiteral("its program released PRIMARY");
    case Finding::claimedElsewhere: return QStringLiteral("another window claimed PRIMARY");
    case Finding::otherText: return QStringLiteral("PRIMARY's owner hands out other text now, or none");
    case Finding::there:
    case Finding::notJudged:
    case Finding::unanswered: break;
    }
    // Only gone findings have words; `log` asks for them only for those.
    return {};
}

void log(Finding finding)
{
    if (isGone(finding)) {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))
            ->info(QStringLiteral("Replace sent no keys: the selection is no longer there (%1)").arg(describe(finding)),
                   QStringLiteral("watcher"));

    } else if (finding == Finding::unanswered) {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))
            ->info(QStringLiteral("Replace: PRIMARY's owner did not answer whether the selection is still there; the "
                                  "paste goes ahead, as its program may be busy"),
                   QStringLiteral("watcher"));
    }
}
} // namespace

bool isGone(Finding finding)
{
    // there, notJudged and unanswered all let the paste go ahead.
    return finding == Finding::released || finding == Finding::claimedElsewhere || finding == Finding::otherText;
}

QCoro::Task<Finding> check(QThreadPool& worker, std::optional<PrimaryRead> captured, KeyTarget::Windows windows,
                           QuorCancellationToken token)
{
    const ServerFacts facts = co_await QtConcurrent::run(&worker, &askServer, captured ? captured->owner : 0, windows);
    std::optional<Finding> finding =
        captured ? judgeOwners(captured->owner, facts) : std::optional<Finding>(Finding::notJudged);
    // A finding is empty only when `captured` was set, so `captured->` below is reached only with
    // a capture.
    if (!finding) {
        // A longer text cannot be the same, and is not read to its end. Silence counts only while the
        // owner's process does nothing: a program at work on a large document is waited for.
        SelectionLimits limits{ownerSilenceLimit, checkLimit, captured->text.toUtf8().size() + 1};
        limits.unwatchedIdle = ownerSilenceLimit;
        QFuture<SelectionTextRead> reading = SelectionTransfer::readText(X11Selection::primary, limits, token);
        co_await reading;
        finding = judgeText(reading.result(), captured->text);
    }
    // Only a gone or unanswered finding writes a line.
    log(*finding);
    co_return *finding;
}

} // namespace StaleSelectionCheck
