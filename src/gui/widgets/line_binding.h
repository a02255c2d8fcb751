#pragma once

#include <QValidator>
#include <functional>

class QLineEdit;

namespace quorrin {

class TextVariable;

// A validator that asks a predicate about the would-be text of every edit made in a line
// edit (a typed character, a deletion, a cut, a paste) and answers Acceptable or Invalid,
// never Intermediate: an edit is either made as it stands or refused with no change.
class WouldBeValidator : public QValidator {
    Q_OBJECT
  public:
    WouldBeValidator(std::function<bool(const QString&)> accepts, QObject* parent);

    State validate(QString& input, int& pos) const override;

    // How many would-be texts it has refused so far: a caller compares the counts before and
    // after an edit to learn whether the edit was refused.
    int refusals() const { return refusals_; }

  private:
    std::function<bool(const QString&)> accepts_;
    mutable int refusals_ = 0;
};

// Binds a line edit to a text variable both ways: the edit shows the variable's text now and
// after every change made elsewhere, and every change of the edit's text is written into the
// variable at once. Text that comes from the variable is shown as it is, without validation,
// and does not disturb the validation of the user's next edit.
void bind_text_variable(QLineEdit* edit, TextVariable* variable);

}  // namespace quorrin
