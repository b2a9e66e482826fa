#pragma once

// How putting a replacement over the selection in another application ended.
enum class SelectionReplaceOutcome {
    // The target read the replacement after the paste keys (itself, a widget of this application,
    // or a process serving it); the user's clipboard is back.
    pasted,
    // The paste keys went out but nobody read the replacement afterwards (the keys mean something
    // else there): it stays on the clipboard.
    notFetched,
    // The paste keys went out, and only programs other than the target read the replacement
    // afterwards (a clipboard manager, a bridge): whether it was pasted is not known. It stays on
    // the clipboard.
    unconfirmed,
    // No paste keys are known for the target (a terminal or an editor with keys of its own):
    // nothing was sent.
    noPasteKeys,
    // Keys cannot be sent now (no XTest, another client holds the keyboard, the clipboard stayed
    // busy): nothing was sent, and the user's clipboard is back.
    unavailable,
    // The user clicked or made a new selection before the paste keys went out: nothing was sent,
    // and the user's clipboard is back.
    calledOff,
    // The focus went to another window before the paste keys went out: nothing was sent, and the
    // user's clipboard is back.
    focusMoved,
    // Another window held the keyboard (an open menu, a button held down) when the paste keys were
    // due, and did not let go within a short wait: nothing was sent, and the user's clipboard is as
    // it was.
    keyboardHeld,
    // Another program took the clipboard over while the replacement was offered, before or after
    // the keys (a clipboard manager keeping its own copy): it keeps what it put there, and whether
    // the target pasted (maybe from that program) is not known.
    takenOver,
    // The user's clipboard could not be read whole, so it could not have been put back: nothing was
    // sent, and it stays with its owner. The five say why: its owner stopped answering; it is larger
    // than one read may bring; its owner was still handing it over when the whole read's bound ran
    // out; it changed while it was read, each time it was read again; its owner offers it in no form
    // that can be read.
    clipboardUnreadable,
    clipboardTooLarge,
    clipboardTooSlow,
    clipboardChanging,
    clipboardInNoReadableForm,
    // Another replacement or a copy of a selection was still at work with the clipboard: nothing was
    // sent, and the clipboard was not touched.
    anotherUnderWay,
    // The replacement stopped on an error; the user's clipboard was left as it was or put back.
    failed,
    // Told later only: the target turned out to read every claim, and pasted the user's clipboard
    // put back after the wait rather than the replacement, which is on the clipboard now.
    oldClipboardPasted,
    // Told later only, where "pasted" was told from a read that proved nothing (the target reads
    // every claim on its own, or read the clipboard put back after a press of the user's) and its
    // paste was not seen by the end of the follow, or before other clipboard work began or the
    // application quit. Whether it pasted is not known; the user's clipboard is back unless another
    // program copied since.
    pasteNotSeen,
    // The paste keys went out to a target known to read every claim on its own, and by the end of the
    // wait only that read of the replacement (or none) came: its paste is awaited to the end of the
    // follow, the replacement offered to it meanwhile, and later words tell how it ended.
    targetReadOnlyAsItReadsEveryClaim,
    // The selection is no longer there, as far as X11 shows it (its program released PRIMARY or
    // hands out other text or none now, or another window claimed it: the caret moved, the text
    // changed): keys would paste at the caret. Nothing was sent, and the clipboard was not touched.
    selectionGone,
    // The user's clipboard could not be read whole, as clipboardUnreadable: its owner lists more
    // formats than can be read; or it gave no readable list of its formats, and no text when asked.
    clipboardListsTooManyFormats,
    clipboardFormatsUntold,
    // The application quit before the paste keys went out: nothing was pasted, and the user's
    // clipboard is as it was.
    calledOffByQuit,
    // The user pressed a key (not a modifier) after the selection was looked at and before the paste
    // keys: it may have moved the caret or the selection there, and keys would paste at the caret.
    // Nothing was sent; the user's clipboard is back.
    keyPressedBeforeThePaste,
    // The application quit after the paste keys, before the target's paste was seen (a busy program,
    // one that reads every claim, or one fetching from a program that held a copy of the replacement):
    // it may still paste, so the result was left on the clipboard for it (kept by a clipboard manager,
    // if one runs), not the user's clipboard. First words, or told later.
    quitBeforeThePaste,
};
