#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"

#include <chrono>
#include <QHash>
#include <QSet>

#include <optional>

// What the X server and /proc tell about the clients a paste or a copy involves. Each call asks on
// the calling thread's own X connection and reads /proc there: the watcher's worker calls them,
// never the GUI thread.
namespace PasteFacts {

// The client that made window `window`, and its process where the server tells it.
PasteReader readerOf(unsigned long window);
// Those of `readers` whose client number still belongs to the process it did when they were seen:
// the server gives a gone client's number to the next one to connect. A reader whose process was
// not known is kept.
QSet<unsigned long> stillTheSame(const QList<PasteReader>& readers);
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

// The clients of the known clipboard manager programs running now (see
// PasteReadJudge::isClipboardManager): they keep what they read without claiming it while its owner
// lives. Not the owner of CLIPBOARD_MANAGER as such: one (X.org's xclipboard) claims every copy it
// reads.
QSet<unsigned long> clipboardManagerClients();
// The clients of the known clipboard manager programs running now, with their programs' names.
QHash<unsigned long, QString> clipboardManagerProgramClients();

// What a clipboard this process owns is handed over with as it quits: the formats it offers, as its
// owner lists them (its answer to TARGETS, asked like any reader; this process must serve it
// meanwhile), the client that owns CLIPBOARD_MANAGER (a manager that saves whole clipboards), if
// any, and the clients of clipboard manager programs running. `held` is false
// when this process's client does not own the clipboard, or the list did not come within a short
// bound.
struct HandOver {
    bool held = false;
    QList<unsigned long> offered;
    // Of those, the formats of a picture and of text.
    QSet<unsigned long> pictureFormats;
    QSet<unsigned long> textFormats;
    std::optional<unsigned long> manager;
    // The clients of the known clipboard manager programs running, with their programs' names.
    QHash<unsigned long, QString> keepers;
    // Every client connected now; nothing when the server does not tell.
    std::optional<QSet<unsigned long>> clients;
    // The clients of this process (the one that asked for the list of formats at least).
    QSet<unsigned long> ownProcess;
};
HandOver handOverFacts(unsigned long ownClient);
// Whether the clipboard manager program named `program` keeps only text of what is copied (its
// history holds no pictures, unless its user asks it to: it is then seen reading them).
bool keepsOnlyText(const QString& program);
// Asks the owner of CLIPBOARD_MANAGER to save every format of the clipboard (SAVE_TARGETS), as its
// owner does before it quits, and waits within `limit` for the answer; true when it said it saved
// them. This process must serve the manager's reads meanwhile. `token` ends the wait.
bool askManagerToSave(QuorCancellationToken token, std::chrono::milliseconds limit);

// The server's time now, in milliseconds; nothing when it does not answer in time.
std::optional<unsigned long> serverTime();

} // namespace PasteFacts
