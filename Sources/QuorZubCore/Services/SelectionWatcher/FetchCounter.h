#pragma once

#include <QHash>
#include <QSet>

#include <functional>

// Tells one client's fetches of one content apart from the requests that make them up. A fetch
// asks for each format at most once (a toolkit may ask for several, such as HTML and plain text),
// so a request for a format the client already asked for begins its next fetch. A request the
// toolkit serves more than once counts once. This process reading its own content makes no
// request: each such read is a fetch of its own.
class FetchCounter {
public:
    // Counts one request of `client` for format `target` (request number `request`, 0 for a read by
    // this process itself); true when it begins a fetch.
    bool note(unsigned long client, unsigned long target, quint64 request);
    // The fetches `client` has begun.
    int fetches(unsigned long client) const { return m_clients.value(client).fetches; }

    // The counted content gives way to the next (a claim made while reads of it may be under way):
    // a client's fetch under way goes on into the next content while it asks for formats it has
    // not asked for yet that the content before offered (`offeredBefore`). Any other request of
    // its begins its first fetch of the next content. Fetches so far are kept.
    void carryOver(std::function<bool(unsigned long target)> offeredBefore);

private:
    struct Client {
        int fetches = 0;
        // The formats asked for in its current fetch.
        QSet<unsigned long> targets;
        // Its current fetch began on the content before.
        bool begunBefore = false;
    };

    QHash<unsigned long, Client> m_clients;
    QSet<quint64> m_requests;
    std::function<bool(unsigned long)> m_offeredBefore;
};
