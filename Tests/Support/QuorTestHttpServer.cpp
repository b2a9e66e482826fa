/*
 * Runs a scripted HTTP/1.1 server over raw POSIX sockets: start() binds a kernel-chosen port and
 * starts an accept thread, which hands each connection to a worker thread running serve(). serve()
 * parses each request, answerFor() logs it and picks an answer from the one-shot queue, the
 * routes, the handler or a 404, and serve() writes it in the form the response asks for. One mutex
 * guards the queues, routes, handler, request log, worker list and client descriptors; stop()
 * wakes the accept thread through a pipe, shuts clients down and joins the threads. The file also
 * builds gzip bodies with zlib, holds a translator that marks every Qt message, and holds a
 * message handler that collects warnings.
 */
#include "Support/QuorTestHttpServer.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace {
// A gzip stream of `mebibytes` MiB of `byte`, made fast: after a full flush the deflater starts
// afresh, so every mebibyte deflates to the same bytes, which are repeated.
QByteArray repeatGzipped(char byte, int mebibytes)
{
    const QByteArray piece(1024 * 1024, byte);
    z_stream stream{};
    // Raw deflate (negative window bits), so the gzip header and trailer are written by hand
    // below.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // One deflate call into a 64 KiB buffer, returning only the bytes it wrote; the stream's state
    // carries over between calls.
    const auto deflated = [&stream](const QByteArray& input, int flush) {
        QByteArray out(64 * 1024, Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream.avail_in = static_cast<uInt>(input.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        out.truncate(out.size() - stream.avail_out);
        return out;
    };
    // A full flush ends on a byte boundary and resets the dictionary, so repeating these bytes
    // stands for deflating every mebibyte in turn.
    const QByteArray mebibyte = deflated(piece, Z_FULL_FLUSH);
    // Finishing with no input adds only the closing block.
    const QByteArray end = deflated({}, Z_FINISH);
    deflateEnd(&stream);
    // Every mebibyte has the same CRC; each pass folds in one more copy, so for 3 MiB the loop
    // runs twice and yields the CRC of all 3 MiB.
    const uLong mebibyteCrc = crc32(0, reinterpret_cast<const Bytef*>(piece.constData()), piece.size());
    uLong crc = mebibyteCrc;
    for (int i = 1; i < mebibytes; ++i) {
        crc = crc32_combine(crc, mebibyteCrc, piece.size());
    }
    const auto littleEndian = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return bytes;
    };
    // Header, the repeated block, the closing block, then CRC and length, 4 bytes each,
    // little-endian; the length is cast to 32 bits, so 1024 MiB gives 2^30 and larger totals wrap
    // modulo 2^32.
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + mebibyte.repeated(mebibytes) + end
        + littleEndian(static_cast<quint32>(crc)) + littleEndian(static_cast<quint32>(qint64(mebibytes) * piece.size()));
}

QByteArray key(const QByteArray& method, const QByteArray& path)
{
    // Upper-casing makes "get" and "GET" share queue and route entries; the path stays
    // case-sensitive and carries no query.
    return method.toUpper() + ' ' + path;
}

QByteArray reasonPhrase(int status)
{
    // An unlisted code still goes out with its own number, only with the phrase "Status".
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool sendAll(int fd, const QByteArray& bytes)
{
    const char* cursor = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE,
        // which would end the whole test process.
        const ssize_t sent = ::send(fd, cursor, static_cast<size_t>(left), MSG_NOSIGNAL);
        // An interrupted call is retried; any other error gives false. A partial send advances the
        // cursor and loops.
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        cursor += sent;
        left -= sent;
    }
    return true;
}

// Reads until `buffer` holds at least `wanted` bytes, the peer closes, or 5 s of silence.
bool readMore(int fd, QByteArray& buffer)
{
    // One wait of at most 5 s, then up to 16 KiB in one recv; false on silence, an error or the
    // peer's orderly close.
    pollfd descriptor{fd, POLLIN, 0};
    if (::poll(&descriptor, 1, 5000) <= 0) {
        return false;
    }
    char chunk[16384];
    const ssize_t received = ::recv(fd, chunk, sizeof chunk, 0);
    if (received <= 0) {
        return false;
    }
    buffer.append(chunk, received);
    return true;
}
} // namespace

QByteArray QuorTestHttpRequest::queryValue(const QByteArray& name) const
{
    // The first pair whose decoded name matches wins; a pair without "=" has an empty value, as
    // has an absent name. "+" becomes a space only in the value, before decoding: "x=1&q=a+b%2B"
    // gives "a b+" for q.
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray pairName = equals < 0 ? pair : pair.left(equals);
        if (QByteArray::fromPercentEncoding(pairName) == name) {
            QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            return QByteArray::fromPercentEncoding(value.replace('+', ' '));
        }
    }
    return {};
}

QuorTestHttpResponse QuorTestHttpResponse::json(const QByteArray& body, int status)
{
    QuorTestHttpResponse response;
    response.status = status;
    response.body = body;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return response;
}

QuorTestHttpResponse QuorTestHttpResponse::text(const QByteArray& body, int status)
{
    QuorTestHttpResponse response;
    response.status = status;
    response.body = body;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
    return response;
}

QuorTestHttpResponse QuorTestHttpResponse::gzipped(const QByteArray& piece, int times, int status)
{
    z_stream stream{};
    // MAX_WBITS + 16 makes zlib write the gzip header and trailer itself.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, MAX_WBITS + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray compressed;
    QByteArray out(256 * 1024, Qt::Uninitialized);
    for (int i = 0; i < times; ++i) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
        stream.avail_in = static_cast<uInt>(piece.size());
        // Only the last copy finishes the stream. With times 0 the loop never runs and the body is
        // empty.
        const int flush = i + 1 == times ? Z_FINISH : Z_NO_FLUSH;
        // Repeats while zlib filled the whole 256 KiB buffer, since more output may then be
        // waiting.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            compressed.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return json(compressed, status).withHeader("Content-Encoding", "gzip");
}

QuorTestHttpResponse QuorTestHttpResponse::gzipBomb(int status, bool chunked)
{
    // 1024 MiB of zero bytes, 1 GiB once inflated.
    return gzippedRepeat('\0', 1024, status, chunked);
}

QuorTestHttpResponse QuorTestHttpResponse::gzippedRepeat(char byte, int mebibytes, int status, bool chunked)
{
    const QByteArray body = repeatGzipped(byte, mebibytes);
    // When chunked, the body stays empty and the bytes go into chunks, so serve() sends chunked
    // encoding and no Content-Length.
    QuorTestHttpResponse response = json(chunked ? QByteArray() : body, status).withHeader("Content-Encoding", "gzip");
    if (chunked) {
        // 64 KiB chunks, the last possibly shorter: 150 KiB gives 64, 64 and 22 KiB.
        for (qsizetype at = 0; at < body.size(); at += 64 * 1024) {
            response.chunks.append(body.mid(at, 64 * 1024));
        }
    }
    return response;
}

QuorTestHttpResponse QuorTestHttpResponse::unreadableGzip(bool mislabelled)
{
    // After the header, the deflate data opens with a block of the reserved type.
    const QByteArray corrupt = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + QByteArray(70, '\xff');
    const QByteArray plain = R"({"model":"llama3.2","message":{"role":"assistant","content":"text"},"done":true})";
    return json(mislabelled ? plain : corrupt).withHeader("Content-Encoding", "gzip");
}

// Appends even when the name is already present, so both go out; returns *this for chaining.
QuorTestHttpResponse& QuorTestHttpResponse::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

namespace {
// Every message of Qt's, marked as a translation would change it; placeholders stay as they are.
class ForeignTranslator : public QTranslator {
public:
    // Reported non-empty although it loads no catalogue, since it answers every message itself.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        // The source text follows the marker unchanged, so %1-style placeholders still take their
        // arguments.
        return QStringLiteral("[çeviri] ") + QString::fromUtf8(sourceText);
    }
};

// The watch that note() feeds, read from any thread; a newer watch takes the place of an older
// one.
std::atomic<QuorWarningWatch*> activeWatch{nullptr};
} // namespace

QuorForeignQtMessages::QuorForeignQtMessages() : m_translator(std::make_unique<ForeignTranslator>())
{
    QCoreApplication::installTranslator(m_translator.get());
}

QuorForeignQtMessages::~QuorForeignQtMessages()
{
    QCoreApplication::removeTranslator(m_translator.get());
}

QuorWarningWatch::QuorWarningWatch()
{
    // Set before the handler is installed, so a message logged right after installation already
    // finds this watch.
    activeWatch = this;
    m_previous = qInstallMessageHandler(&QuorWarningWatch::note);
}

QuorWarningWatch::~QuorWarningWatch()
{
    // The previous handler is restored first; note() checks for null in case a message arrives in
    // between.
    qInstallMessageHandler(m_previous);
    activeWatch = nullptr;
}

QStringList QuorWarningWatch::warnings() const
{
    const std::lock_guard locked(m_lock);
    return m_warnings;
}

void QuorWarningWatch::note(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QuorWarningWatch* const watch = activeWatch;
    if (watch == nullptr) {
        return;
    }
    // Warnings, critical and fatal messages are kept, debug and info are not. The lock covers only
    // the append, not the previous handler's run.
    if (type != QtDebugMsg && type != QtInfoMsg) {
        const std::lock_guard locked(watch->m_lock);
        watch->m_warnings.append(message);
    }
    if (watch->m_previous) {
        watch->m_previous(type, context, message);
    }
}

QuorTestHttpServer::QuorTestHttpServer(QByteArray address) : m_address(std::move(address)) {}

QuorTestHttpServer::~QuorTestHttpServer()
{
    stop();
}

bool QuorTestHttpServer::start()
{
    // CLOEXEC keeps the socket out of child processes the tests start.
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        return false;
    }
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free port, read back by getsockname below.
    address.sin_port = 0;
    // inet_pton accepts only dotted IPv4 text, so a name such as "localhost" fails here.
    if (::inet_pton(AF_INET, m_address.constData(), &address.sin_addr) != 1
        || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 64) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The pipe serves only to wake acceptLoop from stop().
    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        return false;
    }
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void QuorTestHttpServer::stop()
{
    // exchange makes stop idempotent, so the destructor after an explicit stop returns here. The
    // flag is never reset, so acceptLoop on a later start() would exit at once.
    if (m_stopping.exchange(true)) {
        return;
    }
    if (m_wakePipe[1] >= 0) {
        // One byte makes the pipe readable, ending acceptLoop's indefinite poll.
        const char byte = 'x';
        [[maybe_unused]] const auto ignored = ::write(m_wakePipe[1], &byte, 1);
    }
    // Joined before the workers are taken, so no worker is added after the swap.
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    {
        const std::lock_guard lock(m_lock);
        // Shutting down both directions makes readMore and a blocked send fail, so each worker
        // leaves its loop.
        for (const int fd : m_clientFds) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    std::vector<std::thread> workers;
    {
        const std::lock_guard lock(m_lock);
        // Joined outside the lock, because each worker takes m_lock as it ends to drop its
        // descriptor; joining under it would deadlock.
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Client descriptors are closed by serve(); only these remain.
    for (int* fd : {&m_listenFd, &m_wakePipe[0], &m_wakePipe[1]}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

QUrl QuorTestHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://%1:%2").arg(QString::fromLatin1(m_address)).arg(m_port));
}

QUrl QuorTestHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void QuorTestHttpServer::enqueue(const QByteArray& method, const QByteArray& path, QuorTestHttpResponse response)
{
    const std::lock_guard lock(m_lock);
    // Queued answers for a key are used first in, first out, one per request.
    m_queued[key(method, path)].append(std::move(response));
}

void QuorTestHttpServer::route(const QByteArray& method, const QByteArray& path, QuorTestHttpResponse response)
{
    const std::lock_guard lock(m_lock);
    // Replaces any route for the key; it answers every matching request while the key's queue is
    // empty.
    m_routes[key(method, path)] = std::move(response);
}

void QuorTestHttpServer::setHandler(Handler handler)
{
    const std::lock_guard lock(m_lock);
    m_handler = std::move(handler);
}

QList<QuorTestHttpRequest> QuorTestHttpServer::requests() const
{
    const std::lock_guard lock(m_lock);
    return m_requests;
}

QList<QuorTestHttpRequest> QuorTestHttpServer::requests(const QByteArray& path) const
{
    QList<QuorTestHttpRequest> matching;
    for (const QuorTestHttpRequest& request : requests()) {
        if (request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

std::optional<QuorTestHttpRequest> QuorTestHttpServer::lastRequest() const
{
    const std::lock_guard lock(m_lock);
    if (m_requests.isEmpty()) {
        return std::nullopt;
    }
    return m_requests.last();
}

int QuorTestHttpServer::requestCount() const
{
    const std::lock_guard lock(m_lock);
    return static_cast<int>(m_requests.size());
}

void QuorTestHttpServer::clearRequests()
{
    const std::lock_guard lock(m_lock);
    m_requests.clear();
}

bool QuorTestHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 5 ms; the count holds every logged request since the last clearRequests, 404s
    // included.
    while (requestCount() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

qint64 QuorTestHttpServer::waitForSendingToStall(qint64 ceiling, std::chrono::milliseconds quiet,
                                                 std::chrono::milliseconds timeout) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    qint64 sent = bodyBytesSent();
    auto lastGrowth = Clock::now();
    // Ends at the ceiling, the deadline, or after quiet with no growth: with ceiling 8 MiB and
    // quiet 200 ms, a counter stuck at 3 MiB for 200 ms returns 3 MiB. Only serveEndlessly adds to
    // the counter.
    while (sent < ceiling && Clock::now() < deadline && Clock::now() - lastGrowth < quiet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (const qint64 now = bodyBytesSent(); now != sent) {
            sent = now;
            lastGrowth = Clock::now();
        }
    }
    return sent;
}

void QuorTestHttpServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd descriptors[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        // Blocks with no timeout until stop() writes to the pipe; an interrupted poll is retried,
        // any other failure ends the loop.
        if (::poll(descriptors, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The wake byte or the flag wins even when a connection is also waiting.
        if ((descriptors[1].revents & POLLIN) != 0 || m_stopping) {
            return;
        }
        if ((descriptors[0].revents & POLLIN) == 0) {
            continue;
        }
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        // Recorded before its worker starts, so stop() can shut it down; the worker removes it as
        // it ends.
        const std::lock_guard lock(m_lock);
        m_clientFds.push_back(client);
        m_workers.emplace_back([this, client] { serve(client); });
    }
}

QuorTestHttpResponse QuorTestHttpServer::answerFor(const QuorTestHttpRequest& request)
{
    Handler handler;
    {
        const std::lock_guard lock(m_lock);
        // Logged before the answer is chosen, so requests that get no answer still count.
        m_requests.append(request);
        const QByteArray routeKey = key(request.method, request.path);
        auto queued = m_queued.find(routeKey);
        if (queued != m_queued.end() && !queued->isEmpty()) {
            // takeFirst consumes the queued answer; an emptied queue falls through to the routes.
            return queued->takeFirst();
        }
        const auto routed = m_routes.constFind(routeKey);
        if (routed != m_routes.constEnd()) {
            return *routed;
        }
        // Copied under the lock and called without it, so a handler may call enqueue, route or
        // requests() here without deadlocking the non-recursive mutex.
        handler = m_handler;
    }
    if (handler) {
        if (auto answer = handler(request)) {
            return *answer;
        }
    }
    // Also the answer when the handler returns nullopt.
    return QuorTestHttpResponse::text("not found", 404);
}

void QuorTestHttpServer::serveEndlessly(int fd, QByteArray head, const QuorTestHttpResponse& response)
{
    const bool announced = std::any_of(response.headers.cbegin(), response.headers.cend(), [](const auto& header) {
        return header.first.toLower() == "content-length";
    });
    // Unannounced pieces are framed as chunks: a 1000-byte piece goes out as "3e8\r\n", the piece,
    // "\r\n". No closing zero chunk is ever sent.
    const QByteArray piece = announced ? response.endlessPiece
                                       : QByteArray::number(response.endlessPiece.size(), 16) + "\r\n" +
                                             response.endlessPiece + "\r\n";
    if (!announced) {
        head += "Transfer-Encoding: chunked\r\n";
    }
    head += "Connection: close\r\n\r\n";
    // A small send buffer keeps what the kernel holds back, rather than the client, small.
    const int sendBuffer = 64 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // A client that stops reading holds the writes back; one that goes away ends them.
    for (bool ok = sendAll(fd, head); ok && !m_stopping;) {
        // Stops once a send fails or the server is stopping; stop()'s shutdown frees a send
        // blocked by a client that stopped reading.
        ok = sendAll(fd, piece);
        // Counts the unframed piece after each attempt, whether or not it went out.
        m_bodyBytesSent += response.endlessPiece.size();
        std::this_thread::sleep_for(response.chunkDelay);
    }
}

void QuorTestHttpServer::serve(int fd)
{
    // Bytes past one request stay here for the next on the same connection.
    QByteArray buffer;
    bool keepAlive = true;
    while (keepAlive && !m_stopping) {
        qsizetype headerEnd = -1;
        while ((headerEnd = buffer.indexOf("\r\n\r\n")) < 0) {
            if (!readMore(fd, buffer)) {
                keepAlive = false;
                break;
            }
        }
        if (headerEnd < 0) {
            break;
        }
        QuorTestHttpRequest request;
        // Split on "\n"; the "\r" left on each line is trimmed below.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const qsizetype question = request.target.indexOf('?');
        request.path = question < 0 ? request.target : request.target.left(question);
        request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines without a colon, or starting with one, are ignored; a repeated header keeps
            // its last value.
            if (colon > 0) {
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
        }
        buffer.remove(0, headerEnd + 4);
        // A missing or unparsable Content-Length reads as 0, giving an empty body.
        const qsizetype contentLength = request.header("content-length").toLongLong();
        // If the client stops early, the body is what arrived.
        while (buffer.size() < contentLength) {
            if (!readMore(fd, buffer)) {
                break;
            }
        }
        request.body = buffer.left(contentLength);
        buffer.remove(0, contentLength);
        // Keep-alive is the default; only "Connection: close", in any case, ends after this
        // answer.
        keepAlive = request.header("connection").toLower() != "close";

        const QuorTestHttpResponse response = answerFor(request);
        // The delay comes after the request was logged and before any byte goes out.
        if (response.delay.count() > 0) {
            std::this_thread::sleep_for(response.delay);
        }
        if (response.closeWithoutAnswer) {
            break;
        }
        // Sent verbatim, with no status line or headers added, then the connection closes.
        if (!response.rawAnswer.isEmpty()) {
            sendAll(fd, response.rawAnswer);
            break;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers) {
            head += name + ": " + value + "\r\n";
        }
        if (!response.endlessPiece.isEmpty()) {
            serveEndlessly(fd, head, response);
            break;
        }
        // With chunks, body is not sent.
        const bool chunked = !response.chunks.isEmpty();
        QByteArray rawBody = response.body;
        if (!response.rawPieces.isEmpty()) {
            // Joined only to size Content-Length; the pieces still go out in separate writes.
            rawBody = response.rawPieces.join();
        }
        if (chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else {
            head += "Content-Length: " + QByteArray::number(rawBody.size()) + "\r\n";
        }
        head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        bool ok = sendAll(fd, head);
        if (chunked) {
            for (const QByteArray& chunk : response.chunks) {
                // An empty chunk would read as the closing zero chunk, so it is skipped, as is
                // everything after a failed send. A 65536-byte chunk gets the prefix "10000".
                if (!ok || chunk.isEmpty()) {
                    continue;
                }
                ok = sendAll(fd, QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
                std::this_thread::sleep_for(response.chunkDelay);
            }
            ok = ok && sendAll(fd, "0\r\n\r\n");
        } else if (!response.rawPieces.isEmpty()) {
            // A client that went away ends the trickle at once.
            for (qsizetype i = 0; ok && i < response.rawPieces.size(); ++i) {
                ok = sendAll(fd, response.rawPieces[i]);
                std::this_thread::sleep_for(response.chunkDelay);
            }
        } else {
            ok = ok && sendAll(fd, rawBody);
        }
        // A failed send or a HEAD request ends the connection after this answer.
        if (!ok || request.method == "HEAD") {
            break;
        }
    }
    {
        const std::lock_guard lock(m_lock);
        // Dropped from the list before close, so stop() never shuts down a descriptor number
        // already reused elsewhere.
        std::erase(m_clientFds, fd);
    }
    ::close(fd);
}
