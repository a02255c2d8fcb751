#pragma once

#include <QLineEdit>
#include <QString>

namespace quorrin {

// A line edit that tells assistive technology what the user should hear and no more:
// - Reached or left by Tab or a click, it selects or deselects its text as any line edit
//   does, but sends no selection events for it: a screen reader reads the field with its
//   selection from the focus event, and would otherwise say "selected" before the field and
//   "Text unselected." after it.
// - A keystroke whose edit its WouldBeValidator refuses sends no text events (Qt removes
//   the text and puts it back, which Orca reads as "Selection deleted.") and emits
//   keystrokeRefused with refusal_message, which says what the field takes. This happens only
//   while assistive technology listens; otherwise a keystroke costs nothing more than in a
//   plain line edit.
class QuietLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit QuietLineEdit(QWidget* parent);

    // What the field takes, in words for speech: "Density takes digits and one decimal
    // point". Empty by default: a refusal is then reported with an empty message.
    QString refusal_message;

  signals:
    void keystrokeRefused(const QString& message);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace quorrin
