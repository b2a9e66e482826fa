/*
 * Watches who takes the CLIPBOARD selection, through the X server's XFixes owner-change events on
 * a display connection of its own. The constructor subscribes on the root window. count drains any
 * pending events, adding one claim and one description per owner change. lastClaimers drains
 * first, then joins the newest descriptions. Without a display or XFixes, isReady is false and
 * nothing is ever counted.
 */
#include "QuorClipboardClaims.h"

#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QFile>

#include <algorithm>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {
QString processName(qint64 pid)
{
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    // Reads the kernel's command name for the pid. Any pid that cannot be read, 0 included, shows
    // as "?".
    return name.open(QIODevice::ReadOnly) ? QString::fromUtf8(name.readAll().trimmed()) : QStringLiteral("?");
}
} // namespace

QuorClipboardClaims::QuorClipboardClaims() : m_display(XOpenDisplay(nullptr))
{
    int errorBase = 0;
    // XFixes events are numbered from m_eventBase, which count needs.
    if (m_display != nullptr && !XFixesQueryExtension(m_display, &m_eventBase, &errorBase)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
    if (m_display != nullptr) {
        XFixesSelectSelectionInput(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "CLIPBOARD", False),
                                   XFixesSetSelectionOwnerNotifyMask);
        // XSync makes the subscription take effect before the constructor returns, so claims made
        // afterwards are counted.
        XSync(m_display, False);
    }
}

QuorClipboardClaims::~QuorClipboardClaims()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

qint64 QuorClipboardClaims::count()
{
    while (m_display != nullptr && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != m_eventBase + XFixesSelectionNotify) {
            continue;
        }
        ++m_count;
        const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
        // An owner whose process cannot be resolved is recorded as pid 0.
        const qint64 pid = connection != nullptr ? connection->clientProcess(notice.owner).value_or(0) : 0;
        m_claimers.append(QStringLiteral("%1 (pid %2) at %3").arg(processName(pid)).arg(pid).arg(notice.selection_timestamp));
    }
    return m_count;
}

QString QuorClipboardClaims::lastClaimers(qsizetype last)
{
    count();
    // Keeps the newest `last` entries: with 5 claims and last = 2, mid(3) returns the final two. A
    // `last` larger than the list returns them all.
    return m_claimers.mid(std::max<qsizetype>(0, m_claimers.size() - last)).join(QStringLiteral("; "));
}
