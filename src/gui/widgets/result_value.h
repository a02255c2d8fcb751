#pragma once

#include <QLabel>

namespace quorrin {

// A result's value in a label_table. It looks like any other label of its panel (no frame,
// the same text drawn the same way) until it gets the focus: Tab or a click reaches it, Tab
// selects the whole value, the mouse and the keyboard select in it while it has the focus,
// and Ctrl+C copies the selection. It is never edited.
class ResultValue : public QLabel {
    Q_OBJECT
  public:
    ResultValue(const QString& text, QWidget* parent);

    // Shows a new value. While the value has no focus it is laid out and drawn as a plain
    // label's text: QLabel puts the text of a label that can take the focus into a text
    // document, which costs every keystroke's new results several times a plain text's
    // layout, and draws the same.
    void show_value(const QString& value);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace quorrin
