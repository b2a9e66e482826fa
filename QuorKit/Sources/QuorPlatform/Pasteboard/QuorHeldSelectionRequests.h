#pragma once

#include "QuorPlatform/Pasteboard/QuorPictureEncodings.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace quor::platform {

// Requests for our clipboard content that ask for an image encoding still being made. The toolkit
// serves a request at once, on the GUI thread, and would wait there for the encoding (a second, for
// the slowest writers): such a request is held back instead, and once what it asks for is made it
// is handed back to the toolkit, which serves it then, or refused where the claim it asked of is no
// longer ours. What was made for it is kept until the toolkit has it again. The reader waits
// meanwhile, as it waits for any owner that takes long to answer. Lives on the GUI thread.
class HeldSelectionRequests : public QObject {
    Q_OBJECT
public:
    // Whether our claim number `claim` is still the clipboard's, to be served.
    using ClaimTest = std::function<bool(quint64 claim)>;

    explicit HeldSelectionRequests(ClaimTest stillOurs, QObject* parent = nullptr);
    ~HeldSelectionRequests() override;

    using Making = QFuture<PictureEncodings::Made>;

    // Holds `request`, a SelectionRequest event as the toolkit's connection got it (32 bytes), made
    // of our claim number `claim`, until every one of `making` has finished.
    void hold(const void* request, quint64 claim, const QList<Making>& making);
    qsizetype size() const { return m_held.size(); }
    // The toolkit has `request` (as above) again: what was made for it when it was held, if it was,
    // is no longer kept for it here.
    void takeBack(const void* request);
    // Refuses every request held: nothing is served any more.
    void refuseAll();

private:
    struct Held;

    // Waits for the next of its encodings not made yet, or lets it go once all are.
    void watch(Held& held);
    void release(Held& held);
    // The request as the X server would deliver it, sent to the toolkit's own window again.
    static void handBack(const std::array<char, 32>& request);
    static void refuse(const std::array<char, 32>& request);

    ClaimTest m_stillOurs;
    QList<std::shared_ptr<Held>> m_held;
    // Each request handed back, with what was made for it, until the toolkit has it; the oldest
    // beyond a few are let go (their encodings are made again, should they be gone by then).
    QList<std::pair<std::array<char, 32>, QList<Making>>> m_handedBack;
};

} // namespace quor::platform
