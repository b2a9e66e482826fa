/*
 * Remembers, by client and by claim, which target atoms were asked, so it can answer whether a
 * client only looked at claims or read one whole. note keeps at most rememberedClients clients in
 * recency order and rememberedClaims claims each. markReader keeps a reader from being dropped
 * while any non-reader remains. Every content query strips the protocol targets set by
 * setProtocolTargets, so that setter should run before the queries mean anything.
 */
#include "QuorZubCore/Services/SelectionWatcher/ClaimReadLog.h"

#include <algorithm>

void ClaimReadLog::note(quint64 claim, unsigned long client, unsigned long target)
{
    // A zero client is never recorded.
    if (client == 0) {
        return;
    }
    // Removing and re-appending keeps m_recent ordered from least to most recently asking, with
    // each client listed once.
    m_recent.removeOne(client);
    m_recent.append(client);
    if (m_recent.size() > rememberedClients) {
        // The clients that only look (a toolkit asks every claim for its list of formats) go first.
        const auto looker = std::find_if(m_recent.cbegin(), m_recent.cend(),
                                         [this](unsigned long recent) { return !m_readers.contains(recent); });
        // The oldest client that is not a reader is dropped, or the oldest of all when every
        // client is a reader. All four records of it go together.
        const unsigned long forgotten = looker != m_recent.cend() ? *looker : m_recent.first();
        m_recent.removeOne(forgotten);
        m_asked.remove(forgotten);
        m_lastAsked.remove(forgotten);
        m_readers.remove(forgotten);
    }
    QMap<quint64, Asked>& claims = m_asked[client];
    Asked& asked = claims[claim];
    asked.targets.insert(target);
    ++asked.requests;
    m_lastAsked.insert(client, target);
    // Every request for the last-listed target counts, so going through the list twice gives 2.
    // When that target is 0, nothing is counted.
    if (target == m_listedLast && m_listedLast != 0) {
        ++asked.endsOfList;
    }
    // QMap orders claims by number, so the lowest claim number goes first: a fifth claim drops the
    // lowest of the five.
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

QSet<unsigned long> ClaimReadLog::askers(quint64 claim) const
{
    QSet<unsigned long> clients;
    for (auto client = m_asked.cbegin(); client != m_asked.cend(); ++client) {
        if (client.value().contains(claim)) {
            clients.insert(client.key());
        }
    }
    return clients;
}

bool ClaimReadLog::onlyLooksAt(unsigned long client, quint64 claim) const
{
    const QMap<quint64, Asked> claims = m_asked.value(client);
    bool looked = false;
    // Only claims numbered below `claim` are checked. Any content request among them gives false,
    // and so does having none remembered.
    for (auto asked = claims.cbegin(); asked != claims.cend() && asked.key() < claim; ++asked) {
        if (!contentOnly(asked.value().targets).isEmpty()) {
            return false;
        }
        looked = true;
    }
    return looked;
}

bool ClaimReadLog::hasReadWhole(unsigned long client, quint64 claim, const QSet<unsigned long>& offered,
                                Reader reader) const
{
    const QMap<quint64, Asked> claims = m_asked.value(client);
    const QSet<unsigned long> asked = claims.value(claim).targets;
    if (contentOnly(asked).isEmpty()) {
        return false;
    }
    // Manager and savesEveryFormat readers must also have asked for the list of formats.
    if (reader != Reader::any && !asked.contains(m_listing)) {
        return false;
    }
    if (reader == Reader::savesEveryFormat && !asked.contains(contentOnly(offered))) {
        return false;
    }
    // What it reads of a claim of ours, as its last read of an earlier one showed.
    auto earlier = claims.lowerBound(claim);
    if (earlier == claims.begin()) {
        return true;
    }
    --earlier;
    QSet<unsigned long> wanted = earlier.value().targets;
    // For example, if it asked for text and html of the earlier claim and this claim offers only
    // text, then asking for text alone is enough.
    wanted.intersect(offered);
    return asked.contains(wanted);
}

bool ClaimReadLog::hasEverAsked(unsigned long client, const QSet<unsigned long>& targets) const
{
    const QMap<quint64, Asked> claims = m_asked.value(client);
    return std::any_of(claims.cbegin(), claims.cend(),
                       [&targets](const Asked& asked) { return asked.targets.intersects(targets); });
}

int ClaimReadLog::endsOfList(unsigned long client, const QList<quint64>& claims) const
{
    const QMap<quint64, Asked> asked = m_asked.value(client);
    int ends = 0;
    for (const quint64 claim : claims) {
        ends += asked.value(claim).endsOfList;
    }
    return ends;
}

bool ClaimReadLog::hasEverAskedContent(unsigned long client) const
{
    const QMap<quint64, Asked> claims = m_asked.value(client);
    return std::any_of(claims.cbegin(), claims.cend(),
                       [this](const Asked& asked) { return !contentOnly(asked.targets).isEmpty(); });
}
