/*
 * Isolates a test process and drives asynchronous code from synchronous tests. The first isolation
 * call makes a temporary sandbox and points HOME, the XDG folders and the locale at it. quorAwait
 * runs a QCoro task to completion by spinning the event loop until a wrapper coroutine sets a
 * flag, then rethrows any exception the task raised. quorSpin pumps events for a fixed time, and
 * quorIsMapped searches this process's memory map.
 */
#include "Support/QuorTestSupport.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdlib>
#include <memory>

namespace {
// A function-local static lets every caller share one sandbox, which QTemporaryDir deletes at
// program exit unless auto-removal was turned off.
std::unique_ptr<QTemporaryDir>& sandbox()
{
    static std::unique_ptr<QTemporaryDir> directory;
    return directory;
}
} // namespace

void quorIsolateTestEnvironment()
{
    auto& directory = sandbox();
    // Later calls keep the first sandbox and the environment already set.
    if (directory) {
        return;
    }
    // QTemporaryDir replaces the XXXXXX with random characters, giving each run its own folder.
    directory = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quor-test-XXXXXX"));
    const QString root = directory->path();
    // For a look at what a failed run left behind (its log among it).
    if (qEnvironmentVariableIsSet("QUOR_KEEP_TEST_SANDBOX")) {
        directory->setAutoRemove(false);
        qInfo("test sandbox kept at %s", qPrintable(root));
    }
    const auto setFolder = [&root](const char* variable, const QString& relative) {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        ::setenv(variable, QFile::encodeName(path).constData(), 1);
    };
    setFolder("HOME", QStringLiteral("home"));
    setFolder("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    setFolder("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    setFolder("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    setFolder("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
    // Tests decide the interface language themselves.
    ::setenv("LANGUAGE", "en", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
}

QString quorTestSandboxPath()
{
    return sandbox() ? sandbox()->path() : QString();
}

QString quorTestDataPath(const QString& relative)
{
    QString root = qEnvironmentVariable("QUOR_TESTDATA_DIR");
    if (root.isEmpty()) {
        // A relative fallback, resolved against the current working directory.
        root = QStringLiteral("../shared/testdata");
    }
    root = QDir::cleanPath(root);
    // An empty relative yields the root alone, e.g. "a//b/../c" cleans to "a/c".
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

namespace quor::test_detail {
// The exception is stored before done is set, so spinUntil never sees done while the error is
// still unset.
QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr& error, bool& done)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

void spinUntil(const bool& done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done) {
        if (timer.elapsed() > timeout.count()) {
            throw std::runtime_error("quorAwait: the task did not finish in time");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents does not run deferred deletions on its own, so objects released with
        // deleteLater are destroyed here on each pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!done) {
            QThread::msleep(1);
        }
    }
}
} // namespace quor::test_detail

void quorAwait(QCoro::Task<>&& task, std::chrono::milliseconds timeout)
{
    std::exception_ptr error;
    bool done = false;
    // The wrapper keeps references to error and done, which stay valid because spinUntil blocks
    // until the task finishes or times out.
    auto wrapper = quor::test_detail::captureVoid(std::move(task), error, done);
    quor::test_detail::spinUntil(done, timeout);
    if (error) {
        std::rethrow_exception(error);
    }
}

void quorSpin(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

bool quorIsMapped(const QByteArray& pathPart)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // Returns false if the map cannot be read, and otherwise matches pathPart anywhere in the
    // file.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(pathPart);
}
