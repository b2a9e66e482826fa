#include "Support/QuorTestSupport.h"

#include "QuorPlatform/Selection/QuorSelectionDrains.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>

namespace SelectionDrains = quor::platform::SelectionDrains;

class SelectionDrainsTest : public QObject {
    Q_OBJECT

private slots:
    // Each drain may last as long as its owner sends: they run at once, side by side, none waiting
    // for another, and never more than the bound, where one more is dropped unrun; a drain that has
    // ended frees its place.
    void drainsRunAtOnceWithinTheirBound()
    {
        const int bound = SelectionDrains::maximumUnderWay;
        QSemaphore started;
        QSemaphore released;
        std::atomic<int> running = 0;
        const auto held = [&](const QuorCancellationToken&) {
            ++running;
            started.release();
            released.acquire();
            --running;
        };
        // Each drain holds this function's semaphores until it ends.
        const auto releaseAll = qScopeGuard([&] {
            released.release(bound + 1);
            quorWaitFor([&running] { return running == 0; });
        });
        for (int index = 0; index < bound; ++index) {
            QVERIFY(SelectionDrains::start(held));
        }
        QVERIFY(started.tryAcquire(bound, static_cast<int>(quorPatience.count())));
        std::atomic<bool> ranBeyond = false;
        QVERIFY(!SelectionDrains::start([&ranBeyond](const QuorCancellationToken&) { ranBeyond = true; }));

        released.release();
        QVERIFY(quorWaitFor([&] { return SelectionDrains::start(held); }));
        QVERIFY(started.tryAcquire(1, static_cast<int>(quorPatience.count())));
        QVERIFY(!ranBeyond);
    }
};

QUOR_TEST_GUILESS_MAIN(SelectionDrainsTest)
#include "tst_selectiondrains.moc"
