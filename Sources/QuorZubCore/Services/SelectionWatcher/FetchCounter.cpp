#include "QuorZubCore/Services/SelectionWatcher/FetchCounter.h"

bool FetchCounter::note(unsigned long client, unsigned long target, quint64 request)
{
    if (request != 0 && m_requests.contains(request)) {
        return false;
    }
    Client& counted = m_clients[client];
    if (request == 0 || counted.fetches == 0 || counted.targets.contains(target)) {
        m_requests.insert(request);
        counted.targets = {target};
        counted.fetches += 1;
        return true;
    }
    m_requests.insert(request);
    counted.targets.insert(target);
    return false;
}
