#include "gui/widgets/entry.h"

#include <stdexcept>

#include "gui/widgets/line_binding.h"
#include "gui/widgets/regex_list.h"
#include "gui/widgets/variables.h"

namespace quorrin {

namespace {

TextVariable* checked(TextVariable* variable) {
    if (variable == nullptr) {
        throw std::invalid_argument("Entry needs a text variable");
    }
    return variable;
}

}  // namespace

Entry::Entry(QWidget* master, TextVariable* variable, std::function<void()> command,
             const QString& entryType)
    : QuietLineEdit(master),
      variable(checked(variable)),
      command(std::move(command)),
      entryType(entryType) {
    pattern_for(entryType);  // refuses an unknown kind now rather than on the first edit
    bind_text_variable(this, this->variable);
    setValidator(
        new WouldBeValidator([this](const QString& text) { return is_valid_input(text); }, this));
    // textEdited comes only from the user's accepted edits, never from setText. The variable
    // takes the text on textChanged (connected above, so before the second connection here),
    // whichever of the two signals comes first.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!in_key_press_) {
            edited_otherwise();
        }
    });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (command_pending_) {
            edited_otherwise();
        }
    });
}

void Entry::edited_otherwise() {
    if (variable->get() != text()) {
        command_pending_ = true;
        return;
    }
    command_pending_ = false;
    if (command) {
        command();
    }
}

bool Entry::is_valid_input(const QString& would_be) const {
    return matches_whole(pattern_for(entryType), would_be);
}

QSize Entry::sizeHint() const {
    return QSize(natural_width, QLineEdit::sizeHint().height());
}

void Entry::keyPressEvent(QKeyEvent* event) {
    in_key_press_ = true;
    try {
        QuietLineEdit::keyPressEvent(event);
    } catch (...) {
        in_key_press_ = false;
        throw;
    }
    in_key_press_ = false;
}

void Entry::keyReleaseEvent(QKeyEvent* event) {
    if (command) {
        command();
    }
    QuietLineEdit::keyReleaseEvent(event);
}

}  // namespace quorrin
