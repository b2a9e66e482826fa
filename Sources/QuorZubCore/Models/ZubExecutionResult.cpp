/*
 * Derives texts from one run's result: its title in a chosen interface language, and what Replace
 * may put over the selection.
 */
#include "QuorZubCore/Models/ZubExecutionResult.h"

#include "QuorKit/Localization/QuorLocalization.h"

QString ZubExecutionResult::localizedActionTitle(QuorLanguage language) const
{
    if (actionTitleEN.isEmpty() && actionTitleTR.isEmpty()) {
        return actionTitle;
    }
    QString title = quorText(actionTitleEN, actionTitleTR, {}, language);
    if (titleCaseStyle) {
        title += QStringLiteral(" · ") + ZubCaseTransformStyles::displayName(*titleCaseStyle, language);
    }
    return title;
}

std::optional<QString> ZubExecutionResult::replacementText() const
{
    if (!standsInForInput) {
        return std::nullopt;
    }
    // A stored start wins over the whole output, so a translation followed by an offline notice
    // pastes only that start.
    return standInPart.value_or(outputText);
}
