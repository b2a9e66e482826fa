/*
 * Gives plain QAbstractButton subclasses an accessible interface; factory() turns away push
 * buttons, check boxes, radio buttons and tool buttons. The role comes first from two dynamic
 * properties that setChoice() writes, so a button can read as a radio button, check box, tab or
 * list item with a chosen flag. Without them, a menu picker reads as a combo box and a checkable
 * button as a check box. The name is the first non-empty one of the accessible name, the text
 * without its mnemonic, the visible child labels, the tooltip and the picker's label. Both the
 * press and the toggle action go through click().
 */
#include "QuorKit/Design/QuorAccessibleButton.h"

#include "QuorKit/Design/QuorMenuPicker.h"
#include "QuorKit/Design/QuorStyledButton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <optional>

namespace {
// Holds the role as an int. Without it the button has no choice role, and its own checkable state
// decides.
const char* const choiceRoleProperty = "quorChoiceRole";
const char* const chosenProperty = "quorChosen";

std::optional<QAccessible::Role> choiceRole(const QAbstractButton& button)
{
    const QVariant role = button.property(choiceRoleProperty);
    // The stored int is cast back to the enum that setChoice() wrote it from.
    return role.isValid() ? std::optional(static_cast<QAccessible::Role>(role.toInt())) : std::nullopt;
}

// Radio buttons and check boxes are checked; tabs and list items are selected.
bool isChecking(QAccessible::Role role)
{
    return role == QAccessible::RadioButton || role == QAccessible::CheckBox;
}
} // namespace

QuorAccessibleButton::QuorAccessibleButton(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

QAbstractButton* QuorAccessibleButton::button() const
{
    return static_cast<QAbstractButton*>(object());
}

QAccessible::Role QuorAccessibleButton::role() const
{
    if (const std::optional<QAccessible::Role> choice = choiceRole(*button())) {
        return *choice;
    }
    // A picker opens a menu of choices and shows the current one: a combo box to a screen reader.
    if (qobject_cast<const QuorMenuPicker*>(button()) != nullptr) {
        return QAccessible::ComboBox;
    }
    // With no choice role, a checkable button is offered as a check box, so that state() can
    // report its checked flag.
    return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
}

QAccessible::State QuorAccessibleButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const QAbstractButton* b = button();
    state.pressed = b->isDown();
    // Its spinner says it is at work.
    if (const auto* styled = qobject_cast<const QuorStyledButton*>(b)) {
        state.busy = styled->isBusy();
    }
    if (const std::optional<QAccessible::Role> choice = choiceRole(*b)) {
        const bool chosen = b->property(chosenProperty).toBool();
        if (isChecking(*choice)) {
            state.checkable = true;
            state.checked = chosen;
        } else {
            state.selectable = true;
            state.selected = chosen;
        }
    } else if (b->isCheckable()) {
        state.checkable = true;
        state.checked = b->isChecked();
    }
    return state;
}

// Drops each lone '&' and turns "&&" into one '&'. For example, "&Save" reads "Save" and "A && B"
// reads "A & B". An '&' that is last, or followed by a space, is kept.
QString QuorAccessibleButton::withoutMnemonic(const QString& title)
{
    QString read;
    read.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        // A lone '&' appends nothing here. The character after it is appended on the next turn of
        // the loop.
        if (title[i] != QLatin1Char('&') || i + 1 == title.size()) {
            read += title[i];
            continue;
        }
        const QChar next = title[i + 1];
        if (next == QLatin1Char('&')) {
            read += next;
            ++i;
        } else if (next.isSpace()) {
            read += title[i];
        }
    }
    return read;
}

QString QuorAccessibleButton::nameOf(const QAbstractButton& button)
{
    if (!button.accessibleName().isEmpty()) {
        return button.accessibleName();
    }
    const QString title = withoutMnemonic(button.text());
    if (!title.trimmed().isEmpty()) {
        return title;
    }
    // Labels are searched among all descendants, not just direct children. Hidden or blank ones
    // are skipped, and the trimmed texts are joined by spaces.
    QStringList labels;
    for (const QLabel* label : button.findChildren<QLabel*>()) {
        if (!label->isHidden() && !label->text().trimmed().isEmpty()) {
            labels << label->text().trimmed();
        }
    }
    if (!labels.isEmpty()) {
        return labels.join(QLatin1Char(' '));
    }
    if (!button.toolTip().isEmpty()) {
        return button.toolTip();
    }
    // The picker's label is taken only when there is no tooltip either.
    if (const auto* picker = qobject_cast<const QuorMenuPicker*>(&button)) {
        return picker->labelText();
    }
    return {};
}

void QuorAccessibleButton::setChoice(QAbstractButton* button, QAccessible::Role role, bool chosen)
{
    // Read before the properties are overwritten, so the notification below fires only on a real
    // change.
    const std::optional<QAccessible::Role> before = choiceRole(*button);
    const bool wasChosen = button->property(chosenProperty).toBool();
    // Both properties are written even when nothing changed. Comparing the optional with `role` is
    // false when no role was set before.
    button->setProperty(choiceRoleProperty, static_cast<int>(role));
    button->setProperty(chosenProperty, chosen);
    if (before == role && wasChosen == chosen) {
        return;
    }
    if (QAccessible::isActive()) {
        // The event's state marks which flag changed, not its new value; checking roles report
        // checked, others selected.
        QAccessible::State changed;
        if (isChecking(role)) {
            changed.checked = true;
        } else {
            changed.selected = true;
        }
        QAccessibleStateChangeEvent event(button, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QString QuorAccessibleButton::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString name = nameOf(*button());
        // Else a label that names it as its buddy.
        return name.isEmpty() ? QAccessibleWidget::text(t) : name;
    }
    if (const auto* picker = qobject_cast<const QuorMenuPicker*>(button()); picker != nullptr && t == QAccessible::Value) {
        return picker->labelText();
    }
    if (t == QAccessible::Description && button()->toolTip() == nameOf(*button())) {
        // Said once is enough.
        return button()->accessibleDescription();
    }
    return QAccessibleWidget::text(t);
}

QStringList QuorAccessibleButton::actionNames() const
{
    QStringList names;
    if (button()->isEnabled()) {
        // One action for an enabled button: toggle when checkable, press otherwise. It is listed
        // ahead of the widget's own actions, and a disabled button offers neither.
        names << (button()->isCheckable() ? toggleAction() : pressAction());
    }
    return names + QAccessibleWidget::actionNames();
}

void QuorAccessibleButton::doAction(const QString& actionName)
{
    if (!button()->isEnabled()) {
        return;
    }
    if (actionName == pressAction() || actionName == toggleAction()) {
        // Both names click, which also flips a checkable button, so toggle needs no path of its
        // own.
        button()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList QuorAccessibleButton::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction() || actionName == toggleAction()) {
        return {QStringLiteral("Space")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

QAccessibleInterface* QuorAccessibleButton::factory(const QString& /*className*/, QObject* object)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
    // Returning null for these leaves them to the interfaces Qt gives them, and the same for any
    // object that is not a button.
    if (button == nullptr || qobject_cast<QPushButton*>(object) != nullptr || qobject_cast<QCheckBox*>(object) != nullptr
        || qobject_cast<QRadioButton*>(object) != nullptr || qobject_cast<QToolButton*>(object) != nullptr) {
        return nullptr;
    }
    return new QuorAccessibleButton(button);
}
