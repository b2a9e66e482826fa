#include "QuorPlatform/KeySynth/QuorKeyDelivery.h"

#include "QuorPlatform/KeySynth/QuorKeySynthesizer.h"

namespace quor::platform::KeyDelivery {

Result post(const KeyChord& chord, const KeyTarget::Windows& chosenFor, const QuorCancellationToken& token,
            const std::function<bool()>& userKeyPressed)
{
    if (token.isCancelled()) {
        return Result::cancelled;
    }
    if (KeySynthesizer::isKeyboardGrabbedElsewhere()) {
        return Result::keyboardGrabbed;
    }
    if (!KeyTarget::currentWindows().sameTargetAs(chosenFor)) {
        return Result::targetChanged;
    }
    // Asked again after the round trips above, during which a click may have called the work off.
    if (token.isCancelled()) {
        return Result::cancelled;
    }
    if (userKeyPressed && userKeyPressed()) {
        return Result::userKeyPressed;
    }
    return KeySynthesizer::post(chord) ? Result::posted : Result::unavailable;
}

QString reason(Result result)
{
    switch (result) {
    case Result::posted: return {};
    case Result::cancelled: return QStringLiteral("a click or a new selection called it off");
    case Result::keyboardGrabbed: return QStringLiteral("another client holds the keyboard");
    case Result::targetChanged: return QStringLiteral("the focus moved to another window");
    case Result::unavailable: return QStringLiteral("keys cannot be synthesized here");
    case Result::userKeyPressed: return QStringLiteral("the user pressed a key there first");
    }
    return {};
}

} // namespace quor::platform::KeyDelivery
