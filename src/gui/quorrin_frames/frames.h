#pragma once

#include <QStringList>
#include <functional>

#include "gui/widgets/rounded_frame.h"

namespace quorrin {

class IntVariable;
class spinBox;

// The propeller selector: the caption "Propeller Name" above a spin box over the propeller
// names. A step or an accepted edit writes the new position into prop_index, shows the name
// and calls the command. The caption names the spin box's field for assistive technology.
class propFrame : public RoundedFrame {
    Q_OBJECT
  public:
    propFrame(QWidget* master, QStringList proplist, IntVariable* prop_index_variable,
              std::function<void()> command);

    const std::function<void()> command;
    const QStringList prop_list;
    IntVariable* const prop_index;
    quorrin::spinBox* spinBox;  // set once, by the constructor
};

}  // namespace quorrin
