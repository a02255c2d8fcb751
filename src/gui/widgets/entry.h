#pragma once

#include <QString>
#include <functional>

#include "gui/widgets/quiet_line_edit.h"

namespace quorrin {

class TextVariable;

// A single-line entry bound to a text variable that refuses every edit whose would-be text
// does not match the pattern of its entry kind (see regex_list.h), and runs its command on
// every key release, so that the program recomputes while the user types. An accepted edit
// made otherwise (paste or undo from the context menu, a drop, a middle-click paste) runs
// the command once as well, after the variable holds the new text; an edit made by a key
// press is left to that key's release, so a keystroke still runs the command once.
//
// The entry sets none of its own look; the creator hands on fonts and the like as usual. It is
// a QuietLineEdit: a refused keystroke is reported to assistive technology with what the
// entry kind takes (entry_kind_takes(), regex_list.h).
class Entry : public QuietLineEdit {
    Q_OBJECT
  public:
    // Throws std::invalid_argument for a null variable or an unknown entry kind.
    Entry(QWidget* master, TextVariable* variable, std::function<void()> command,
          const QString& entryType = QStringLiteral("decimal"));

    // Whether the whole would-be text of an edit matches this entry's pattern. Installed as
    // the entry's validator; the text shown at creation is not checked.
    bool is_valid_input(const QString& would_be) const;

    // The natural size: the toolkit's height, a fixed width of natural_width layout units
    // (the toolkit's own hint, 17 characters wide, would let three entries in a row demand
    // more than a window's width).
    static constexpr int natural_width = 140;
    QSize sizeHint() const override;

    TextVariable* const variable;
    const std::function<void()> command;
    const QString entryType;

  protected:
    // Runs the command after every key release, whatever the key and whether or not it
    // changed the text; a keystroke's edit is made or refused on its press, so the command
    // sees the variable's new text.
    void keyReleaseEvent(QKeyEvent* event) override;
    // Marks the edits made while a key is pressed as the key release's to follow.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // An edit not made by a key press: the command, once the variable has the new text.
    void edited_otherwise();

    bool in_key_press_ = false;
    bool command_pending_ = false;  // an edit waits for the variable to take its text
};

}  // namespace quorrin
