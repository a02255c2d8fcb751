#include "gui/widgets/line_binding.h"

#include <QLineEdit>
#include <QPointer>

#include "gui/widgets/variables.h"

namespace quorrin {

WouldBeValidator::WouldBeValidator(std::function<bool(const QString&)> accepts, QObject* parent)
    : QValidator(parent), accepts_(std::move(accepts)) {}

QValidator::State WouldBeValidator::validate(QString& input, int& /*pos*/) const {
    if (accepts_(input)) {
        return Acceptable;
    }
    ++refusals_;
    return Invalid;
}

namespace {

// QLineEdit reverts a refused edit only when the text before it was valid; text from the
// variable that the validator would refuse would otherwise switch validation off for the
// next edit. So the variable's text is set with the validator detached.
void show_variable_text(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) {
        return;
    }
    QPointer<const QValidator> validator = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(validator.data());
}

}  // namespace

void bind_text_variable(QLineEdit* edit, TextVariable* variable) {
    show_variable_text(edit, variable->get());
    QObject::connect(variable, &TextVariable::changed, edit,
                     [edit](const QString& text) { show_variable_text(edit, text); });
    QObject::connect(edit, &QLineEdit::textChanged, variable,
                     [variable](const QString& text) { variable->set(text); });
}

}  // namespace quorrin
