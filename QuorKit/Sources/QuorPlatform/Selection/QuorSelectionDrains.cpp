#include "QuorPlatform/Selection/QuorSelectionDrains.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <utility>

namespace quor::platform {
namespace {
// How long the application's end waits for drains called off: each sees it within a few tens of
// milliseconds.
constexpr int endWaitMs = 1000;

struct Drains {
    QThreadPool pool;
    QuorCancellationToken ending;
};

Drains& drains()
{
    // Never destroyed: its threads end with the application instead, before the static objects'
    // destruction, where a connection closed would free the X libraries' state twice.
    static Drains* const instance = [] {
        auto* made = new Drains;
        made->pool.setMaxThreadCount(SelectionDrains::maximumUnderWay);
        qAddPostRoutine([] {
            drains().ending.cancel();
            drains().pool.waitForDone(endWaitMs);
        });
        return made;
    }();
    return *instance;
}
} // namespace

namespace SelectionDrains {

bool start(std::function<void(const QuorCancellationToken& applicationEnding)> drain)
{
    Drains& all = drains();
    return all.pool.tryStart([drain = std::move(drain), ending = all.ending] { drain(ending); });
}

} // namespace SelectionDrains

} // namespace quor::platform
