#pragma once

#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"

#include <optional>

// What the X server and /proc tell about the clients a paste or a copy involves. Each call asks on
// the calling thread's own X connection and reads /proc there: the watcher's worker calls them,
// never the GUI thread.
namespace PasteFacts {

// The client that made window `window`, and its process where the server tells it.
PasteReader readerOf(unsigned long window);
// The clients and the process of the windows keys went to.
PasteTarget targetOf(const quor::platform::KeyTarget::Windows& windows, bool intoThisApplication);
// The application that has the keyboard now, as a paste target.
PasteTarget focusedApplication();

// Whose the clipboard is now, told of the application that copy keys went to.
enum class Owner { target, another, unknown };
// `target` when the clipboard's owner is that application (its client, its process, or a second
// process of its program); `another` for anyone else; `unknown` when that cannot be told (the
// server does not name processes, and the owner is none of the target's clients).
Owner clipboardOwner(const QList<PasteTarget>& targets);
// The same of the client that made window `window` (one that owned the clipboard, say).
Owner ownerOf(unsigned long window, const QList<PasteTarget>& targets);

// The client that owns the clipboard now; nothing when nobody does.
std::optional<unsigned long> clipboardOwnerClient();

// The server's time now, in milliseconds; nothing when it does not answer in time.
std::optional<unsigned long> serverTime();

// Watches from now on whether a key or a button is pressed anywhere (see PressWatch), on a
// connection of this thread's own. Called right after keys of ours were posted and synced, it does
// not see them.
void watchPresses();
// Whether a key or a button was pressed since watchPresses() on this thread; true when that cannot
// be told.
bool pressedSinceWatched();

} // namespace PasteFacts
