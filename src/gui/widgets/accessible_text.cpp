/*
 * Answers a screen reader's questions about a QLineEdit and about a QLabel that shows a value by
 * asking the live widget on each call, so there is no cached text to keep in step. The helpers at
 * the top turn an offset into a screen rectangle and a range into a substring for both classes.
 * Text changes to the line edit all end in edit_text(), which clamps the range, asks the validator
 * and then edits through the selection. The label's class offers reading and selecting only.
 */
#include "gui/widgets/accessible_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QValidator>
#include <algorithm>


namespace quorrin {

namespace {

// Where a text of width text_width starts inside rect under a horizontal alignment.
int text_left(const QRect& rect, int text_width, Qt::Alignment alignment) {
    if (alignment & Qt::AlignRight) {
        // QRect::right() is left + width - 1, so the + 1 gives the edge just past the rectangle:
        // with left 10 and width 100, right() is 109 and a text 30 wide starts at 80.
        return rect.right() + 1 - text_width;
    }
    if (alignment & Qt::AlignHCenter) {
        return rect.left() + (rect.width() - text_width) / 2;
    }
    return rect.left();
}

// An alignment with neither a top nor a bottom flag is centred. A text taller than rect then
// starts above it: height 10 and a text of 16 give a top 3 pixels higher.
int text_top(const QRect& rect, int text_height, Qt::Alignment alignment) {
    if (alignment & Qt::AlignTop) {
        return rect.top();
    }
    if (alignment & Qt::AlignBottom) {
        return rect.bottom() + 1 - text_height;
    }
    return rect.top() + (rect.height() - text_height) / 2;
}

// The screen rectangle of the character at offset of a one-line text laid out in rect;
// an empty rectangle for an offset outside the text.
QRect character_rect(const QWidget* widget, const QString& text, int offset, const QRect& rect,
                     Qt::Alignment alignment) {
    if (offset < 0 || offset >= text.size()) {
        return {};
    }
    const QFontMetrics metrics(widget->font());
    // Swaps left and right in a right-to-left layout, so text_left() only has to deal with the
    // sides as seen on the screen.
    const Qt::Alignment visual = QStyle::visualAlignment(widget->layoutDirection(), alignment);
    const int left = text_left(rect, metrics.horizontalAdvance(text), visual);
    const int top = text_top(rect, metrics.height(), visual);
    // The advance of all the text before offset is the distance from the text's left edge; offset
    // 0 adds nothing.
    const int x = left + metrics.horizontalAdvance(text.left(offset));
    const int width = metrics.horizontalAdvance(text.mid(offset, 1));
    return {widget->mapToGlobal(QPoint(x, top)), QSize(width, metrics.height())};
}

// The one attribute run of a text: all of it, with no attributes of its own.
QString whole_text_run(int length, int* startOffset, int* endOffset) {
    *startOffset = 0;
    *endOffset = length;
    // An empty string stands for no attributes; the offsets still cover the whole text.
    return QString();
}

// Cuts [startOffset, endOffset) out of text, where a negative end means the end of the text. The
// end is clamped no lower than the start, so a reversed range is empty. For "1.225", (1, 3) gives
// ".2", (2, -1) gives "225" and (3, 1) gives "".
QString clipped(const QString& text, int startOffset, int endOffset) {
    const int start = std::clamp(startOffset, 0, static_cast<int>(text.size()));
    const int end = endOffset < 0 ? static_cast<int>(text.size())
                                  : std::clamp(endOffset, start, static_cast<int>(text.size()));
    return text.mid(start, end - start);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

AccessibleLineEdit::AccessibleLineEdit(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::EditableText) {}

// The cast is unchecked, although the constructor takes any QWidget: this interface must be made
// for a QLineEdit only.
QLineEdit* AccessibleLineEdit::edit() const {
    return static_cast<QLineEdit*>(widget());
}

// The reading methods share this text, so their counts, ranges and rectangles agree with each
// other. In NoEcho mode it is empty; edit_text() works on the real text instead.
QString AccessibleLineEdit::shown_text() const {
    // A password or no-echo edit gives away no more than it shows.
    return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
}

QString AccessibleLineEdit::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return shown_text();
    }
    return QAccessibleWidget::text(t);
}

void AccessibleLineEdit::setText(QAccessible::Text t, const QString& text) {
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // The length is that of the real text, not the shown one, so a NoEcho field is replaced as a
    // whole too. Going through edit_text() keeps the read-only and validator checks.
    edit_text(0, static_cast<int>(edit()->text().size()), text);
}

QAccessible::State AccessibleLineEdit::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !edit()->isReadOnly();
    state.readOnly = edit()->isReadOnly();
    state.selectableText = true;
    // Set for every echo mode but Normal, the same test by which shown_text() withholds the real
    // text.
    state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
    return state;
}

QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> AccessibleLineEdit::relations(
    QAccessible::Relation match) const {
    auto all = QAccessibleWidget::relations(match);
    // Relations are bit flags, so this tests the Label bit and drops an entry that carries it,
    // even beside other bits.
    all.removeIf([](const auto& relation) { return relation.second & QAccessible::Label; });
    return all;
}

// Each cast must name the interface asked for: with several base classes their addresses within
// the object differ, and a plain this returned as void* would point at the wrong one.
void* AccessibleLineEdit::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (t == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
}

// A line edit has at most one selection, so any index but 0 reports the empty range 0 to 0.
void AccessibleLineEdit::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && edit()->hasSelectedText()) {
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
}

int AccessibleLineEdit::selectionCount() const {
    return edit()->hasSelectedText() ? 1 : 0;
}

// With room for one selection only, adding one replaces what was selected before.
void AccessibleLineEdit::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void AccessibleLineEdit::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        edit()->deselect();
    }
}

void AccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        // QLineEdit takes a start and a length, not an end: offsets 2 to 5 become start 2, length
        // 3.
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
}

int AccessibleLineEdit::cursorPosition() const {
    return edit()->cursorPosition();
}

void AccessibleLineEdit::setCursorPosition(int position) {
    edit()->setCursorPosition(position);
}

QString AccessibleLineEdit::text(int startOffset, int endOffset) const {
    return clipped(shown_text(), startOffset, endOffset);
}

int AccessibleLineEdit::characterCount() const {
    return static_cast<int>(shown_text().size());
}

QRect AccessibleLineEdit::characterRect(int offset) const {
    // The text's box as QLineEdit lays it out: inside its frame, its contents and text
    // margins, and two pixels of its own on either side.
    QRect contents = edit()->contentsRect();
    if (edit()->hasFrame()) {
        const int frame =
            edit()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit());
        contents.adjust(frame, frame, -frame, -frame);
    }
    // With contents 200 wide from x = 0, a frame of 2 and no text margins, the text's box starts
    // at x = 4 and is 192 wide.
    contents = contents.marginsRemoved(edit()->textMargins()).adjusted(2, 0, -2, 0);
    return character_rect(edit(), shown_text(), offset, contents, edit()->alignment());
}

// Takes a screen point. A point outside the widget gives -1; inside, the answer is a cursor
// position, which may be the text's length when the point lies past the last character.
int AccessibleLineEdit::offsetAtPoint(const QPoint& point) const {
    const QPoint local = edit()->mapFromGlobal(point);
    if (!edit()->rect().contains(local)) {
        return -1;
    }
    return edit()->cursorPositionAt(local);
}

void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex) {
    // Moving the cursor is what scrolls a QLineEdit. The end goes first so that the start wins
    // when the range is wider than the field; the cursor stays at startIndex.
    edit()->setCursorPosition(endIndex);
    edit()->setCursorPosition(startIndex);
}

QString AccessibleLineEdit::attributes(int /*offset*/, int* startOffset, int* endOffset) const {
    return whole_text_run(characterCount(), startOffset, endOffset);
}

void AccessibleLineEdit::deleteText(int startOffset, int endOffset) {
    edit_text(startOffset, endOffset, QString());
}

void AccessibleLineEdit::insertText(int offset, const QString& text) {
    // Equal ends make an empty range, so nothing is removed.
    edit_text(offset, offset, text);
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString& text) {
    edit_text(startOffset, endOffset, text);
}

// Replaces a range by building the whole resulting text first and editing only if it passes. For
// "1.225" with start 2, end 4 and text "3", the result to check is "1.35" with the cursor at 3.
void AccessibleLineEdit::edit_text(int start, int end, const QString& text) {
    QLineEdit* e = edit();
    if (e->isReadOnly()) {
        return;
    }
    const QString old = e->text();
    start = std::clamp(start, 0, static_cast<int>(old.size()));
    end = std::clamp(end, start, static_cast<int>(old.size()));
    QString would_be = old.left(start) + text + old.mid(end);
    int position = start + static_cast<int>(text.size());
    // Only Acceptable lets the edit through; an Intermediate result is refused as well, and the
    // field and its selection stay as they were.
    if (const QValidator* validator = e->validator();
        validator != nullptr && validator->validate(would_be, position) != QValidator::Acceptable) {
        return;
    }
    // Made as the user's own edit, so that bound variables and edit handlers follow it; an
    // Entry recomputes as after any edit not made by a key.
    e->setSelection(start, end - start);
    // insert() replaces the selection just made; an empty text deletes it, which is how
    // deleteText() works.
    e->insert(text);
}

// ---------------------------------------------------------------------------------------------

AccessibleResultValue::AccessibleResultValue(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::EditableText) {}

// Unchecked like the line edit's cast: the widget must be a QLabel.
QLabel* AccessibleResultValue::label() const {
    return static_cast<QLabel*>(widget());
}

QString AccessibleResultValue::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return label()->text();
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleResultValue::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = false;
    state.readOnly = true;
    state.selectableText = true;
    return state;
}

QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> AccessibleResultValue::relations(
    QAccessible::Relation match) const {
    auto all = QAccessibleWidget::relations(match);
    all.removeIf([](const auto& relation) { return relation.second & QAccessible::Label; });
    return all;
}

// Only the text interface is added, since this class does not implement the editable one.
void* AccessibleResultValue::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
}

// QLabel tells the start and the selected text but no end, so the end is start plus length: "225"
// selected from 2 ends at 5.
void AccessibleResultValue::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && label()->hasSelectedText()) {
        *startOffset = label()->selectionStart();
        *endOffset = *startOffset + static_cast<int>(label()->selectedText().size());
    }
}

int AccessibleResultValue::selectionCount() const {
    return label()->hasSelectedText() ? 1 : 0;
}

void AccessibleResultValue::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void AccessibleResultValue::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        // QLabel has no deselect(); a selection of length zero clears it.
        label()->setSelection(0, 0);
    }
}

void AccessibleResultValue::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        label()->setSelection(startOffset, endOffset - startOffset);
    }
}

int AccessibleResultValue::cursorPosition() const {
    // A label tells its selection but not its cursor; the cursor sits at the selection's end.
    return label()->hasSelectedText()
               ? label()->selectionStart() + static_cast<int>(label()->selectedText().size())
               : 0;
}

void AccessibleResultValue::setCursorPosition(int position) {
    label()->setSelection(position, 0);
}

QString AccessibleResultValue::text(int startOffset, int endOffset) const {
    return clipped(label()->text(), startOffset, endOffset);
}

int AccessibleResultValue::characterCount() const {
    return static_cast<int>(label()->text().size());
}

QRect AccessibleResultValue::characterRect(int offset) const {
    return character_rect(label(), label()->text(), offset, label()->contentsRect(),
                          label()->alignment());
}

// QLabel cannot map a point to a character, so each character's rectangle is tried in turn. Both
// the point and the rectangles are in screen coordinates, so nothing is mapped here. A point on no
// character gives -1.
int AccessibleResultValue::offsetAtPoint(const QPoint& point) const {
    for (int i = 0; i < characterCount(); ++i) {
        if (characterRect(i).contains(point)) {
            return i;
        }
    }
    return -1;
}

void AccessibleResultValue::scrollToSubstring(int /*startIndex*/, int /*endIndex*/) {
    // The value is always wholly shown.
}

QString AccessibleResultValue::attributes(int /*offset*/, int* startOffset, int* endOffset) const {
    return whole_text_run(characterCount(), startOffset, endOffset);
}

}  // namespace quorrin
