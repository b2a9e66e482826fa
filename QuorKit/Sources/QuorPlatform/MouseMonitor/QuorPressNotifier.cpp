#include "QuorPlatform/MouseMonitor/QuorPressNotifier.h"

#include "QuorPlatform/MouseMonitor/QuorRawPresses.h"
#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace quor::platform {

PressNotifier::PressNotifier(QObject* parent) : QObject(parent)
{
}

PressNotifier::~PressNotifier()
{
    delete m_notifier;
}

bool PressNotifier::open()
{
    if (m_connection) {
        return true;
    }
    auto connection = X11Connection::open();
    if (!connection) {
        return false;
    }
    int firstEvent = 0;
    int firstError = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(connection->display(), "XInputExtension", &m_xiOpcode, &firstEvent, &firstError)
        || XIQueryVersion(connection->display(), &major, &minor) != Success || major < 2) {
        return false;
    }
    m_connection = std::move(connection);
    m_notifier = new QSocketNotifier(m_connection->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        const quint64 before = m_presses;
        drain();
        if (m_presses != before) {
            emit pressed();
        }
    });
    return true;
}

void PressNotifier::watch()
{
    if (m_connection && !m_watching) {
        m_watching = true;
        select(true);
    }
}

void PressNotifier::unwatch()
{
    if (m_connection && m_watching) {
        m_watching = false;
        select(false);
        drain();
    }
}

quint64 PressNotifier::presses()
{
    drain();
    return m_presses;
}

void PressNotifier::select(bool watching)
{
    RawPresses::select(*m_connection, watching);
    XFlush(m_connection->display());
}

void PressNotifier::drain()
{
    if (!m_connection) {
        return;
    }
    Display* display = m_connection->display();
    // Reads what the socket holds now; never blocks.
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (RawPresses::isPress(*m_connection, m_xiOpcode, event) && m_watching) {
            ++m_presses;
        }
    }
}

} // namespace quor::platform
