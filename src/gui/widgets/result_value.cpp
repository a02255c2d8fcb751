#include "gui/widgets/result_value.h"

#include <QFocusEvent>

namespace quorrin {

ResultValue::ResultValue(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);  // a value is shown as it stands, never as markup
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A selectable label takes the focus only by click; Tab must reach it too.
    setFocusPolicy(Qt::StrongFocus);
}

void ResultValue::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // Reached from the keyboard, the whole value is selected, ready for Ctrl+C, as in a
    // line edit.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason) {
        setSelection(0, static_cast<int>(text().size()));
    }
}

void ResultValue::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    // A selection left behind would stay painted in a panel that no longer has the focus;
    // a context menu's popup keeps it for its Copy entry.
    if (event->reason() != Qt::PopupFocusReason) {
        setSelection(0, 0);
    }
}

}  // namespace quorrin
