/*
 * Keeps the AI model catalog in four places: a copy in memory, a cached copy on disk, a bundled
 * fallback, and a remote source that is revalidated over HTTP with entity tags. It also discovers
 * the models served by two kinds of local server. loadCurrent fills the in-memory document and
 * record once, from readCache on a worker thread, and syncIfNeeded and discoverLocalModels both
 * start from it. syncIfNeeded fetches only when the last check is stale or the caller forces it,
 * writes the body and then its sync record to disk, and then replaces the in-memory pair. File
 * work runs through QtConcurrent and network work through fetch, and the coroutines re-check a
 * QPointer to the registry after an await before touching members.
 */
#include "QuorKit/Cloud/QuorAIModelRegistry.h"

#include "QuorKit/Cloud/QuorReplySizeLimit.h"
#include "QuorKit/Cloud/QuorSupportLog.h"
#include "QuorKit/Cloud/QuorTransferError.h"
#include "QuorKit/Utilities/QuorAtomicFile.h"
#include "QuorKit/Utilities/QuorJson.h"
#include "QuorKit/Utilities/QuorPaths.h"
#include "QuorKit/Utilities/QuorRegularFile.h"
#include "QuorKit/Utilities/QuorSettings.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QUrl>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Current = QuorAIModelRegistry::Current;
using SyncResult = QuorAIModelRegistry::SyncResult;

// The remote catalog gets eight seconds; a local server gets 1.4 seconds, because discovery waits
// for each server in turn.
constexpr int catalogTimeoutMs = 8000;
constexpr int localServerTimeoutMs = 1400;
// No catalog counts as fresh for less than five minutes, whatever its ttlSeconds says.
constexpr qint64 freshnessFloorSeconds = 300;

// ---- files (run on worker threads) ----

// Only a regular file is read: a FIFO or a device in a cache file's place is passed over.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit)
{
    // Any failure reported by QuorRegularFile gives nothing, and callers treat that like a missing
    // file.
    QuorRegularFile::ReadResult read = QuorRegularFile::read(path, limit);
    if (!read.ok()) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

void logCatalog(const QString& message)
{
    QuorSupportLog::write(QuorLogLevel::warn, QuorSupportLog::catalog, message);
}

// A catalog worth keeping: it decodes and lists at least one model. `source` names a downloaded
// one, whose refusal goes to the log.
std::optional<QuorAIModelCatalogDocument> usableCatalog(const QByteArray& bytes, const QString& source = {})
{
    // Decoding errors arrive as QuorError and are swallowed here; without source, as when reading
    // the disk cache, a refusal stays silent.
    try {
        QuorAIModelCatalogDocument document = QuorAIModelCatalogDocument::decode(bytes);
        if (!document.models.isEmpty()) {
            return document;
        }
        if (!source.isEmpty()) {
            logCatalog(QStringLiteral("The catalog from %1 lists no models; the current one is kept").arg(source));
        }
    } catch (const QuorError& error) {
        if (!source.isEmpty()) {
            logCatalog(QStringLiteral("The catalog from %1 could not be read (%2); the current one is kept: %3")
                           .arg(source, QString::fromUtf8(error.what()), QuorSupportLog::excerpt(bytes)));
        }
    }
    return std::nullopt;
}

Current readCache(const QString& modelsPath, const QString& metaPath, const QString& catalogURL)
{
    std::optional<QuorAIModelSyncMeta> stored;
    // The record is read first and on its own; a readable record whose catalog file turns out
    // unusable is still discarded below.
    if (const auto bytes = readSmallFile(metaPath, QuorAIModelRegistry::maximumCatalogBytes)) {
        try {
            stored = QuorAIModelSyncMeta::fromJson(QuorJson::parseObject(*bytes));
        } catch (const QuorError&) {
        }
    }
    if (const auto bytes = readSmallFile(modelsPath, QuorAIModelRegistry::maximumCatalogBytes)) {
        if (std::optional<QuorAIModelCatalogDocument> document = usableCatalog(*bytes)) {
            QuorAIModelSyncMeta meta;
            // A stored record is used as is; without one, the cached catalog is described as a
            // local cache of the URL resolved now.
            if (stored) {
                meta = *stored;
            } else {
                meta.sourceUrl = catalogURL;
                meta.catalogVersion = document->catalogVersion;
                meta.origin = QuorAICatalogOrigin::localCache;
            }
            return {std::move(*document), meta};
        }
    }
    // A stored record describes a cache that is no longer usable, so it is not carried over.
    QuorAIModelCatalogDocument fallback = QuorAIModelRegistry::loadBundledFallback();
    QuorAIModelSyncMeta meta;
    meta.sourceUrl = catalogURL;
    meta.catalogVersion = fallback.catalogVersion;
    meta.origin = QuorAICatalogOrigin::bundled;
    return {std::move(fallback), meta};
}

// The pretty-printed record replaces the file atomically; the result tells whether the write
// succeeded.
bool persistMeta(const QString& metaPath, const QuorAIModelSyncMeta& meta)
{
    return QuorAtomicFile::write(metaPath, QuorJson::pretty(meta.toJson())).ok;
}

// The body is kept as received, so fields this version does not know survive for a later one. The
// record is written only after the document: a record naming an entity tag whose document never
// reached the disk would make the next start keep the old catalog as "not modified".
void persistCatalog(const QString& modelsPath, const QByteArray& body, const QString& metaPath,
                    const QuorAIModelSyncMeta& meta)
{
    if (QuorAtomicFile::write(modelsPath, body).ok) {
        persistMeta(metaPath, meta);
    }
}

// ---- network ----

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    // The raw ETag header, empty when the server sent none.
    QByteArray etag;
};

std::optional<QUrl> httpUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return std::nullopt;
    }
    return url;
}

// True for replies that carry an HTTP status of the server's choosing (2xx, 3xx, 4xx, 5xx); false
// for connection, time-out, proxy and protocol failures, whose bodies are not answers.
bool isHttpAnswer(QNetworkReply::NetworkError error)
{
    // This relies on the order of QNetworkReply::NetworkError, where the content errors and the
    // server errors each form a contiguous block, so a 404 or a 500 with its body still counts as
    // an answer.
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Sends a GET and waits for the whole answer. Nothing when the transfer failed, the answer was not
// HTTP, or its body grew beyond `limit` (the transfer is aborted as soon as it does) or would not
// inflate. With `report`, those failures are written to the catalog's log lines (local servers that
// are not running are not).
QCoro::Task<std::optional<HttpAnswer>> fetch(QPointer<QNetworkAccessManager> network, QNetworkRequest request,
                                             qint64 limit, bool report = false)
{
    if (!network) {
        co_return std::nullopt;
    }
    // The guard deletes the reply on every exit path, and the QPointer detects a reply destroyed
    // while the coroutine waits.
    const QPointer<QNetworkReply> reply = network->get(QuorReplySizeLimit::prepared(request));
    const auto release = qScopeGuard([reply] {
        if (reply) {
            reply->deleteLater();
        }
    });
    QNetworkReply* const raw = reply.data();
    const std::shared_ptr<const QuorReplySizeLimit::Body> body = QuorReplySizeLimit::gather(raw, limit);
    // Resumes only when the gathered body has settled, whether it completed, was aborted for size
    // or failed.
    co_await qCoro(body->settled).waitForFinished();
    const QString source = QuorSupportLog::address(request.url());
    // A reply destroyed during the wait counts as a failed transfer and is never logged, because
    // report needs a live reply.
    if (!reply || body->exceeded || body->unreadable || !isHttpAnswer(reply->error())) {
        if (report && reply) {
            // Only the first cause is logged, in this order: overflow, then an unreadable body,
            // then the network error with its text.
            const QString why =
                body->exceeded     ? QStringLiteral("the answer grew past %1 bytes").arg(limit)
                : body->unreadable ? QStringLiteral("the answer could not be read (%1)").arg(body->unreadableDetail)
                                   : QString::fromUtf8(QuorTransferError::fromReply(reply->error(), reply->errorString()).what())
                                         + QStringLiteral(" (") + reply->errorString() + QLatin1Char(')');
            logCatalog(QStringLiteral("Catalog sync from %1 failed: %2").arg(source, why));
        }
        co_return std::nullopt;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status attribute there was no HTTP exchange, so the reply is refused even though
    // the transfer succeeded.
    if (!status.isValid()) {
        if (report) {
            logCatalog(QStringLiteral("Catalog sync from %1 got no HTTP answer").arg(source));
        }
        co_return std::nullopt;
    }
    HttpAnswer answer;
    answer.status = status.toInt();
    answer.body = body->bytes;
    // 304 is a normal revalidation result and 2xx a success, so neither is logged; any other
    // status is logged, and the answer is still returned.
    if (report && answer.status != 304 && (answer.status < 200 || answer.status > 299)) {
        logCatalog(QStringLiteral("Catalog sync from %1 answered HTTP %2: %3")
                       .arg(source, QString::number(answer.status), QuorSupportLog::excerpt(answer.body)));
    }
    answer.etag = reply->rawHeader("ETag");
    co_return answer;
}

// ---- local discovery ----

enum class LocalServer { ollama, lmStudio };

QString trimSlashes(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char('/')) {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == QLatin1Char('/')) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// A reported size as a whole number of bytes; a value no 64-bit integer can hold is left out
// rather than converted (such a conversion is undefined).
std::optional<qint64> reportedSize(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // Whole numbers that QuorJson accepts come back exactly; other values go through the range
    // check and the cast below.
    if (const std::optional<qint64> exact = QuorJson::int64Value(value)) {
        return exact;
    }
    const double number = value.toDouble();
    // The bounds are ±2^63 and both are excluded, so 1e19 or NaN gives nothing, while an in-range
    // fraction is truncated toward zero by the cast.
    if (!std::isfinite(number) || number <= -9223372036854775808.0 || number >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

// The array under `key` when every element is an object; nothing otherwise.
std::optional<QJsonArray> arrayOfObjects(const QByteArray& body, const QString& key)
{
    // An unparsable body gives a null document, which fails isObject, so no separate error check
    // is needed.
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonValue value = json.object().value(key);
    if (!value.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    const bool allObjects = std::all_of(array.begin(), array.end(), [](const QJsonValue& entry) { return entry.isObject(); });
    if (!allObjects) {
        return std::nullopt;
    }
    return array;
}

// The lookup tries the provider-qualified name first and then the bare name, so "p/m" matches a
// catalog entry listed as "p/m" or as "m"; without a match, the display name is the server's name
// plus suffix.
QuorAIDiscoveredLocalModel discovered(const QString& providerId, const QString& name, std::optional<qint64> size,
                                      const QString& suffix, const QuorAIModelCatalogDocument& document)
{
    const QString qualified = providerId + QLatin1Char('/') + name;
    std::optional<QuorAIModelSpec> match = document.model(qualified);
    if (!match) {
        match = document.model(name);
    }
    QuorAIDiscoveredLocalModel model;
    model.id = qualified;
    model.providerId = providerId;
    model.apiModelId = name;
    model.displayName = match ? match->displayName : name + suffix;
    model.sizeBytes = size;
    model.catalogMatch = std::move(match);
    return model;
}

QList<QuorAIDiscoveredLocalModel> parseLocalList(const QByteArray& body, LocalServer server,
                                                 const QuorAIModelCatalogDocument& document)
{
    // The two kinds differ in shape: one lists entries under models with name and size, the other
    // under data with id and no size.
    const bool ollama = server == LocalServer::ollama;
    const std::optional<QJsonArray> entries = arrayOfObjects(body, ollama ? QStringLiteral("models") : QStringLiteral("data"));
    QList<QuorAIDiscoveredLocalModel> models;
    if (!entries) {
        return models;
    }
    for (const QJsonValue& value : *entries) {
        const QJsonObject entry = value.toObject();
        const QJsonValue name = entry.value(ollama ? QStringLiteral("name") : QStringLiteral("id"));
        // An entry without a non-empty string name is skipped rather than failing the list.
        if (!name.isString() || name.toString().isEmpty()) {
            continue;
        }
        if (ollama) {
            models.append(discovered(QStringLiteral("ollama"), name.toString(), reportedSize(entry.value(QStringLiteral("size"))),
                                     QStringLiteral(" (Ollama)"), document));
        } else {
            models.append(discovered(QStringLiteral("lmstudio"), name.toString(), std::nullopt,
                                     QStringLiteral(" (LM Studio)"), document));
        }
    }
    return models;
}

QCoro::Task<QList<QuorAIDiscoveredLocalModel>> askLocalServer(QPointer<QNetworkAccessManager> network, QString address,
                                                              LocalServer server, QuorAIModelCatalogDocument document)
{
    // An unusable base address gives an empty list, as does any failed or non-2xx reply, so a
    // server that is not running adds nothing.
    const std::optional<QUrl> url = httpUrl(address);
    if (!url) {
        co_return {};
    }
    QNetworkRequest request(*url);
    request.setTransferTimeout(localServerTimeoutMs);
    // fetch is called without report, so failures here never reach the catalog log.
    const std::optional<HttpAnswer> answer = co_await fetch(network, request, QuorAIModelRegistry::maximumLocalListBytes);
    if (!answer || answer->status < 200 || answer->status > 299) {
        co_return {};
    }
    // Parsing and catalog matching run on a worker thread, with the body, kind and document passed
    // by value.
    co_return co_await QtConcurrent::run(&parseLocalList, answer->body, server, document);
}

bool isFresh(const Current& current)
{
    // A missing check stamp, or one that does not parse, forces a sync.
    if (!current.meta.lastCheckedAt) {
        return false;
    }
    const std::optional<QDateTime> checked = QuorJson::parseIsoDate(*current.meta.lastCheckedAt);
    if (!checked) {
        return false;
    }
    // A check stamped in the future counts as fresh until that time has passed.
    const double elapsedSeconds = static_cast<double>(checked->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    // With ttlSeconds 60 the lifetime is 300 s, so a check 200 s ago is fresh and one 301 s ago is
    // not; with ttlSeconds 21600 it stays fresh for six hours.
    const qint64 lifetime = std::max(current.document.ttlSeconds, freshnessFloorSeconds);
    return elapsedSeconds < static_cast<double>(lifetime);
}

} // namespace

// Without a cache directory it uses a subfolder named AI in the directory QuorPaths provides.
// Without a session it creates its own manager, parented to the registry so that it is deleted
// with it.
QuorAIModelRegistry::QuorAIModelRegistry(const std::optional<QString>& cacheDirectory,
                                         const std::optional<QString>& remoteURLOverride,
                                         QNetworkAccessManager* session, QObject* parent)
    : QObject(parent),
      m_cacheDirectory(cacheDirectory.value_or(QuorPaths::tallowmerDirectory() + QStringLiteral("/AI"))),
      m_remoteURLOverride(remoteURLOverride),
      m_session(session ? session : new QNetworkAccessManager(this))
{
}

QuorAIModelRegistry& QuorAIModelRegistry::shared()
{
    // Never destroyed: it must not outlive the application object in a static destructor.
    static QuorAIModelRegistry* const registry = new QuorAIModelRegistry();
    return *registry;
}

QString QuorAIModelRegistry::defaultCatalogURL()
{
    return QStringLiteral("https://tallowmer.com/api/v1/ai/models.json");
}

QString QuorAIModelRegistry::catalogURLDefaultsKey()
{
    return QStringLiteral("com.tallowmer.aiModelsURL");
}

// The order is a non-blank override, then the environment variable, then the stored setting, then
// the default. A value that is only whitespace counts as unset, and the chosen value is returned
// trimmed.
QString QuorAIModelRegistry::resolvedCatalogURL(const std::optional<QString>& override)
{
    if (override && !override->trimmed().isEmpty()) {
        return override->trimmed();
    }
    const QString environment = qEnvironmentVariable("TALLOWMER_AI_MODELS_URL").trimmed();
    if (!environment.isEmpty()) {
        return environment;
    }
    const QString stored = QuorSettings::standard().string(catalogURLDefaultsKey()).value_or(QString()).trimmed();
    if (!stored.isEmpty()) {
        return stored;
    }
    return defaultCatalogURL();
}

QNetworkAccessManager* QuorAIModelRegistry::session() const
{
    return m_session.data();
}

// This path and the record path are fixed names inside the cache directory, read by readCache and
// written by the sync.
QString QuorAIModelRegistry::modelsFileURL() const
{
    return m_cacheDirectory + QStringLiteral("/models.json");
}

QString QuorAIModelRegistry::metaFileURL() const
{
    return m_cacheDirectory + QStringLiteral("/sync-meta.json");
}

// A resource that is missing, unreadable or fails to decode falls back to a catalog built here,
// stamped with the current time and a ttlSeconds of 21600. Unlike usableCatalog, a bundled file
// that decodes is used even if it lists no models.
QuorAIModelCatalogDocument QuorAIModelRegistry::loadBundledFallback(const QuorBundle& bundle)
{
    if (const std::optional<QString> path = bundle.pathForResource(QStringLiteral("ai-models-default"), QStringLiteral("json"))) {
        if (const auto bytes = readSmallFile(*path, maximumCatalogBytes)) {
            try {
                return QuorAIModelCatalogDocument::decode(*bytes);
            } catch (const QuorError&) {
            }
        }
    }
    QuorAIModelCatalogDocument builtIn;
    builtIn.schemaVersion = 1;
    builtIn.catalogVersion = QStringLiteral("fallback");
    builtIn.updatedAt = QuorJson::isoDate(QDateTime::currentDateTimeUtc());
    builtIn.ttlSeconds = 21600;
    builtIn.source = defaultCatalogURL();
    return builtIn;
}

QCoro::Task<QuorAIModelRegistry::Current> QuorAIModelRegistry::loadCurrent()
{
    // Once filled, the in-memory pair is served without touching the disk; this file always sets
    // both halves together.
    if (m_inMemoryDocument && m_inMemoryMeta) {
        co_return Current{*m_inMemoryDocument, *m_inMemoryMeta};
    }
    const QPointer<QuorAIModelRegistry> self(this);
    // The URL is resolved here, on the calling thread, and passed by value to the worker that
    // reads the files.
    Current loaded = co_await QtConcurrent::run(&readCache, modelsFileURL(), metaFileURL(),
                                                resolvedCatalogURL(m_remoteURLOverride));
    // If the registry was destroyed meanwhile, the loaded pair is still returned but is stored
    // nowhere.
    if (!self) {
        co_return loaded;
    }
    // Another load or a sync may have finished while the files were read; what it holds is newer.
    if (m_inMemoryDocument && m_inMemoryMeta) {
        co_return Current{*m_inMemoryDocument, *m_inMemoryMeta};
    }
    m_inMemoryDocument = loaded.document;
    m_inMemoryMeta = loaded.meta;
    co_return loaded;
}

// Returns the current pair with a false flag whenever nothing new was adopted: the check is still
// fresh without force, the URL is unusable, the fetch failed or was not 2xx, the body is unusable,
// or the registry is gone. A 304 refreshes only the check stamp and the URL, while a usable 2xx
// body replaces the files, the record and the in-memory pair and reports true.
QCoro::Task<QuorAIModelRegistry::SyncResult> QuorAIModelRegistry::syncIfNeeded(bool force)
{
    const QPointer<QuorAIModelRegistry> self(this);
    const Current current = co_await loadCurrent();
    const SyncResult unchanged{current.document, current.meta, false};
    if (!self || (!force && isFresh(current))) {
        co_return unchanged;
    }
    const QString address = resolvedCatalogURL(m_remoteURLOverride);
    const std::optional<QUrl> url = httpUrl(address);
    if (!url) {
        co_return unchanged;
    }
    QNetworkRequest request(*url);
    request.setTransferTimeout(catalogTimeoutMs);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "QuorKit-AICatalog/1.0");
    // A forced sync sends no If-None-Match, so the server sends a full body instead of a 304.
    if (!force && current.meta.etag && !current.meta.etag->isEmpty()) {
        request.setRawHeader("If-None-Match", current.meta.etag->toUtf8());
    }
    // The stamp is taken before the request, and the paths before any await, so the file work
    // after the fetch uses values fixed at the start.
    const QString checkedAt = QuorJson::isoDate(QDateTime::currentDateTimeUtc());
    const QString modelsPath = modelsFileURL();
    const QString metaPath = metaFileURL();
    const std::optional<HttpAnswer> answer = co_await fetch(m_session, request, maximumCatalogBytes, true);
    if (!self || !answer) {
        co_return unchanged;
    }

    if (answer->status == 304) {
        QuorAIModelSyncMeta meta = current.meta;
        meta.lastCheckedAt = checkedAt;
        meta.sourceUrl = address;
        // The write result is ignored: the new stamp is kept in memory even if the file could not
        // be written.
        co_await QtConcurrent::run(&persistMeta, metaPath, meta);
        if (self) {
            m_inMemoryMeta = meta;
        }
        co_return SyncResult{current.document, meta, false};
    }
    if (answer->status < 200 || answer->status > 299) {
        co_return unchanged;
    }

    // The source address lets a refused body be logged with the place it came from.
    const std::optional<QuorAIModelCatalogDocument> fresh =
        co_await QtConcurrent::run(&usableCatalog, answer->body, QuorSupportLog::address(*url));
    if (!self || !fresh) {
        co_return unchanged;
    }
    QuorAIModelSyncMeta meta;
    // A 2xx answer without an ETag keeps the previous tag, so a later sync can still revalidate
    // with it.
    meta.etag = answer->etag.isEmpty() ? current.meta.etag : std::optional<QString>(QString::fromUtf8(answer->etag));
    meta.lastSyncedAt = checkedAt;
    meta.lastCheckedAt = checkedAt;
    meta.sourceUrl = address;
    meta.catalogVersion = fresh->catalogVersion;
    meta.origin = QuorAICatalogOrigin::remote;
    // The raw body, not a re-encoding of fresh, is what reaches the disk.
    co_await QtConcurrent::run(&persistCatalog, modelsPath, answer->body, metaPath, meta);
    if (self) {
        m_inMemoryDocument = *fresh;
        m_inMemoryMeta = meta;
    }
    co_return SyncResult{*fresh, meta, true};
}

QCoro::Task<QList<QuorAIDiscoveredLocalModel>> QuorAIModelRegistry::discoverLocalModels(QString ollamaBaseURL,
                                                                                         QString lmStudioBaseURL)
{
    const QPointer<QuorAIModelRegistry> self(this);
    const Current current = co_await loadCurrent();
    if (!self) {
        co_return {};
    }
    // Both servers are asked with the same manager pointer; if the manager is gone, fetch returns
    // nothing and that query adds nothing.
    const QPointer<QNetworkAccessManager> network = m_session;
    QList<QuorAIDiscoveredLocalModel> found = co_await askLocalServer(
        network, trimSlashes(ollamaBaseURL) + QStringLiteral("/api/tags"), LocalServer::ollama, current.document);
    // Models from the first server come first, and a failure at either server drops only its own
    // part.
    found += co_await askLocalServer(network, trimSlashes(lmStudioBaseURL) + QStringLiteral("/models"),
                                     LocalServer::lmStudio, current.document);
    co_return found;
}
