#include "gui/quorrin_frames/frames.h"

#include <QLabel>
#include <QLineEdit>

#include "gui/widgets/fonts.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/pack_layout.h"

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
    spinBox->EntryField->setAccessibleName(QStringLiteral("Propeller Name"));
    spinBox->EntryField->setToolTip(
        QStringLiteral("The selected propeller, diameter X pitch: Down steps to the next one, "
                       "Up to the previous one; typing another name of the catalogue selects it"));
    title->setBuddy(spinBox->EntryField);
}

}  // namespace quorrin
