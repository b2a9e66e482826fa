#include "QuorZubCore/Services/SelectionWatcher/ClaimReadLog.h"

void ClaimReadLog::note(quint64 claim, unsigned long client, unsigned long target)
{
    if (client == 0 || m_protocolTargets.contains(target)) {
        return;
    }
    m_recent.removeOne(client);
    m_recent.append(client);
    if (m_recent.size() > rememberedClients) {
        const unsigned long forgotten = m_recent.takeFirst();
        m_asked.remove(forgotten);
        m_readers.remove(forgotten);
    }
    QMap<quint64, QSet<unsigned long>>& claims = m_asked[client];
    claims[claim].insert(target);
    while (claims.size() > rememberedClaims) {
        claims.erase(claims.begin());
    }
}

void ClaimReadLog::markReader(unsigned long client)
{
    if (client != 0 && m_asked.contains(client)) {
        m_readers.insert(client);
    }
}

QSet<unsigned long> ClaimReadLog::contentOnly(const QSet<unsigned long>& targets) const
{
    QSet<unsigned long> content = targets;
    content.subtract(m_protocolTargets);
    return content;
}

bool ClaimReadLog::hasReadWhole(unsigned long client, quint64 claim, const QSet<unsigned long>& offered,
                                bool savesEveryFormat) const
{
    const QMap<quint64, QSet<unsigned long>> claims = m_asked.value(client);
    const QSet<unsigned long> asked = claims.value(claim);
    if (asked.isEmpty()) {
        return false;
    }
    const QSet<unsigned long> offeredContent = contentOnly(offered);
    if (savesEveryFormat && !asked.contains(offeredContent)) {
        return false;
    }
    // What it reads of a claim of ours, as its last whole read of an earlier one showed.
    auto earlier = claims.lowerBound(claim);
    if (earlier == claims.begin()) {
        return true;
    }
    --earlier;
    QSet<unsigned long> wanted = earlier.value();
    wanted.intersect(offeredContent);
    return asked.contains(wanted);
}
