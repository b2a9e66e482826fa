#pragma once

#include <QHash>
#include <QMap>
#include <QSet>

// Which formats each client asked of each claim of ours, and which clients read claims of ours on
// their own (a clipboard manager, a clipboard sync tool, a viewer that reads every claim). From it,
// whether such a client has read a claim of ours whole: what it keeps of our clipboard once we are
// gone is then that claim, not an earlier one. Counts only requests for content, never those of the
// selection protocol itself (set by `setProtocolTargets`). Lives on the GUI thread.
class ClaimReadLog {
public:
    // How many clients, and how many claims of each, are remembered.
    static constexpr qsizetype rememberedClients = 16;
    static constexpr qsizetype rememberedClaims = 4;

    // The atoms of the protocol's own targets (TARGETS, MULTIPLE, PIXMAP ...), which read no content.
    void setProtocolTargets(QSet<unsigned long> targets) { m_protocolTargets = std::move(targets); }

    // `client` asked claim `claim` for format `target`.
    void note(quint64 claim, unsigned long client, unsigned long target);
    // `client` was seen reading a claim of ours without being asked to paste it: it reads every
    // claim.
    void markReader(unsigned long client);
    QSet<unsigned long> readers() const { return m_readers; }

    // Whether `client` has read claim `claim` whole: it asked for content of it, and for every format
    // of content it asked of the last earlier claim of ours it read that `claim` offers too
    // (`offered`, atoms); one that saves whole clipboards (`savesEveryFormat`: it owns
    // CLIPBOARD_MANAGER) for every format of content `claim` offers.
    bool hasReadWhole(unsigned long client, quint64 claim, const QSet<unsigned long>& offered, bool savesEveryFormat) const;

private:
    QSet<unsigned long> contentOnly(const QSet<unsigned long>& targets) const;

    // By client, by claim, the formats asked; clients in the order they last asked.
    QHash<unsigned long, QMap<quint64, QSet<unsigned long>>> m_asked;
    QList<unsigned long> m_recent;
    QSet<unsigned long> m_readers;
    QSet<unsigned long> m_protocolTargets;
};
