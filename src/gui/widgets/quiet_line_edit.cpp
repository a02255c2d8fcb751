/*
 * Runs QLineEdit's own key and focus handlers inside a TextEventGate that lives until the handler
 * returns, so that the events to be kept quiet are caught while the base class works.
 */
#include "gui/widgets/quiet_line_edit.h"

#include "gui/widgets/accessible_events.h"
#include "gui/widgets/line_binding.h"

namespace quorrin {

QuietLineEdit::QuietLineEdit(QWidget* parent) : QLineEdit(parent) {}

void QuietLineEdit::keyPressEvent(QKeyEvent* event) {
    const auto* checker = qobject_cast<const WouldBeValidator*>(validator());
    if (checker == nullptr || !assistive_technology_listens()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Count and text are taken before the base call, as the refusal shows only by comparison
    // afterwards.
    const int refusals = checker->refusals();
    const QString before = text();
    TextEventGate gate(this, TextEventGate::Events::Text, TextEventGate::Mode::Hold);
    QLineEdit::keyPressEvent(event);
    // Unchanged text alone is no refusal, since an arrow key leaves it unchanged too; the count
    // must have moved as well.
    if (checker->refusals() != refusals && text() == before) {
        gate.drop_held();
        emit keystrokeRefused(refusal_message);
    }
}

void QuietLineEdit::focusInEvent(QFocusEvent* event) {
    const TextEventGate quiet(this, TextEventGate::Events::Selection, TextEventGate::Mode::Drop);
    QLineEdit::focusInEvent(event);
}

void QuietLineEdit::focusOutEvent(QFocusEvent* event) {
    const TextEventGate quiet(this, TextEventGate::Events::Selection, TextEventGate::Mode::Drop);
    QLineEdit::focusOutEvent(event);
}

}  // namespace quorrin
