#include "QuorPlatform/Selection/QuorSelectionTransfer.h"

#include "QuorPlatform/Selection/QuorSelectionConversation.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <variant>
#include <vector>

namespace quor::platform {
namespace {
using namespace selection_detail;

QByteArray withoutTrailingNuls(QByteArray bytes)
{
    while (bytes.endsWith('\0')) {
        bytes.chop(1);
    }
    return bytes;
}

// Owners say in the reply's type how they encoded the text; STRING is Latin-1 by definition.
QString decodeText(const Reply& reply)
{
    const QByteArray bytes = withoutTrailingNuls(reply.bytes);
    return reply.type == XA_STRING ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

SelectionTextRead::Outcome textStop(Shortfall shortfall)
{
    switch (shortfall) {
    case Shortfall::tooLarge: return SelectionTextRead::Outcome::tooLarge;
    // The selection went to another owner, or none: what it held is gone.
    case Shortfall::ownerChanged: return SelectionTextRead::Outcome::none;
    default: return SelectionTextRead::Outcome::unanswered;
    }
}

SelectionTextRead readTextFrom(Conversation& conversation, const SelectionLimits& limits)
{
    if (!conversation.isOpen() || !conversation.hasOwner()) {
        return {};
    }
    for (const char* target : {"UTF8_STRING", "STRING"}) {
        const Reply reply = conversation.convert(conversation.connection().atom(target), limits.maximumBytes);
        if (reply.outcome == Reply::Outcome::stopped) {
            return {textStop(reply.shortfall), {}};
        }
        if (reply.outcome == Reply::Outcome::data && reply.format == 8) {
            return {SelectionTextRead::Outcome::text, decodeText(reply)};
        }
    }
    return {};
}

SelectionTextRead readTextNow(X11Selection selection, SelectionLimits limits, Clock::time_point end,
                             QuorCancellationToken token)
{
    const auto conversation = std::make_shared<Conversation>(selection, limits, end, std::move(token));
    SelectionTextRead read = readTextFrom(*conversation, limits);
    drainWhatIsLeft(conversation);
    return read;
}

struct Target {
    Atom atom = None;
    QByteArray name;
};

struct Offer {
    // The content targets the owner lists that can be read, in its order, each once.
    QList<Target> targets;
    // Whether it lists anything beside the protocol's own targets, readable or not (an atom that
    // names nothing, a pixmap).
    bool listsContent = false;
    // Whether it handed over a list at all. One that did not (it refused, named a property it never
    // wrote, or sent no list of atoms) may still give text when asked; when it gives none, what it
    // holds is not known.
    bool listed = true;
};

// What the owner offers. An owner that lists nothing may still give text when asked.
std::variant<Offer, Shortfall> offeredTargets(Conversation& conversation)
{
    X11Connection& connection = conversation.connection();
    const Reply reply = conversation.convert(connection.atom("TARGETS"), maximumTargetListBytes);
    if (reply.outcome == Reply::Outcome::stopped) {
        // A list this long is no list of formats, whatever the size of the content.
        return reply.shortfall == Shortfall::tooLarge ? Shortfall::tooManyFormats : reply.shortfall;
    }
    const QList<unsigned long> values = reply.outcome == Reply::Outcome::data ? reply.values() : QList<unsigned long>();
    Offer offer;
    if (values.isEmpty()) {
        offer.listed = reply.outcome == Reply::Outcome::data && reply.format == 32;
        for (const QByteArray& name : ClipboardContent::plainTextNames()) {
            offer.targets.append({connection.atom(name.constData()), name});
        }
        return offer;
    }
    QList<Atom> atoms;
    QSet<unsigned long> seen;
    for (const unsigned long value : values) {
        if (value != None && !seen.contains(value)) {
            seen.insert(value);
            atoms.append(value);
        }
    }
    // An atom that names nothing fails the whole call but leaves its own name alone empty: the
    // others are named all the same.
    std::vector<char*> names(static_cast<std::size_t>(atoms.size()), nullptr);
    XGetAtomNames(connection.display(), atoms.data(), static_cast<int>(atoms.size()), names.data());
    for (qsizetype index = 0; index < atoms.size(); ++index) {
        char* name = names[static_cast<std::size_t>(index)];
        if (name == nullptr) {
            offer.listsContent = true;
            continue;
        }
        const QByteArray named(name);
        XFree(name);
        if (!isProtocolTarget(named)) {
            offer.listsContent = true;
        }
        if (isContentTarget(named)) {
            offer.targets.append({atoms[index], named});
        }
    }
    return offer;
}

// Reads the owner's content one piece at a time, within one budget of bytes.
class ContentReader {
public:
    ContentReader(Conversation& conversation, Offer offer, qsizetype budget)
        : m_conversation(conversation), m_targets(std::move(offer.targets)), m_listsContent(offer.listsContent),
          m_listed(offer.listed), m_budget(budget)
    {
    }

    SelectionContentRead read()
    {
        if (readText() && readPicture()) {
            assemble();
        }
        m_result.content.formats = m_formats;
        // Nothing of what was offered came in a form that can be kept: put back, it would be an
        // empty clipboard in place of the user's.
        if (m_result.isComplete() && m_formats.isEmpty() && m_listsContent) {
            m_result.shortfall = Shortfall::noReadableFormat;
        }
        // Nor when it did not say what it holds and gave no text: nothing tells that it is empty.
        if (m_result.isComplete() && m_formats.isEmpty() && !m_listed) {
            m_result.shortfall = Shortfall::formatsUntold;
        }
        return m_result;
    }

private:
    const Target* find(const QByteArray& name) const
    {
        const auto found = std::find_if(m_targets.cbegin(), m_targets.cend(),
                                        [&name](const Target& target) { return target.name == name; });
        return found == m_targets.cend() ? nullptr : &*found;
    }

    // The bytes of one target in format 8; nothing when refused or in another format (a toolkit
    // offers no other); false when the read has stopped.
    bool take(const Target& target, std::optional<Reply>& taken)
    {
        Reply reply = m_conversation.convert(target.atom, m_budget);
        if (reply.outcome == Reply::Outcome::stopped) {
            m_result.shortfall = reply.shortfall;
            return false;
        }
        if (reply.outcome == Reply::Outcome::data && reply.format == 8) {
            m_budget -= reply.bytes.size();
            taken = std::move(reply);
        }
        return true;
    }

    // Asks for the first of `names` the owner offers, then the next, until `use` takes a reply;
    // false when the read has stopped.
    template <typename Use>
    bool takeFirstOf(const QList<QByteArray>& names, Use use)
    {
        for (const QByteArray& name : names) {
            const Target* target = find(name);
            if (target == nullptr) {
                continue;
            }
            std::optional<Reply> reply;
            if (!take(*target, reply)) {
                return false;
            }
            if (reply && use(*target, *reply)) {
                return true;
            }
        }
        return true;
    }

    // The one text, by its best name: the plain names and the UTF-8 charset name.
    bool readText()
    {
        QList<QByteArray> order{"UTF8_STRING"};
        for (const Target& target : std::as_const(m_targets)) {
            if (ClipboardContent::textCharset(QString::fromLatin1(target.name)).value_or(QByteArray()).toLower() == "utf-8") {
                order.append(target.name);
            }
        }
        order += {"STRING", "TEXT", "text/plain"};
        return takeFirstOf(order, [this](const Target&, const Reply& reply) {
            m_text = decodeText(reply);
            return true;
        });
    }

    // The one picture: the PNG (a toolkit image of its own process is served as one too), decoded
    // here, off the caller's thread.
    bool readPicture()
    {
        return takeFirstOf({"image/png", "application/x-qt-image"}, [this](const Target& target, const Reply& reply) {
            m_read.insert(target.name, reply.bytes);
            const QImage picture = ClipboardContent::decodePicture(reply.bytes);
            if (picture.isNull()) {
                return false;
            }
            m_result.content.picture = picture;
            m_result.content.picturePNG = reply.bytes;
            return true;
        });
    }

    bool isText(const QString& name) const
    {
        return m_text && (ClipboardContent::plainTextNames().contains(name.toLatin1())
                          || ClipboardContent::textCharset(name).has_value());
    }

    bool isMadeFromPicture(const QString& name) const
    {
        return !m_result.content.picture.isNull() && ClipboardContent::imageWriterFormat(name).has_value();
    }

    // Every offered format in the owner's order: the text's and the picture's made from them, the
    // rest read now.
    void assemble()
    {
        m_result.content.text = m_text.value_or(QString());
        bool textListed = false;
        for (const Target& target : std::as_const(m_targets)) {
            const QString name = QString::fromLatin1(target.name);
            if (isText(name)) {
                const bool plain = ClipboardContent::plainTextNames().contains(target.name);
                if (!plain || !std::exchange(textListed, true)) {
                    m_formats.append({plain ? QStringLiteral("text/plain") : name, ClipboardContent::Source::text, {}});
                }
                continue;
            }
            if (ClipboardContent::plainTextNames().contains(target.name)) {
                continue; // no text came under any of its names
            }
            if (isMadeFromPicture(name)) {
                m_formats.append({name, ClipboardContent::Source::picture, {}});
                continue;
            }
            std::optional<Reply> reply;
            if (m_read.contains(target.name)) {
                m_formats.append({name, ClipboardContent::Source::bytes, m_read.value(target.name)});
                continue;
            }
            if (!take(target, reply)) {
                return;
            }
            if (reply) {
                m_formats.append({name, ClipboardContent::Source::bytes, reply->bytes});
            }
        }
    }

    Conversation& m_conversation;
    QList<Target> m_targets;
    bool m_listsContent = false;
    bool m_listed = true;
    qsizetype m_budget;
    std::optional<QString> m_text;
    // Targets already read whole.
    QHash<QByteArray, QByteArray> m_read;
    QList<ClipboardContent::Format> m_formats;
    SelectionContentRead m_result;
};

SelectionContentRead readContentFrom(Conversation& conversation, const SelectionLimits& limits)
{
    if (!conversation.isOpen()) {
        return {{}, Shortfall::noDisplay};
    }
    if (!conversation.hasOwner()) {
        return {};
    }
    auto offer = offeredTargets(conversation);
    if (const auto* stop = std::get_if<Shortfall>(&offer)) {
        return {{}, *stop};
    }
    SelectionContentRead read = ContentReader(conversation, std::get<Offer>(std::move(offer)), limits.maximumBytes).read();
    // Gathered from one owner: had it changed on the way, part would be another's.
    if (read.isComplete() && limits.unwatchedIdle && !conversation.ownerUnchanged()) {
        read.shortfall = Shortfall::ownerChanged;
    }
    // Last, after every request that may have waited on the server.
    if (read.isComplete() && conversation.pastEnd()) {
        read.shortfall = Shortfall::tooLong;
    }
    return read;
}

SelectionContentRead readContentNow(X11Selection selection, SelectionLimits limits, Clock::time_point end,
                                    QuorCancellationToken token)
{
    const auto conversation = std::make_shared<Conversation>(selection, limits, end, std::move(token));
    SelectionContentRead read = readContentFrom(*conversation, limits);
    drainWhatIsLeft(conversation);
    return read;
}

} // namespace

namespace SelectionTransfer {

QFuture<SelectionTextRead> readText(X11Selection selection, SelectionLimits limits, QuorCancellationToken token)
{
    const Clock::time_point end = Clock::now() + limits.total;
    return QtConcurrent::run([selection, limits, end, token] { return readTextNow(selection, limits, end, token); });
}

QFuture<SelectionContentRead> readContent(X11Selection selection, SelectionLimits limits, QuorCancellationToken token)
{
    const Clock::time_point end = Clock::now() + limits.total;
    return QtConcurrent::run([selection, limits, end, token] { return readContentNow(selection, limits, end, token); });
}

} // namespace SelectionTransfer

} // namespace quor::platform
