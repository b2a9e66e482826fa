#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace quor::platform {

class X11Connection;

// Tells as they come the user's presses of a key or a mouse button anywhere on the display, while
// watching: XInput2 raw presses on the root window, on a private connection read on this thread
// without ever waiting on the server. Wheel steps are not presses.
//
// presses() also takes in what has reached the connection by now. The server writes a press out
// before it handles any request another client makes in answer to it, so a request that reaches
// this process after a press (a paste the user asked for with that press) finds it counted.
class PressNotifier : public QObject {
    Q_OBJECT
public:
    explicit PressNotifier(QObject* parent = nullptr);
    ~PressNotifier() override;

    // Opens the connection; false without a display that has XInput 2. Asks the server once.
    bool open();
    // Presses count from the moment the server takes this in; asks nothing, waits for nothing.
    void watch();
    void unwatch();
    bool isWatching() const { return m_watching; }
    // Presses counted since this object was made.
    quint64 presses();

signals:
    void pressed();

private:
    void select(bool watching);
    // Takes in every event that has arrived, without waiting for more.
    void drain();

    std::unique_ptr<X11Connection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    int m_xiOpcode = 0;
    bool m_watching = false;
    quint64 m_presses = 0;
};

} // namespace quor::platform
