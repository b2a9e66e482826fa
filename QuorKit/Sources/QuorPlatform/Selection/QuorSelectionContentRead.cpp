/*
 * Gives each shortfall of a selection read, from a whole read to an owner that listed no formats,
 * a short phrase for the log.
 */
#include "QuorPlatform/Selection/QuorSelectionTransfer.h"

namespace quor::platform {

// What a read's shortfall is, in words for the log.
QString SelectionContentRead::describe(Shortfall shortfall)
{
    // Every enumerator has its own case and there is no default, so compilers that warn on
    // unhandled enum values flag a new Shortfall left out here.
    switch (shortfall) {
    case Shortfall::none: return QStringLiteral("read whole");
    case Shortfall::ownerSilent: return QStringLiteral("its owner stopped answering");
    case Shortfall::tooLong: return QStringLiteral("reading it took longer than the bound of the whole read");
    case Shortfall::tooLarge: return QStringLiteral("it is larger than the bound of the whole read");
    case Shortfall::ownerChanged: return QStringLiteral("it changed while it was read");
    case Shortfall::calledOff: return QStringLiteral("the read was called off");
    case Shortfall::noDisplay: return QStringLiteral("the display could not be reached");
    case Shortfall::noReadableFormat: return QStringLiteral("its owner offered it in no format that could be read");
    case Shortfall::tooManyFormats: return QStringLiteral("its owner lists more formats than can be read");
    case Shortfall::formatsUntold:
        return QStringLiteral("its owner gave no readable list of its formats, and no text when asked");
    }
    // Reached only for a value that matches no enumerator, such as one cast from an integer; the
    // log then gets an empty phrase.
    return {};
}

} // namespace quor::platform
