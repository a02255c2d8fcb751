#include "gui/widgets/result_value.h"

#include <QFocusEvent>

#include "gui/widgets/accessible_events.h"

namespace quorrin {

namespace {

constexpr Qt::TextInteractionFlags selectable =
    Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;

}  // namespace

ResultValue::ResultValue(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);  // a value is shown as it stands, never as markup
    // Tab and clicks give it the focus. Its text becomes selectable only while it has the
    // focus: a selectable label lays out and paints its text through a text document,
    // which would cost every keystroke's new value more than a plain label's text does.
    setFocusPolicy(Qt::StrongFocus);
}

void ResultValue::show_value(const QString& value) {
    // With assistive technology listening the label is left exactly as it was: screen
    // readers read it through its text; so is one that is selectable, whose text document
    // keeps the selection in step.
    if (assistive_technology_listens() || hasFocus() || (textInteractionFlags() & selectable)) {
        setText(value);
        return;
    }
    // QLabel decides on a text document as the text is set, by the focus policy among other
    // things; the policy is lent back at once, so Tab and clicks reach the value as before.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::NoFocus);
    setText(value);
    setFocusPolicy(policy);
}

void ResultValue::focusInEvent(QFocusEvent* event) {
    // The selection made here is the window's own: a screen reader reads it with the focus,
    // and is not told of it as of a selection the user made.
    const TextEventGate quiet(this, TextEventGate::Events::Selection, TextEventGate::Mode::Drop);
    // A click's focus comes before its press, so the press already selects.
    setTextInteractionFlags(selectable);
    setFocusPolicy(Qt::StrongFocus);  // which the flags' own choice, ClickFocus, would lose
    QLabel::focusInEvent(event);
    // Reached from the keyboard, the whole value is selected, ready for Ctrl+C, as in a
    // line edit.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason) {
        setSelection(0, static_cast<int>(text().size()));
    }
}

void ResultValue::focusOutEvent(QFocusEvent* event) {
    const TextEventGate quiet(this, TextEventGate::Events::Selection, TextEventGate::Mode::Drop);
    QLabel::focusOutEvent(event);
    // A context menu's popup keeps the selection for its Copy entry; otherwise the value is
    // a plain label again, drawn exactly as the others.
    if (event->reason() != Qt::PopupFocusReason) {
        setTextInteractionFlags(Qt::NoTextInteraction);
        setFocusPolicy(Qt::StrongFocus);
    }
}

}  // namespace quorrin
