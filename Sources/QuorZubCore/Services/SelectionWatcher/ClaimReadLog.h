#pragma once

#include <QHash>
#include <QMap>
#include <QSet>

// Which formats each client asked of each claim of ours (its list of formats included), and which
// clients read claims of ours on their own (a clipboard manager, a clipboard sync tool, a viewer
// that reads every claim). From it, whether such a client has read a claim of ours whole: what it
// keeps of our clipboard once we are gone is then that claim, not an earlier one. Lives on the GUI
// thread.
class ClaimReadLog {
public:
    // How many clients, and how many claims of each, are remembered.
    static constexpr qsizetype rememberedClients = 16;
    static constexpr qsizetype rememberedClaims = 4;

    // The atoms of the protocol's own targets (TARGETS, MULTIPLE, PIXMAP ...), which read no content;
    // of TARGETS, the list of formats; and of the target our toolkit lists last (SAVE_TARGETS), which
    // a reader going through the list in turn asks at the end of it.
    void setProtocolTargets(QSet<unsigned long> targets, unsigned long listing, unsigned long listedLast)
    {
        m_protocolTargets = std::move(targets);
        m_listing = listing;
        m_listedLast = listedLast;
    }

    // `client` asked claim `claim` for format `target`.
    void note(quint64 claim, unsigned long client, unsigned long target);
    // `client` was seen reading a claim of ours without being asked to paste it: it reads every
    // claim.
    void markReader(unsigned long client);
    QSet<unsigned long> readers() const { return m_readers; }
    // Whether `client` asked claim `claim` for content (more than its list of formats).
    bool hasAskedContent(unsigned long client, quint64 claim) const
    {
        return !contentOnly(m_asked.value(client).value(claim).targets).isEmpty();
    }
    // The clients that asked claim `claim` for anything.
    QSet<unsigned long> askers(quint64 claim) const;
    // Whether `client`, remembered asking earlier claims of ours than `claim`, only ever asked them
    // for their list of formats (as a toolkit looks at every claim, to know whether it can paste).
    bool onlyLooksAt(unsigned long client, quint64 claim) const;

    // How many requests `client` made of claim `claim`.
    int requests(unsigned long client, quint64 claim) const { return m_asked.value(client).value(claim).requests; }
    // Whether `client` asked any of `targets` of a claim of ours it is remembered reading.
    bool hasEverAsked(unsigned long client, const QSet<unsigned long>& targets) const;
    // Whether `client` is remembered asking a claim of ours for content (more than its list of
    // formats), whichever claim.
    bool hasEverAskedContent(unsigned long client) const;
    // How often `client` got to the end of the list of formats of the claims `claims`: how many
    // times it went through a list in turn to its end.
    int endsOfList(unsigned long client, const QList<quint64>& claims) const;
    // Whether the last thing `client` asked of our claims was the end of the list: it is not going
    // through one now.
    bool isAtEndOfList(unsigned long client) const { return m_lastAsked.value(client) == m_listedLast; }

    // How a reader reads a whole claim, beyond what its reads of our earlier claims show.
    enum class Reader {
        // Any client reading claims on its own.
        any,
        // A clipboard manager's: it takes the list of formats too, to keep the claim.
        manager,
        // The one that saves whole clipboards (it owns CLIPBOARD_MANAGER): it takes every format.
        savesEveryFormat,
    };
    // Whether `client` has read claim `claim` whole: it asked for content of it, for the list of
    // formats as `reader` requires, and for everything it asked of the last earlier claim of ours it
    // read that `claim` offers too (`offered`, atoms, as the owner lists them).
    bool hasReadWhole(unsigned long client, quint64 claim, const QSet<unsigned long>& offered, Reader reader) const;

private:
    // What a client asked of one claim.
    struct Asked {
        QSet<unsigned long> targets;
        int endsOfList = 0;
        int requests = 0;
    };

    QSet<unsigned long> contentOnly(const QSet<unsigned long>& targets) const;

    // By client, by claim, the formats asked; clients in the order they last asked.
    QHash<unsigned long, QMap<quint64, Asked>> m_asked;
    QList<unsigned long> m_recent;
    // What each of them asked last.
    QHash<unsigned long, unsigned long> m_lastAsked;
    QSet<unsigned long> m_readers;
    QSet<unsigned long> m_protocolTargets;
    unsigned long m_listing = 0;
    unsigned long m_listedLast = 0;
};
