/*
 * Counts fetches per client from a stream of format requests. A request number seen before is
 * ignored, and asking again for a format already asked for starts a new fetch. carryOver lets a
 * fetch under way continue into the next content.
 */
#include "QuorZubCore/Services/SelectionWatcher/FetchCounter.h"

#include <utility>

bool FetchCounter::note(unsigned long client, unsigned long target, quint64 request)
{
    if (request != 0 && m_requests.contains(request)) {
        return false;
    }
    m_requests.insert(request);
    Client& counted = m_clients[client];
    // std::exchange clears the flag, so only the first request after carryOver decides whether the
    // earlier fetch continues.
    if (std::exchange(counted.begunBefore, false)) {
        if (!counted.targets.contains(target) && m_offeredBefore && m_offeredBefore(target)) {
            counted.targets.insert(target);
            counted.begunBefore = true;
            return false;
        }
        counted.targets = {target};
        counted.fetches += 1;
        return true;
    }
    // A read by this process (request 0), a client's first request, or a repeated format each
    // begin a fetch.
    if (request == 0 || counted.fetches == 0 || counted.targets.contains(target)) {
        counted.targets = {target};
        counted.fetches += 1;
        return true;
    }
    counted.targets.insert(target);
    return false;
}

void FetchCounter::carryOver(std::function<bool(unsigned long target)> offeredBefore)
{
    m_offeredBefore = std::move(offeredBefore);
    for (Client& client : m_clients) {
        client.begunBefore = client.fetches > 0;
    }
}
