// A clipboard owner for the clipboard snapshot tests that speaks the selection protocol itself, so
// that a test decides what it offers and how it answers. It holds CLIPBOARD with one of these
// contents, making each format when a reader asks for it, as toolkits do, and answers commands on
// stdin with JSON lines on stdout:
//   offer-pictures <width> <height> (one photo-like picture in the encodings a GTK program offers:
//     several names each of PNG, BMP, ICO, JPEG and TIFF; ICO, like the pixbuf saver, refused
//     beyond 256 pixels) |
//   offer-texts <base64> (the text as UTF8_STRING, STRING, TEXT, text/plain and
//     text/plain;charset=utf-8, beside text/html, a binary application format and an empty one) |
//   offer-big <bytes> <chunk> <delay-ms> [<stall-after>] (application/x-quor-big, sent in chunks of
//     <chunk> bytes, <delay-ms> apart; with <stall-after> it sends no chunk after that many bytes
//     and never ends) |
//   offer-pieces <format> <bytes> <chunk> <whole|piece> [<delay-ms>] (application/x-quor-big,
//     <bytes> on the wire in items of <format> bits (8 as its own type, 16 and 32 as INTEGER),
//     always in chunks of <chunk> bytes, <delay-ms> apart, made as each goes out and never held
//     whole; the INCR size says the whole or only one piece, both lower bounds. As a simple owner
//     does, it serves one such transfer at a time, to its empty end, and does not watch for its
//     reader going: other requests wait meanwhile) |
//   chunk-delay <ms> (the time between chunks of transfers started from now on) |
//   before-answer <none|busy|sleep> <ms> (before each answer of content, works on a processor or
//     sleeps that long) |
//   answer-as <made|format-32|unwritten> (each answer of content as made, as INTEGER numbers of
//     format 32, or a notification naming a property it never wrote) |
//   targets-as <listed|unwritten> (its list of targets as made, or a notification naming a
//     property it never wrote) |
//   unknown-target <none|first|middle|last|<count>> (its list of targets holds an atom that names
//     nothing, at that place; or that many such atoms, each another, at its end) |
//   grab-before-notify <ms> (0: never; holds the whole server that long after writing an answer of
//     content, before it tells the reader so) |
//   reclaim-every <ms> (0: never; claims the clipboard again that often with the same offers, each
//     time from a new window, as a program whose every copy is a new owner) |
//   requests (how often each format was asked for since the last time) | owns | quit
// Answers longer than 256 KiB go in chunks (INCR).
#include "ClipboardTestContent.h"
#include "TestCommandLines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr qsizetype chunkLimit = 256 * 1024;

void emitLine(const QJsonObject& object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}


// Made when asked for; nothing refuses the request.
using Maker = std::function<std::optional<QByteArray>()>;
// The items of `size` bytes on the wire from byte `offset` on, as Xlib takes them (format 16 items
// as C shorts, format 32 items as C longs).
using PieceMaker = std::function<QByteArray(qsizetype offset, qsizetype size)>;

// Content made piece by piece as it goes out.
struct Pieces {
    int format = 8;
    qsizetype bytes = 0;
    bool announceWhole = true;
};

struct Offer {
    QByteArray name;
    Maker make;
    std::optional<Pieces> pieces;
};

// An answer going out in chunks: each deletion of the property asks for the next.
struct Transfer {
    Window requestor = None;
    Atom property = None;
    Atom type = None;
    int format = 8;
    // On the wire.
    qsizetype size = 0;
    PieceMaker piece;
    qsizetype sent = 0;
    qsizetype chunk = chunkLimit;
    int delayMs = 0;
    std::optional<qsizetype> stallAfter;
    // Served alone and to its end, whatever becomes of its reader.
    bool alone = false;
    bool finished = false;
};

// The big content's items from wire byte `offset` on, as Xlib takes them.
QByteArray bigPiece(int format, qsizetype offset, qsizetype size)
{
    const qsizetype wireItem = format / 8;
    const qsizetype first = offset / wireItem;
    const qsizetype count = size / wireItem;
    if (format == 8) {
        QByteArray piece(count, Qt::Uninitialized);
        for (qsizetype index = 0; index < count; ++index) {
            piece[index] = static_cast<char>(quorBigItem(first + index, 8));
        }
        return piece;
    }
    if (format == 16) {
        std::vector<short> items(static_cast<std::size_t>(count));
        for (qsizetype index = 0; index < count; ++index) {
            items[static_cast<std::size_t>(index)] = static_cast<short>(quorBigItem(first + index, 16));
        }
        return QByteArray(reinterpret_cast<const char*>(items.data()), count * qsizetype(sizeof(short)));
    }
    std::vector<long> items(static_cast<std::size_t>(count));
    for (qsizetype index = 0; index < count; ++index) {
        items[static_cast<std::size_t>(index)] = static_cast<long>(quorBigItem(first + index, 32));
    }
    return QByteArray(reinterpret_cast<const char*>(items.data()), count * qsizetype(sizeof(long)));
}

class Owner {
public:
    Owner() : m_display(XOpenDisplay(nullptr))
    {
        if (m_display == nullptr) {
            return;
        }
        // A reader that gave up has destroyed the window an answer still goes to.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        m_window = newWindow();
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_timestamp = atom("TIMESTAMP");
        m_incr = atom("INCR");
        m_utf8 = atom("UTF8_STRING");
        XFlush(m_display);
    }
    ~Owner()
    {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }

    bool isOpen() const { return m_display != nullptr; }
    int fileDescriptor() const { return ConnectionNumber(m_display); }
    Window window() const { return m_window; }
    bool owns() const { return XGetSelectionOwner(m_display, m_clipboard) == m_window; }

    // How each answer is held up, for a test of slow owners.
    QByteArray holdKind = "none";
    int holdMs = 0;
    // Chunks of answers longer than one.
    qsizetype chunk = chunkLimit;
    int chunkDelayMs = 0;
    std::optional<qsizetype> stallAfter;
    // How answers of content are given.
    QByteArray answerAs = "made";
    QByteArray targetsAs = "listed";
    QByteArray unknownTarget = "none";
    int grabBeforeNotifyMs = 0;
    QHash<QString, int> requests;

    // The same offers again, from a new window.
    void reclaim()
    {
        m_window = newWindow();
        claim();
    }

    // Claims the clipboard with these formats. Transfers served alone end, and the requests that
    // waited for one are dropped: a test that found one stuck goes on with a free owner.
    bool offer(QList<Offer> offers)
    {
        m_offers = std::move(offers);
        for (const std::unique_ptr<Transfer>& transfer : m_transfers) {
            if (transfer->alone) {
                transfer->finished = true;
                transfer->piece = {};
            }
        }
        m_waiting.clear();
        return claim();
    }

    // Claims the clipboard, stamped with the server's current time.
    bool claim()
    {
        XChangeProperty(m_display, m_window, atom("QUOR_OWNER_TIME"), XA_INTEGER, 32, PropModeAppend, nullptr, 0);
        XEvent event;
        XWindowEvent(m_display, m_window, PropertyChangeMask, &event);
        m_claimTime = event.xproperty.time;
        XSetSelectionOwner(m_display, m_clipboard, m_window, m_claimTime);
        XSync(m_display, False);
        return owns();
    }

    void drain()
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionRequest) {
                serve(event.xselectionrequest);
            } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
                continueTransfer(event.xproperty.window, event.xproperty.atom);
            } else if (event.type == DestroyNotify) {
                endTransfersTo(event.xdestroywindow.window);
            } else if (event.type == SelectionClear) {
                emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("lost")}});
            }
        }
        XFlush(m_display);
    }

private:
    Atom atom(const char* name) { return XInternAtom(m_display, name, False); }

    Window newWindow()
    {
        const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(m_display, window, PropertyChangeMask);
        return window;
    }

    void hold() const
    {
        if (holdKind == "sleep") {
            QThread::msleep(static_cast<unsigned long>(holdMs));
        } else if (holdKind == "busy") {
            QElapsedTimer clock;
            clock.start();
            volatile quint64 sink = 0;
            while (clock.elapsed() < holdMs) {
                for (int i = 0; i < 100000; ++i) {
                    sink = sink + static_cast<quint64>(i);
                }
            }
        }
    }

    // A transfer served alone that has not ended.
    bool busyAlone() const
    {
        return std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                           [](const std::unique_ptr<Transfer>& transfer) { return transfer->alone && !transfer->finished; });
    }

    void serveWaiting()
    {
        while (!m_waiting.isEmpty() && !busyAlone()) {
            serve(m_waiting.takeFirst());
        }
    }

    // An atom the server has never made, so that it names nothing.
    static constexpr Atom unknownAtom = 0x1ffffff0;

    QList<unsigned long> targetList()
    {
        QList<unsigned long> atoms{m_targets, m_timestamp};
        for (const Offer& offer : std::as_const(m_offers)) {
            atoms.append(atom(offer.name.constData()));
        }
        if (unknownTarget == "first") {
            atoms.prepend(unknownAtom);
        } else if (unknownTarget == "middle") {
            atoms.insert(atoms.size() / 2, unknownAtom);
        } else if (unknownTarget == "last") {
            atoms.append(unknownAtom);
        }
        for (int index = 0; index < unknownTarget.toInt(); ++index) {
            atoms.append(unknownAtom - static_cast<Atom>(index));
        }
        return atoms;
    }

    void serve(const XSelectionRequestEvent& request)
    {
        if (busyAlone()) {
            m_waiting.append(request);
            return;
        }
        XSelectionEvent notify{};
        notify.type = SelectionNotify;
        notify.display = request.display;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.time = request.time;
        notify.property = request.property == None ? request.target : request.property;
        bool content = false;
        if (request.target == m_targets && targetsAs == "unwritten") {
            // The notification names the property all the same.
        } else if (request.target == m_targets) {
            const QList<unsigned long> atoms = targetList();
            XChangeProperty(m_display, request.requestor, notify.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.constData()), static_cast<int>(atoms.size()));
        } else if (request.target == m_timestamp) {
            const unsigned long time = m_claimTime;
            XChangeProperty(m_display, request.requestor, notify.property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
        } else if (!answer(request, notify.property)) {
            notify.property = None;
        } else {
            content = true;
        }
        const bool grab = content && grabBeforeNotifyMs > 0;
        if (grab) {
            // The reader learns of the answer only while the server serves no one else.
            XGrabServer(m_display);
            XSync(m_display, False);
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
        XFlush(m_display);
        if (grab) {
            QThread::msleep(static_cast<unsigned long>(grabBeforeNotifyMs));
            XUngrabServer(m_display);
            XFlush(m_display);
        }
    }

    bool answer(const XSelectionRequestEvent& request, Atom property)
    {
        char* name = XGetAtomName(m_display, request.target);
        const QByteArray target(name != nullptr ? name : "");
        if (name != nullptr) {
            XFree(name);
        }
        const auto offer = std::find_if(m_offers.cbegin(), m_offers.cend(),
                                        [&target](const Offer& candidate) { return candidate.name == target; });
        if (offer == m_offers.cend()) {
            return false;
        }
        requests[QString::fromLatin1(target)] += 1;
        emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("serving")}, {QStringLiteral("target"), QString::fromLatin1(target)}});
        hold();
        if (answerAs == "unwritten") {
            return true;
        }
        if (answerAs == "format-32") {
            const QList<unsigned long> numbers{1, 2, 3};
            XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(numbers.constData()), static_cast<int>(numbers.size()));
            return true;
        }
        if (offer->pieces) {
            startPieces(request, property, *offer->pieces);
            return true;
        }
        const std::optional<QByteArray> data = offer->make();
        if (!data) {
            return false;
        }
        const Atom type = target == "STRING" ? XA_STRING : (target == "TEXT" ? m_utf8 : request.target);
        if (data->size() <= chunk && !stallAfter) {
            XChangeProperty(m_display, request.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data->constData()), static_cast<int>(data->size()));
            return true;
        }
        // A window of a reader that has gone may come back as another reader's.
        for (const std::unique_ptr<Transfer>& earlier : m_transfers) {
            if (earlier->requestor == request.requestor && earlier->property == property) {
                earlier->finished = true;
            }
        }
        const QByteArray whole = *data;
        Transfer transfer{request.requestor, property, type, 8, whole.size(),
                          [whole](qsizetype offset, qsizetype size) { return whole.mid(offset, size); },
                          0, chunk, chunkDelayMs, stallAfter};
        m_transfers.push_back(std::make_unique<Transfer>(std::move(transfer)));
        // A reader's window that is gone ends its transfers: the server may give its id to the next
        // reader's window, which must not get the rest of this answer.
        XSelectInput(m_display, request.requestor, PropertyChangeMask | StructureNotifyMask);
        const unsigned long size = static_cast<unsigned long>(data->size());
        XChangeProperty(m_display, request.requestor, property, m_incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        return true;
    }

    void startPieces(const XSelectionRequestEvent& request, Atom property, const Pieces& pieces)
    {
        const int format = pieces.format;
        const Atom type = format == 8 ? request.target : XA_INTEGER;
        Transfer transfer{request.requestor, property, type, format, pieces.bytes,
                          [format](qsizetype offset, qsizetype size) { return bigPiece(format, offset, size); },
                          0, chunk, chunkDelayMs, std::nullopt, true};
        m_transfers.push_back(std::make_unique<Transfer>(std::move(transfer)));
        XSelectInput(m_display, request.requestor, PropertyChangeMask);
        const unsigned long announced = static_cast<unsigned long>(pieces.announceWhole ? pieces.bytes : chunk);
        XChangeProperty(m_display, request.requestor, property, m_incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&announced), 1);
    }

    void continueTransfer(Window window, Atom property)
    {
        for (const std::unique_ptr<Transfer>& transfer : m_transfers) {
            if (transfer->requestor != window || transfer->property != property || transfer->finished) {
                continue;
            }
            if (transfer->stallAfter && transfer->sent >= *transfer->stallAfter) {
                emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("stalled")}});
                return;
            }
            Transfer* current = transfer.get();
            QTimer::singleShot(current->delayMs, [this, current] { sendChunk(*current); });
            return;
        }
    }

    void endTransfersTo(Window window)
    {
        for (const std::unique_ptr<Transfer>& transfer : m_transfers) {
            if (transfer->requestor == window && !transfer->alone) {
                transfer->finished = true;
            }
        }
    }

    void sendChunk(Transfer& transfer)
    {
        // Its reader went, or read another answer, while this chunk waited. A round trip first, so
        // that the news of a window gone before now is in hand, however long this process waited
        // for a CPU.
        XSync(m_display, False);
        drain();
        if (transfer.finished) {
            return;
        }
        const qsizetype size = std::min(transfer.chunk, transfer.size - transfer.sent);
        const QByteArray piece = size > 0 ? transfer.piece(transfer.sent, size) : QByteArray();
        XChangeProperty(m_display, transfer.requestor, transfer.property, transfer.type, transfer.format, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(piece.constData()),
                        static_cast<int>(size / (transfer.format / 8)));
        transfer.sent += size;
        transfer.finished = size == 0;
        XFlush(m_display);
        if (transfer.finished) {
            transfer.piece = {};
            serveWaiting();
        }
    }

    Display* m_display;
    Window m_window = None;
    Atom m_clipboard = None;
    Atom m_targets = None;
    Atom m_timestamp = None;
    Atom m_incr = None;
    Atom m_utf8 = None;
    Time m_claimTime = CurrentTime;
    QList<Offer> m_offers;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    // Requests that came while a transfer was served alone.
    QList<XSelectionRequestEvent> m_waiting;
};

QList<Offer> pictureOffers(const QImage& picture)
{
    const auto as = [picture](const char* format) -> Maker { return [picture, format] { return quorEncodedPicture(picture, format); }; };
    const Maker icon = [picture]() -> std::optional<QByteArray> {
        if (picture.width() > 256 || picture.height() > 256) {
            return std::nullopt;
        }
        return quorEncodedPicture(picture, "ico");
    };
    QList<Offer> offers{{"image/png", as("png")}};
    for (const char* name : {"image/bmp", "image/x-bmp", "image/x-MS-bmp"}) {
        offers.append({name, as("bmp")});
    }
    for (const char* name : {"image/x-icon", "image/x-ico", "image/x-win-bitmap", "image/vnd.microsoft.icon",
                             "application/ico", "image/ico", "image/icon", "text/ico"}) {
        offers.append({name, icon});
    }
    offers.append({"image/jpeg", as("jpeg")});
    offers.append({"image/tiff", as("tiff")});
    return offers;
}

QList<Offer> textOffers(const QString& text)
{
    const auto fixed = [](QByteArray bytes) -> Maker { return [bytes] { return bytes; }; };
    return {
        {"UTF8_STRING", fixed(text.toUtf8())},
        {"text/html", fixed(QByteArrayLiteral("<p><b>User's</b> clip</p>"))},
        {"STRING", fixed(text.toLatin1())},
        {"TEXT", fixed(text.toUtf8())},
        {"text/plain", fixed(text.toUtf8())},
        {"text/plain;charset=utf-8", fixed(text.toUtf8())},
        {"application/x-quor-app", fixed(QByteArray("\x00\x01\x02 app bytes \xff\x00", 15))},
        {"application/x-quor-empty", fixed(QByteArray())},
    };
}


void handleCommand(Owner& owner, QTimer& reclaiming, const QByteArray& line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    const QByteArray command = parts.value(0);
    QJsonObject reply{{QStringLiteral("reply"), QString::fromLatin1(command)}};
    if (command == "offer-pictures") {
        const QImage picture = quorPhotoLikePicture(parts.value(1).toInt(), parts.value(2).toInt());
        owner.chunk = chunkLimit;
        owner.chunkDelayMs = 0;
        owner.stallAfter.reset();
        reply.insert(QStringLiteral("owns"), owner.offer(pictureOffers(picture)));
        reply.insert(QStringLiteral("digest"), quorPictureDigest(picture));
    } else if (command == "offer-texts") {
        owner.chunk = chunkLimit;
        owner.chunkDelayMs = 0;
        owner.stallAfter.reset();
        reply.insert(QStringLiteral("owns"), owner.offer(textOffers(QString::fromUtf8(QByteArray::fromBase64(parts.value(1))))));
    } else if (command == "offer-big") {
        owner.chunk = parts.value(2).toLongLong();
        owner.chunkDelayMs = parts.value(3).toInt();
        if (parts.size() > 4) {
            owner.stallAfter = parts.value(4).toLongLong();
        } else {
            owner.stallAfter.reset();
        }
        const QByteArray big = quorBigContent(parts.value(1).toLongLong());
        reply.insert(QStringLiteral("owns"), owner.offer({{"application/x-quor-big", [big] { return big; }}}));
    } else if (command == "offer-pieces") {
        owner.chunk = parts.value(3).toLongLong();
        owner.chunkDelayMs = parts.value(5).toInt();
        owner.stallAfter.reset();
        const Pieces pieces{parts.value(1).toInt(), parts.value(2).toLongLong(), parts.value(4) == "whole"};
        reply.insert(QStringLiteral("owns"), owner.offer({{"application/x-quor-big", {}, pieces}}));
    } else if (command == "chunk-delay") {
        owner.chunkDelayMs = parts.value(1).toInt();
    } else if (command == "answer-as") {
        owner.answerAs = parts.value(1);
    } else if (command == "targets-as") {
        owner.targetsAs = parts.value(1);
    } else if (command == "unknown-target") {
        owner.unknownTarget = parts.value(1);
    } else if (command == "grab-before-notify") {
        owner.grabBeforeNotifyMs = parts.value(1).toInt();
    } else if (command == "before-answer") {
        owner.holdKind = parts.value(1);
        owner.holdMs = parts.value(2).toInt();
    } else if (command == "reclaim-every") {
        const int every = parts.value(1).toInt();
        reclaiming.stop();
        if (every > 0) {
            reclaiming.start(every);
        }
    } else if (command == "requests") {
        QJsonObject counts;
        for (auto it = owner.requests.cbegin(); it != owner.requests.cend(); ++it) {
            counts.insert(it.key(), it.value());
        }
        owner.requests.clear();
        reply.insert(QStringLiteral("counts"), counts);
    } else if (command == "owns") {
        reply.insert(QStringLiteral("owns"), owner.owns());
    } else if (command == "quit") {
        emitLine(reply);
        QCoreApplication::quit();
        return;
    }
    emitLine(reply);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Owner owner;
    if (!owner.isOpen()) {
        return 1;
    }
    QSocketNotifier x11(owner.fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(&x11, &QSocketNotifier::activated, &app, [&owner] { owner.drain(); });
    // Xlib may have read events into its queue during a request of ours.
    QTimer sweep;
    QObject::connect(&sweep, &QTimer::timeout, &app, [&owner] { owner.drain(); });
    sweep.start(10);

    QTimer reclaiming;
    QObject::connect(&reclaiming, &QTimer::timeout, &app, [&owner] {
        owner.reclaim();
        owner.drain();
    });
    quorReadCommandLines(app, [&owner, &reclaiming](const QByteArray& line) {
        handleCommand(owner, reclaiming, line);
        owner.drain();
    });
    emitLine(QJsonObject{{QStringLiteral("event"), QStringLiteral("ready")},
                         {QStringLiteral("pid"), static_cast<qint64>(QCoreApplication::applicationPid())},
                         {QStringLiteral("window"), static_cast<qint64>(owner.window())}});
    return QCoreApplication::exec();
}
