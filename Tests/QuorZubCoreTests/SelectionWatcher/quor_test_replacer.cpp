// A program that replaces selections as the application does, for the tests of how it quits: the
// allocator setting, the selection watcher, the termination signals and the quit of the
// application's own entry point, in the same order, without any window. Answers commands on stdin
// with JSON lines on stdout:
//   replace <base64> (a replacement into the window with the keyboard; its outcome comes as an
//     "outcome" event, later words as "corrected" events) | copy <base64> (the text on the clipboard,
//     as the application's Copy puts it there) | state (whether it is replacing, following a
//     replacement, owing the user's clipboard) | quit (as the tray window's Quit)
// Prints a "ready" event first and a "quitting" event when the event loop has returned.
#include "QuorPlatform/Pasteboard/QuorPictureEncodings.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubApp/App/ZubTerminationSignals.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <QCoro/QCoroTask>

#include <cstdio>

#include <unistd.h>

namespace {
void emitLine(const QJsonObject& object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

QCoro::Task<> replace(SelectionWatcherService& watcher, QString text)
{
    const SelectionReplaceOutcome outcome =
        co_await watcher.replaceSelection(std::move(text), {}, {}, [](SelectionReplaceOutcome later) {
            emitLine({{QStringLiteral("event"), QStringLiteral("corrected")},
                      {QStringLiteral("outcome"), selectionReplaceOutcomeName(later)}});
        });
    emitLine({{QStringLiteral("event"), QStringLiteral("outcome")},
              {QStringLiteral("outcome"), selectionReplaceOutcomeName(outcome)}});
}
} // namespace

int main(int argc, char** argv)
{
    quor::platform::PictureEncodings::returnLargeBlocksAtOnce();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const ZubTerminationSignals terminationSignals;
    SelectionWatcherService watcher;
    QByteArray buffer;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char bytes[4096];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            input.setEnabled(false);
            return;
        }
        buffer.append(bytes, count);
        qsizetype newline = 0;
        while ((newline = buffer.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = buffer.left(newline).trimmed().split(' ');
            buffer.remove(0, newline + 1);
            if (words.value(0) == "replace") {
                replace(watcher, QString::fromUtf8(QByteArray::fromBase64(words.value(1))));
                emitLine({{QStringLiteral("reply"), QStringLiteral("replace")}});
            } else if (words.value(0) == "copy") {
                QGuiApplication::clipboard()->setText(QString::fromUtf8(QByteArray::fromBase64(words.value(1))),
                                                      QClipboard::Clipboard);
                emitLine({{QStringLiteral("reply"), QStringLiteral("copy")}});
            } else if (words.value(0) == "state") {
                emitLine({{QStringLiteral("reply"), QStringLiteral("state")},
                          {QStringLiteral("replacing"), watcher.isReplacing()},
                          {QStringLiteral("following"), watcher.isFollowingAReplacement()},
                          {QStringLiteral("owing"), watcher.isOwingTheUsersClipboard()}});
            } else if (words.value(0) == "read-unasked") {
                const std::optional<bool> unasked = watcher.readOurLatestOfferUnasked(
                    quor::platform::X11Connection::forCurrentThread()->resourceBase(words.value(1).toULong()));
                emitLine({{QStringLiteral("reply"), QStringLiteral("read-unasked")},
                          {QStringLiteral("unasked"), unasked ? QJsonValue(*unasked) : QJsonValue()}});
            } else if (words.value(0) == "quit") {
                emitLine({{QStringLiteral("reply"), QStringLiteral("quit")}});
                QCoreApplication::quit();
            }
        }
    });
    emitLine({{QStringLiteral("event"), QStringLiteral("ready")}, {QStringLiteral("pid"), QCoreApplication::applicationPid()}});
    const int status = QApplication::exec();
    emitLine({{QStringLiteral("event"), QStringLiteral("quitting")}});
    return status;
}
