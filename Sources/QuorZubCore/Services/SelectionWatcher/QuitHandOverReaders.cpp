#include "QuorZubCore/Services/SelectionWatcher/QuitHandOverReaders.h"

#include <algorithm>

QuitHandOverReaders::QuitHandOverReaders(const ClaimReadLog& log, PasteFacts::HandOver facts, quint64 claim,
                                         quint64 claimsInARow)
    : m_log(log), m_facts(std::move(facts)), m_claim(claim),
      m_offered(m_facts.offered.cbegin(), m_facts.offered.cend()), m_readers(log.readers())
{
    const quint64 inARow = std::min<quint64>(claimsInARow, ClaimReadLog::rememberedClaims);
    for (quint64 back = 0; back < inARow && back < claim; ++back) {
        m_ourClaims.append(claim - back);
    }
    if (m_facts.manager) {
        m_readers.insert(*m_facts.manager);
    }
    // The managers running are looked for even where none has read a claim of ours yet (a plain Copy,
    // quit at once): one that polls would find the clipboard gone and put back an older copy of its
    // own. For each, one client of its program reading it is enough: some never read (a manager's
    // server beside its clipboard monitor, in another process of the program). A program that keeps
    // only text has nothing to take of a claim without text, unless it was seen reading a picture.
    const bool offersText = !m_facts.textFormats.isEmpty();
    for (auto client = m_facts.keepers.cbegin(); client != m_facts.keepers.cend(); ++client) {
        if (offersText || !PasteFacts::keepsOnlyText(client.value())
            || log.hasEverAsked(client.key(), m_facts.pictureFormats)) {
            m_managerPrograms[client.value()].insert(client.key());
        }
    }
    // A client that has gone reads nothing more; the server gives its number to the next one to
    // come, which may be one of this process's own.
    if (m_facts.clients) {
        m_readers.intersect(*m_facts.clients);
    }
    m_readers.subtract(m_facts.ownProcess);
}

QuitHandOverReaders::Pending QuitHandOverReaders::pending() const
{
    Pending left{{}, beganReading()};
    for (const unsigned long reader : std::as_const(m_readers)) {
        if (!m_facts.keepers.contains(reader) && !hasReadWhole(reader)) {
            (isSeenCopying(reader) ? left.copying : left.briefly).insert(reader);
        }
    }
    // A program's clients are waited for as one: long where any of them is copying.
    for (const QSet<unsigned long>& clients : std::as_const(m_managerPrograms)) {
        const auto whole = [this](unsigned long client) { return hasReadWhole(client); };
        if (std::none_of(clients.cbegin(), clients.cend(), whole)) {
            const auto copying = [this](unsigned long client) { return isSeenCopying(client); };
            (std::any_of(clients.cbegin(), clients.cend(), copying) ? left.copying : left.briefly).unite(clients);
        }
    }
    for (const unsigned long client : std::as_const(left.copying)) {
        left.copyingRequests += m_log.requests(client, m_claim);
    }
    return left;
}

bool QuitHandOverReaders::isSeenCopying(unsigned long client) const
{
    // It began on this claim, or it read earlier ones (one that polls reads this one at its next
    // look), or it is saving ours as asked. Owning CLIPBOARD_MANAGER, or a manager's name, says only
    // that it might.
    return m_log.askers(m_claim).contains(client) || m_log.hasEverAskedContent(client)
           || (m_managerAsked && client == m_facts.manager);
}

bool QuitHandOverReaders::hasReadWhole(unsigned long reader) const
{
    if (reader != m_facts.manager) {
        return m_log.hasReadWhole(reader, m_claim, m_offered,
                                  m_facts.keepers.contains(reader) ? ClaimReadLog::Reader::manager
                                                                   : ClaimReadLog::Reader::any);
    }
    // One that never says it saved ours copies every format of each claim on its own (xfce4-clipman):
    // it goes through each list of formats in turn, one round for each of our claims in a row; a
    // round may begin before the one under way ends, which goes on afterwards over the claims that
    // came meanwhile. It keeps the last round it finished, and one given up in the middle of a round
    // keeps part of it. The toolkit lists SAVE_TARGETS last: each time it asks for it, a round is
    // over, and when it has asked nothing since, none is under way.
    return m_managerSaved
           || (m_log.hasReadWhole(reader, m_claim, m_offered, ClaimReadLog::Reader::savesEveryFormat)
               && m_log.endsOfList(reader, m_ourClaims) >= m_ourClaims.size() && m_log.isAtEndOfList(reader));
}

QSet<unsigned long> QuitHandOverReaders::beganReading() const
{
    // Any other client that has begun to read the claim (it asked for something of it) goes on to its
    // content, and may keep it (a program that claims every copy it reads, never seen before): it is
    // waited for until it has asked for content. One that only ever looked at our claims' lists of
    // formats reads no more of them, nor does one that has closed since. A client that has not asked
    // anything yet cannot be told from one that never will, and is not waited for.
    QSet<unsigned long> reading;
    const QSet<unsigned long> askers = m_log.askers(m_claim);
    for (const unsigned long client : askers) {
        const bool connected = !m_facts.clients || m_facts.clients->contains(client);
        if (connected && !m_facts.ownProcess.contains(client) && !m_facts.keepers.contains(client)
            && !m_readers.contains(client) && !m_log.hasAskedContent(client, m_claim)
            && !m_log.onlyLooksAt(client, m_claim)) {
            reading.insert(client);
        }
    }
    return reading;
}
