/*
 * Turns server replies for the AI client into values: HTTP error bodies into a QuorAIClientError,
 * billing JSON and headers into a balance, and completion bodies or stream chunks into text. The
 * anonymous helpers read JSON leniently, so a member of the wrong type is treated like a missing
 * one. That lets each extractor try several reply shapes in order and return the first that
 * matches. parseHTTPError and extractBillingBalance depend only on their inputs, and
 * notifyBillingUpdate hands a balance to the client's callback or, when there is none, to the
 * shared credits store.
 */
#include "QuorKit/Cloud/QuorAIClient.h"

#include "QuorKit/Cloud/QuorCreditsAccountManager.h"
#include "QuorKit/Cloud/QuorCreditsAccountStore.h"
#include "QuorKit/Cloud/QuorServerErrorSummary.h"
#include "QuorKit/Cloud/QuorSendOnce.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QStringDecoder>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------------------------------
// Reading JSON leniently: a member of another type counts as absent.

std::optional<QString> stringMember(const QJsonObject& object, const QString& key)
{
    // A missing key yields an Undefined value, which fails isString, so absent and mistyped
    // members read the same.
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QJsonObject> objectMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

// An array only counts when every element is an object.
std::optional<QList<QJsonObject>> objectsMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray()) {
        return std::nullopt;
    }
    QList<QJsonObject> objects;
    for (const QJsonValue& element : value.toArray()) {
        // A single non-object element, as in [{}, 3], rejects the whole array rather than being
        // skipped, so callers never see a partial list.
        if (!element.isObject()) {
            return std::nullopt;
        }
        objects.append(element.toObject());
    }
    return objects;
}

// The "text" strings of the elements that have one, joined by `separator`.
QString joinedTexts(const QList<QJsonObject>& parts, const QString& separator)
{
    QStringList texts;
    for (const QJsonObject& part : parts) {
        // Parts without a string text are skipped; if none has one the result is an empty string,
        // which callers treat as no text.
        if (const auto text = stringMember(part, QStringLiteral("text"))) {
            texts.append(*text);
        }
    }
    return texts.join(separator);
}

std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Malformed JSON and a top-level array or scalar both give nothing, so callers behave as if
    // the body had no fields.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

std::optional<double> finite(double value)
{
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// A JSON number, or a text that reads as a decimal number; never infinite or NaN.
std::optional<double> finiteNumber(const QJsonValue& value)
{
    if (value.isDouble()) {
        return finite(value.toDouble());
    }
    if (value.isString()) {
        bool ok = false;
        // Trimming lets a header value like " 12.5 " read as 12.5; text that parses but is not
        // finite is still refused by finite.
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? finite(number) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // A stateless decoder judges these bytes alone; any invalid sequence sets hasError and the
    // whole text is dropped rather than partly replaced.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}
} // namespace

QuorAIClientError QuorAIClient::parseHTTPError(int statusCode, const QByteArray& data)
{
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QString> app;
    if (const auto object = parseObject(data)) {
        const auto errorObject = objectMember(*object, QStringLiteral("error"));
        const QJsonObject inner = errorObject.value_or(QJsonObject());
        // The first string found wins, in this order: top-level error, error.code, error.type,
        // top-level code; for {"error":{"type":"t","code":"c"}} the code is "c".
        for (const auto& candidate : {stringMember(*object, QStringLiteral("error")), stringMember(inner, QStringLiteral("code")),
                                      stringMember(inner, QStringLiteral("type")), stringMember(*object, QStringLiteral("code"))}) {
            if (candidate) {
                code = candidate;
                break;
            }
        }
        // A top-level message beats one nested under error, and app is looked up the same way.
        message = stringMember(*object, QStringLiteral("message"));
        if (!message) {
            message = stringMember(inner, QStringLiteral("message"));
        }
        app = stringMember(*object, QStringLiteral("app"));
        if (!app) {
            app = stringMember(inner, QStringLiteral("app"));
        }
    }

    // 402 (Payment Required) splits into a per-app budget case and a credits case; every other
    // status goes on below.
    if (statusCode == 402) {
        const QString budgetCode = QStringLiteral("app_budget_exceeded");
        // The whole body as text only where it is searched: an error body may be as long as an answer.
        const QString raw = strictUtf8(data).value_or(QString()).trimmed();
        // Matching ignores case and accepts the budget code either as the extracted code or
        // anywhere in the body text, so an oddly shaped body that names it still counts; a body
        // that is not valid UTF-8 can match only through the extracted code.
        if ((code && code->toLower() == budgetCode) || raw.toLower().contains(budgetCode)) {
            return QuorAIClientError::appBudgetExceeded(app, message);
        }
        return QuorAIClientError::insufficientCredits(message);
    }
    // The server's words from a JSON error or a plain-text answer ("model not loaded"); an HTML page
    // or other markup is the log's, and the error then reads as a sentence with the status.
    std::optional<QString> words = QuorServerErrorSummary::serverMessage(data);
    if (!words) {
        words = QuorServerErrorSummary::plainTextMessage(data);
    }
    // When neither reader yields words, the error carries an empty string next to the status.
    return QuorAIClientError::httpError(statusCode, words.value_or(QString()));
}

QuorAIBillingBalance QuorAIClient::extractBillingBalance(const QNetworkReply* http,
                                                         const std::optional<QJsonObject>& jsonObject)
{
    QuorAIBillingBalance balance;
    // JSON values come first; the headers below only fill fields that are still missing.
    if (jsonObject) {
        if (const auto billing = objectMember(*jsonObject, QStringLiteral("tallowmer_billing"))) {
            balance.availableUSD = finiteNumber(billing->value(QStringLiteral("available_usd")));
            if (!balance.availableUSD) {
                if (const auto micros = finiteNumber(billing->value(QStringLiteral("available_micros")))) {
                    // Micros are millionths of a dollar: available_micros 2500000 gives 2.5 when
                    // available_usd is absent or unreadable.
                    balance.availableUSD = *micros / 1'000'000.0;
                }
            }
            balance.creditsAvailable = finiteNumber(billing->value(QStringLiteral("credits_available")));
        }
    }
    if (http) {
        const auto header = [http](const QByteArray& name) -> std::optional<double> {
            if (!http->hasRawHeader(name)) {
                return std::nullopt;
            }
            // Header bytes go through a string QJsonValue, so the same trimming and finiteness
            // rules apply as for JSON strings.
            return finiteNumber(QJsonValue(QString::fromUtf8(http->rawHeader(name))));
        };
        if (!balance.availableUSD) {
            balance.availableUSD = header("X-Quorbel-Available-Usd");
        }
        if (!balance.creditsAvailable) {
            balance.creditsAvailable = header("X-Quorbel-Credits-Available");
        }
    }
    return balance;
}

// The client is taken by value, so the coroutine keeps its own copy of the callback across the
// suspension. When a callback is set, it alone receives the balance and epoch goes unused;
// otherwise the shared store applies the balance along with epoch.
QCoro::Task<> QuorAIClient::notifyBillingUpdate(QuorAIClient client, QuorAIBillingBalance balance, quint64 epoch)
{
    if (client.onBillingUpdate) {
        co_await client.onBillingUpdate(balance.availableUSD, balance.creditsAvailable);
        co_return;
    }
    QuorCreditsAccountStore::shared().applyLiveBillingBalance(balance.availableUSD, balance.creditsAvailable, epoch);
}

// Shapes are tried in order: choices[0].message.content as a string, then as text parts joined
// with newlines, then top-level message.content, then top-level response. Each result is trimmed,
// and only the first choice is read.
std::optional<QString> QuorAIClient::extractNonStreamingContent(const QJsonObject& object)
{
    const auto choices = objectsMember(object, QStringLiteral("choices"));
    if (choices && !choices->isEmpty()) {
        if (const auto message = objectMember(choices->first(), QStringLiteral("message"))) {
            if (const auto content = stringMember(*message, QStringLiteral("content"))) {
                return content->trimmed();
            }
            if (const auto parts = objectsMember(*message, QStringLiteral("content"))) {
                const QString joined = joinedTexts(*parts, QStringLiteral("\n"));
                // A parts list with no text falls through to the later shapes instead of returning
                // an empty answer.
                if (!joined.isEmpty()) {
                    return joined.trimmed();
                }
            }
        }
    }
    if (const auto message = objectMember(object, QStringLiteral("message"))) {
        if (const auto content = stringMember(*message, QStringLiteral("content"))) {
            return content->trimmed();
        }
    }
    if (const auto response = stringMember(object, QStringLiteral("response"))) {
        return response->trimmed();
    }
    return std::nullopt;
}

// Chunks come back untrimmed, so whitespace at their edges survives when deltas are concatenated;
// an empty content string is returned as an empty delta, not as nothing.
std::optional<QString> QuorAIClient::extractOllamaStreamDelta(const QJsonObject& object)
{
    if (const auto message = objectMember(object, QStringLiteral("message"))) {
        if (auto content = stringMember(*message, QStringLiteral("content"))) {
            return content;
        }
    }
    return stringMember(object, QStringLiteral("response"));
}

// Only the first choice is read: delta.content as a string, or its text parts joined with no
// separator, then message.content, then a string text member.
std::optional<QString> QuorAIClient::extractOpenAIStreamDelta(const QJsonObject& object)
{
    const auto choices = objectsMember(object, QStringLiteral("choices"));
    if (!choices || choices->isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject& first = choices->first();
    if (const auto delta = objectMember(first, QStringLiteral("delta"))) {
        if (auto content = stringMember(*delta, QStringLiteral("content"))) {
            return content;
        }
        if (const auto parts = objectsMember(*delta, QStringLiteral("content"))) {
            const QString joined = joinedTexts(*parts, QString());
            // A parts array with no text ends the search here with nothing; message and text are
            // not tried.
            return joined.isEmpty() ? std::nullopt : std::optional<QString>(joined);
        }
    }
    if (const auto message = objectMember(first, QStringLiteral("message"))) {
        if (auto content = stringMember(*message, QStringLiteral("content"))) {
            return content;
        }
    }
    // A text member that is present but not a string also gives nothing.
    if (first.contains(QStringLiteral("text"))) {
        return stringMember(first, QStringLiteral("text"));
    }
    return std::nullopt;
}
