#pragma once

#include <QAccessibleWidget>

class QLabel;
class QLineEdit;

namespace quorrin {

// Accessible interfaces of our own for the window's text widgets, as screen readers read
// them (Orca over AT-SPI):
// - Text attributes come as one run over the whole text. Qt's own interfaces report a run
//   of no characters at every offset, which Orca takes for the end of the line: it then
//   speaks every value one character short ("1.22" for "1.225").
// - A field is announced by its accessible name, which carries its unit. The visible label
//   beside it is its buddy and names only the quantity; Orca would prefer that label over
//   the name, so the field reports no labelled-by relation.

// A line edit: editable text (read-only when the edit is), its selection and cursor. Edits
// made through the interface go through the edit's validator like typed ones.
class AccessibleLineEdit : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
  public:
    explicit AccessibleLineEdit(QWidget* widget);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

  private:
    QLineEdit* edit() const;
    QString shown_text() const;
    // Replaces [start, end) by text when the edit's validator accepts the result.
    void edit_text(int start, int end, const QString& text);
};

// A result shown by a label: read-only text that can be selected and copied, named by its
// quantity and unit, its text the value alone (so that a flat review of the window reads
// "Efficiency 72.542 %" once, from the row's label, value and unit).
class AccessibleResultValue : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit AccessibleResultValue(QWidget* widget);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    // No labelled-by relation, as for a field: the unit label beside it names it too.
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

  private:
    QLabel* label() const;
};

}  // namespace quorrin
