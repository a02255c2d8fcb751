#include "gui/quorrin_frames/frames.h"

#include <QLabel>
#include <QLineEdit>

#include "gui/widgets/fonts.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/pack_layout.h"
#include "gui/widgets/quiet_line_edit.h"

namespace quorrin {

namespace {

constexpr PackItem selector_packing{
    .padx = 15, .pady = 15, .expand = true, .fill_x = true, .fill_y = true};

}  // namespace

propFrame::propFrame(QWidget* master, QStringList proplist, IntVariable* prop_index_variable,
                     std::function<void()> command)
    : RoundedFrame(master, 20),
      command(std::move(command)),
      prop_list(std::move(proplist)),
      prop_index(prop_index_variable),
      spinBox(nullptr) {
    auto* pack = new PackLayout(this);
    auto* title = new QLabel(QStringLiteral("Propeller Name"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(ui_font(QStringLiteral("Arial Black"), 20));
    title->setAlignment(Qt::AlignCenter);
    pack->addWidget(title, selector_packing);
    spinBox = new quorrin::spinBox(this, prop_list, prop_index, this->command);
    pack->addWidget(spinBox, selector_packing);
    // Only a whole name of the list is ever accepted in the field (typed names are looked
    // up elsewhere): the field says so, and a refused keystroke is told the same.
    QLineEdit* field = spinBox->EntryField;
    field->setAccessibleName(QStringLiteral("Propeller Name"));
    field->setAccessibleDescription(QStringLiteral("Up and Down step, or paste a whole name"));
    field->setToolTip(QStringLiteral(
        "The selected propeller, diameter X pitch. Up and Down step through the propellers, "
        "paste a whole name to select it. Control F opens the Finder, which ranks the whole "
        "catalogue."));
    if (auto* quiet = qobject_cast<QuietLineEdit*>(field)) {
        quiet->refusal_message =
            QStringLiteral("The propeller field takes whole names only. Up and Down step.");
    }
    title->setBuddy(field);
    // A group that a screen reader names when the focus comes in; not by its caption, which
    // already names the field inside it.
    setAccessibleName(QStringLiteral("Propeller selector"));
}

}  // namespace quorrin
