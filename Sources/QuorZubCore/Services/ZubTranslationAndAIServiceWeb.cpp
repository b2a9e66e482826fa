// The keyless web translation route of ZubTranslationAndAIService.
#include "QuorZubCore/Services/ZubTranslationAndAIService.h"

#include "QuorKit/Cloud/QuorReplySizeLimit.h"
#include "QuorKit/Cloud/QuorTransferError.h"
#include "QuorKit/Utilities/QuorGraphemeBoundaries.h"
#include "QuorKit/Utilities/QuorGraphemes.h"
#include "QuorZubCore/Services/ZubTranslationServiceError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <memory>

namespace {

const QString userAgent = QStringLiteral("QuorZub/1.0");
// Joins the translated chunks in fetchFreeWebTranslation.
const QString chunkSeparator = QStringLiteral("\n\n");
// Far above any real answer for one chunk; a server sending more is not a translation service.
constexpr qint64 answerLimit = 8 * 1024 * 1024;

// True only for a non-empty grapheme whose first scalar is a space; the third cut search uses it
// to end a chunk just after a space.
bool startsWithWhiteSpace(QStringView grapheme)
{
    return !grapheme.isEmpty() && QChar::isSpace(QuorGraphemes::firstScalar(grapheme));
}

// The percent-encoded result is pure ASCII, so Latin-1 decoding loses nothing.
QString encoded(const QString& value)
{
    // Everything but the unreserved characters, so "+", "&" and "=" arrive as typed.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

std::optional<QUrl> webTranslationURL(const QUrl& base, const QString& text, const QString& targetCode)
{
    const QString scheme = base.scheme();
    if (!base.isValid() || base.host().isEmpty() || (scheme != u"https" && scheme != u"http")) {
        return std::nullopt;
    }
    QString path = base.path();
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    QUrl url = base;
    url.setPath(path + QStringLiteral("/translate_a/single"));
    url.setFragment({});
    url.setQuery(QStringLiteral("client=gtx&sl=auto&tl=") + encoded(targetCode) + QStringLiteral("&dt=t&q=")
                     + encoded(text),
                 QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

// Deletes the reply through the event loop rather than at once.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

QUrl ZubTranslationAndAIService::defaultWebTranslationBaseURL()
{
    return QUrl(QStringLiteral("https://translate.googleapis.com"));
}

// The text is percent-encoded, so a space arrives as %20 and "&" stays part of the query.
QString ZubTranslationAndAIService::webSearchURL(const QString& text)
{
    return QStringLiteral("https://www.google.com/search?q=") + encoded(text);
}

// Counts in graphemes: at most maxTotalCharacters are kept (a negative cap counts as 0), and the
// chunk limit is never below webMinimumChunkLength. Each cut prefers a blank line in the window,
// then a line feed, then a space, then the window's end. Example with limit 10: "aaaa bbbb cccc"
// finds the space at 9 and cuts at 10, giving "aaaa bbbb" and then "cccc".
QStringList ZubTranslationAndAIService::splitTextForWebTranslation(const QString& input, qsizetype maxChunkLength,
                                                                   qsizetype maxTotalCharacters)
{
    const QuorGraphemeBoundaries bounds(input);
    const qsizetype totalCap = std::max<qsizetype>(0, maxTotalCharacters);
    const qsizetype count = std::min(bounds.count(), totalCap);
    // The text is cut at a grapheme boundary, and `bounds` still indexes it because both share
    // that prefix.
    const QString text = input.left(bounds.offset(count));
    const qsizetype limit = std::max(webMinimumChunkLength, maxChunkLength);
    // Text that fits is returned whole and untrimmed; empty text gives no chunks.
    if (limit >= count) {
        return count == 0 ? QStringList{} : QStringList{text};
    }

    const auto grapheme = [&](qsizetype i) {
        return QStringView(text).mid(bounds.offset(i), bounds.offset(i + 1) - bounds.offset(i));
    };
    const auto isLineFeed = [&](qsizetype i) { return grapheme(i) == u"\n"; };
    const auto piece = [&](qsizetype from, qsizetype to) {
        const qsizetype start = bounds.offset(from);
        return text.mid(start, bounds.offset(to) - start).trimmed();
    };

    QStringList chunks;
    qsizetype position = 0;
    while (position < count) {
        if (count - position <= limit) {
            const QString rest = piece(position, count);
            if (!rest.isEmpty()) {
                chunks.append(rest);
            }
            break;
        }
        const qsizetype windowEnd = position + limit;
        qsizetype cut = -1;
        // Starting at windowEnd-2 keeps the pair inside the window. Every cut found lies beyond
        // `position`, so the loop always advances.
        for (qsizetype i = windowEnd - 2; i >= position && cut < 0; --i) {
            if (isLineFeed(i) && isLineFeed(i + 1)) {
                cut = i + 2;
            }
        }
        // The bound i > position keeps a cut from landing at the chunk's own start.
        for (qsizetype i = windowEnd - 1; i > position && cut < 0; --i) {
            if (isLineFeed(i)) {
                cut = i + 1;
            }
        }
        for (qsizetype i = windowEnd - 1; i > position && cut < 0; --i) {
            if (startsWithWhiteSpace(grapheme(i))) {
                cut = i + 1;
            }
        }
        if (cut < 0) {
            cut = windowEnd;
        }
        // Trimming may empty a piece, for example a window of only line feeds; such pieces are
        // dropped.
        const QString chunk = piece(position, cut);
        if (!chunk.isEmpty()) {
            chunks.append(chunk);
        }
        position = cut;
    }
    return chunks;
}

// Expects an array whose first item is an array of segments, and joins the leading string of each
// segment. Example: [[["Hallo ","Hello "],["Welt","world"]],null,"en"] gives "Hallo Welt",
// detected as "en".
std::optional<ZubTranslationAndAIService::WebTranslation>
ZubTranslationAndAIService::parseGoogleTranslatePayload(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    const QJsonArray root = document.array();
    if (root.isEmpty() || !root.first().isArray()) {
        return std::nullopt;
    }
    QString translated;
    for (const QJsonValue& segment : root.first().toArray()) {
        // A non-array segment converts to an empty array; the check below skips it.
        const QJsonArray parts = segment.toArray();
        if (segment.isArray() && !parts.isEmpty() && parts.first().isString()) {
            translated += parts.first().toString();
        }
    }
    translated = translated.trimmed();
    // A reply that yields only blank text counts as unparsable.
    if (translated.isEmpty()) {
        return std::nullopt;
    }
    std::optional<QString> detected;
    if (root.size() >= 3 && root.at(2).isString()) {
        detected = root.at(2).toString();
    }
    return WebTranslation{translated, detected};
}

// The length is checked before splitting, so over-long text is rejected rather than cut by the
// split's cap. Chunks are fetched one after another under one shared deadline. The translations
// are joined with a blank line, and the first language any chunk reports is kept.
QCoro::Task<ZubTranslationAndAIService::WebTranslation>
ZubTranslationAndAIService::fetchFreeWebTranslation(QPointer<QNetworkAccessManager> network, QUrl baseURL, QString text,
                                                    QString targetCode, QuorCancellationToken cancel,
                                                    std::chrono::milliseconds deadline)
{
    const QDeadlineTimer whole(deadline);
    const qsizetype length = QuorGraphemes::count(text);
    if (length > webMaxTotalCharacters) {
        throw ZubTranslationServiceError::textTooLong(length, webMaxTotalCharacters);
    }
    const QStringList chunks = splitTextForWebTranslation(text, webMaxChunkLength, webMaxTotalCharacters);
    if (chunks.isEmpty()) {
        throw ZubTranslationServiceError::emptyInput();
    }
    // Without a caller's manager, one is owned here for the whole loop. A caller's manager that
    // disappears mid-loop ends the task as cancelled.
    std::unique_ptr<QNetworkAccessManager> ownNetwork;
    if (!network) {
        ownNetwork = std::make_unique<QNetworkAccessManager>();
    }
    QStringList translated;
    std::optional<QString> detected;
    for (const QString& chunk : chunks) {
        QNetworkAccessManager* const manager = ownNetwork ? ownNetwork.get() : network.data();
        if (!manager) {
            throw QuorCancelledError(); // the shared network went away: the application is closing
        }
        // An exhausted budget stops before the next request is sent.
        if (whole.hasExpired()) {
            throw QuorTransferError::fromReply(QNetworkReply::TimeoutError, QString());
        }
        const WebTranslation part =
            co_await fetchSingleWebTranslationChunk(manager, baseURL, chunk, targetCode, cancel, whole);
        translated.append(part.translated);
        if (!detected) {
            detected = part.detectedLanguage;
        }
    }
    co_return WebTranslation{translated.join(chunkSeparator), detected};
}

// Sends one GET with an idle transfer timeout and an overall deadline timer, and gathers the body
// under answerLimit until it settles. The outcome is then checked in order: cancel, deadline,
// size, unreadable body, transport error, HTTP status, parse.
QCoro::Task<ZubTranslationAndAIService::WebTranslation>
ZubTranslationAndAIService::fetchSingleWebTranslationChunk(QNetworkAccessManager* network, QUrl baseURL, QString text,
                                                           QString targetCode, QuorCancellationToken cancel,
                                                           QDeadlineTimer deadline)
{
    const auto url = webTranslationURL(baseURL, text, targetCode);
    if (!url) {
        throw ZubTranslationServiceError::invalidURL();
    }
    QNetworkRequest request(*url);
    request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(webRequestTimeout).count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // A token already cancelled sends nothing.
    cancel.throwIfCancelled();

    // Every throw below still releases the reply through ReplyDeleter.
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network->get(QuorReplySizeLimit::prepared(request)));
    QNetworkReply* const raw = reply.get();
    const std::shared_ptr<const QuorReplySizeLimit::Body> body = QuorReplySizeLimit::gather(raw, answerLimit);
    // Aborting settles the body, which resumes the wait below.
    cancel.onCancel(raw, [raw] { raw->abort(); });
    // The idle timer above restarts with every byte; this one does not.
    bool timedOut = false;
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    QObject::connect(&deadlineTimer, &QTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        // Aborting resumes this coroutine, which ends the timer: not from inside the timer's signal.
        QMetaObject::invokeMethod(raw, [raw] { raw->abort(); }, Qt::QueuedConnection);
    });
    // A budget already spent gives 0, so the timer fires on the next turn of the event loop.
    deadlineTimer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    co_await qCoro(body->settled).waitForFinished();
    // Checked first, so an abort caused by cancel reports cancellation rather than a network
    // error.
    cancel.throwIfCancelled();
    if (timedOut) {
        throw QuorTransferError::fromReply(QNetworkReply::TimeoutError, QString());
    }
    if (body->exceeded) {
        throw QuorTransferError::answerTooLarge();
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool isHTTP = statusAttribute.isValid();
    // A reply without an HTTP status counts as status -1, which is never a success.
    const int status = isHTTP ? statusAttribute.toInt() : -1;
    const bool success = status >= 200 && status <= 299;
    // With an HTTP error status such as 503, unreadable-body and transport errors are skipped, and
    // the status is reported instead as "HTTP 503".
    if (body->unreadable && (!isHTTP || success)) {
        throw QuorTransferError::answerUnreadable(body->unreadableDetail);
    }
    if (reply->error() != QNetworkReply::NoError && (!isHTTP || success)) {
        throw QuorTransferError::fromReply(reply->error(), reply->errorString());
    }
    if (!success) {
        throw ZubTranslationServiceError::networkFailure(QStringLiteral("HTTP %1").arg(status));
    }
    const auto parsed = parseGoogleTranslatePayload(body->bytes);
    if (!parsed) {
        throw ZubTranslationServiceError::parseFailure();
    }
    co_return *parsed;
}
