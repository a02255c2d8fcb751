/*
 * Builds the table panels and the name steppers from lists of texts, variables and commands. A
 * table panel checks its lists, then makes one grid row per label: input_list puts an Entry in it,
 * label_table a ResultValue that follows its variable. The titled panels wrap one of these under
 * an optional title. upDown moves an index variable between two bounds and copies the matching
 * name into a text variable; spinBox joins such a stepper to a name field, where an accepted edit
 * also moves the index. The panels hold plain pointers to the caller's variables, which must
 * outlive their use here.
 */
#include "gui/widgets/formkit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>
#include <string>

#include "gui/widgets/accessible_events.h"
#include "gui/widgets/entry.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/grid_layout.h"
#include "gui/widgets/line_binding.h"
#include "gui/widgets/pack_layout.h"
#include "gui/widgets/placement.h"
#include "gui/widgets/quiet_line_edit.h"
#include "gui/widgets/regex_list.h"
#include "gui/widgets/result_value.h"
#include "gui/widgets/spoken_units.h"
#include "gui/widgets/variables.h"

namespace quorrin {

namespace {

constexpr double panel_corner_radius = 15;
constexpr int cell_pad = 15;

// Throws unless list has an entry for every label; surplus entries are ignored. The rows are later
// indexed without a check, so this must run before build_table(). Two units for three labels throw
// "unit_list has 2 entries for 3 labels".
template <typename List>
void require_rows(const List& list, qsizetype rows, const char* what) {
    if (list.size() < rows) {
        throw std::invalid_argument(std::string(what) + " has " + std::to_string(list.size()) +
                                    " entries for " + std::to_string(rows) + " labels");
    }
}

// The size is checked first, so the loop stays within the list. Only the entries that belong to a
// label are tested for null.
void require_variables(const QList<TextVariable*>& variables, qsizetype rows) {
    require_rows(variables, rows, "variable_list");
    for (qsizetype i = 0; i < rows; ++i) {
        if (variables[i] == nullptr) {
            throw std::invalid_argument("variable_list entry " + std::to_string(i) + " is null");
        }
    }
}

QLabel* text_label(QWidget* parent, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // a value is shown as it stands, never as markup
    label->setFont(font);
    return label;
}

// "takes digits" as a sentence of its own: "Takes digits".
QString sentence(const QString& words) {
    // The test for an empty text comes first because front() must not be called on one.
    return words.isEmpty() ? words : words.front().toUpper() + words.mid(1);
}

// An empty string means no unit, which quantity() shows by leaving out " in ". Where there is a
// list, i must lie within it; require_rows() has seen to that.
QString unit_of(const std::optional<QStringList>& unit_list, int i) {
    return unit_list ? (*unit_list)[i] : QString();
}

// What a quantity is in, for its tooltip, in words that speech reads as they stand: "Thrust in
// newtons"; the label alone without a unit.
QString quantity(const QString& label, const QString& unit) {
    return unit.isEmpty() ? label : label + " in " + spoken_unit(unit);
}

// The frame shared by both table panels: the grid, the label and unit cells of every row.
// field(i, label) makes row i's field; label is the row's label widget.
template <typename MakeField>
void build_table(QWidget* panel, const QStringList& label_list,
                 const std::optional<QStringList>& unit_list, const QFont& font, MakeField field) {
    const int rows = static_cast<int>(label_list.size());
    auto* grid = new GridLayout(panel, rows, unit_list ? 3 : 2);
    // Widgets are created row by row, and Qt's default tab order follows creation, so Tab moves
    // through the fields from top to bottom.
    for (int i = 0; i < rows; ++i) {
        QLabel* label = text_label(panel, label_list[i], font);
        grid->addWidget(
            label,
            GridCell{
                .row = i, .column = 0, .sticky = sticky::e, .padx = cell_pad, .pady = cell_pad});
        // Called once the row's label exists, so that field() can make its widget the label's
        // buddy.
        QWidget* value = field(i, label);
        // Set here rather than in field(), so that labels, fields and units share one font in both
        // kinds of table.
        value->setFont(font);
        grid->addWidget(
            value,
            GridCell{
                .row = i, .column = 1, .sticky = sticky::none, .padx = cell_pad, .pady = cell_pad});
        if (unit_list) {
            QLabel* unit = text_label(panel, (*unit_list)[i], font);
            unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // Shown as a symbol, named in words: "kg/m^3" would be read letter by letter. It
            // labels the row's field too, so that a screen reader entering the panel does not
            // read it out as a label of nothing.
            unit->setAccessibleName(spoken_unit((*unit_list)[i]));
            unit->setBuddy(value);
            grid->addWidget(unit, GridCell{.row = i,
                                           .column = 2,
                                           .sticky = sticky::w,
                                           .padx = cell_pad,
                                           .pady = cell_pad});
        }
    }
}

// Title and inner panel of a titled panel both expand, sharing the spare height.
constexpr PackItem title_packing{
    .padx = 5, .pady = 15, .expand = true, .fill_x = true, .fill_y = true};
constexpr PackItem inner_packing{
    .padx = 15, .pady = 15, .expand = true, .fill_x = true, .fill_y = true};

void add_title(QWidget* panel, const QString& title, const QString& family, int size) {
    // The panel must already have a PackLayout: for any other layout, or none, the cast gives null
    // and the call below would use it. The titled constructors therefore create the layout before
    // the title.
    auto* pack = qobject_cast<PackLayout*>(panel->layout());
    QLabel* label = text_label(panel, title, ui_font(family, size));
    label->setAlignment(Qt::AlignCenter);
    pack->addWidget(label, title_packing);
}

// A titled panel is a group named by its title for assistive technology, which says the
// name when the focus enters the panel.
void name_by_title(QWidget* panel, const std::optional<QString>& title) {
    // A missing or empty title sets no name. An empty title that is present still gets its label,
    // as the constructors test only for presence.
    if (title && !title->isEmpty()) {
        panel->setAccessibleName(*title);
    }
}

}  // namespace

input_list::input_list(QWidget* parent, QStringList label_list, QList<TextVariable*> variable_list,
                       QList<std::function<void()>> command_list, QStringList entryType_list,
                       std::optional<QStringList> unit_list, QString font, int font_size)
    : RoundedFrame(parent, panel_corner_radius),
      label_list(std::move(label_list)),
      variable_list(std::move(variable_list)),
      command_list(std::move(command_list)),
      entryType_list(std::move(entryType_list)),
      unit_list(std::move(unit_list)),
      font(std::move(font)),
      font_size(font_size) {
    // The parameters have the members' names and were moved from above, so the members must be
    // read through this->; the bare name would mean the emptied parameter. The other constructors
    // here do the same.
    const qsizetype rows = this->label_list.size();
    // Every list is checked before the first widget is made, as the function below indexes each of
    // them by row.
    require_variables(this->variable_list, rows);
    require_rows(this->command_list, rows, "command_list");
    require_rows(this->entryType_list, rows, "entryType_list");
    if (this->unit_list) {
        require_rows(*this->unit_list, rows, "unit_list");
    }
    build_table(this, this->label_list, this->unit_list, ui_font(this->font, font_size),
                [this](int i, QLabel* label) -> QWidget* {
                    // Entry throws for an unknown entry kind, so a bad entryType_list ends the
                    // construction here. Null variables were already refused above.
                    auto* entry = new Entry(this, this->variable_list[i], this->command_list[i],
                                            this->entryType_list[i]);
                    // Screen readers announce the field by its label and unit, then say
                    // briefly what it takes; a refused keystroke is reported with the same.
                    const QString unit = unit_of(this->unit_list, i);
                    const QString takes = entry_kind_takes(this->entryType_list[i]);
                    entry->setAccessibleName(spoken_name(this->label_list[i], unit));
                    entry->setAccessibleDescription(sentence(takes));
                    // For "Thrust" in newtons and a kind that "takes digits" this reads "Thrust in
                    // newtons. It takes digits, and the results follow as you type."
                    entry->setToolTip(quantity(this->label_list[i], unit) + ". It " + takes +
                                      ", and the results follow as you type.");
                    // Starts with the label but leaves out the unit: "Thrust takes digits".
                    entry->refusal_message = this->label_list[i] + " " + takes;
                    label->setBuddy(entry);
                    return entry;
                });
}

label_table::label_table(QWidget* parent, QStringList label_list,
                         QList<TextVariable*> variable_list, std::optional<QStringList> unit_list,
                         QString font, int font_size)
    : RoundedFrame(parent, panel_corner_radius),
      label_list(std::move(label_list)),
      variable_list(std::move(variable_list)),
      unit_list(std::move(unit_list)),
      font(std::move(font)),
      font_size(font_size) {
    const qsizetype rows = this->label_list.size();
    // There are no commands or entry kinds to check, as this table only shows values.
    require_variables(this->variable_list, rows);
    if (this->unit_list) {
        require_rows(*this->unit_list, rows, "unit_list");
    }
    build_table(this, this->label_list, this->unit_list, ui_font(this->font, font_size),
                [this](int i, QLabel*) -> QWidget* {
                    TextVariable* variable = this->variable_list[i];
                    // Starts with the variable's present text, because the signal connected below
                    // reports later changes only.
                    auto* value = new ResultValue(variable->get(), this);
                    // Named by its quantity and unit; its text, read on focus and in a
                    // review of the window, is the value alone.
                    const QString unit = unit_of(this->unit_list, i);
                    value->setAccessibleName(spoken_name(this->label_list[i], unit));
                    value->setAccessibleDescription(QStringLiteral("Control C copies it"));
                    value->setToolTip(quantity(this->label_list[i], unit) +
                                      ", read only. Select it and press Control C to copy it.");
                    // With value as the receiver, Qt drops the connection when either side is
                    // destroyed, so the variable never calls a deleted widget.
                    connect(variable, &TextVariable::changed, value, &ResultValue::show_value);
                    return value;
                });
}

titled_input_list::titled_input_list(QWidget* parent, QStringList label_list,
                                     QList<TextVariable*> variable_list,
                                     QList<std::function<void()>> command_list,
                                     QStringList entryType_list,
                                     std::optional<QStringList> unit_list,
                                     std::optional<QString> title, QString font, int font_size,
                                     QString title_font, int title_font_size)
    : RoundedFrame(parent, panel_corner_radius),
      label_list(std::move(label_list)),
      variable_list(std::move(variable_list)),
      command_list(std::move(command_list)),
      entryType_list(std::move(entryType_list)),
      unit_list(std::move(unit_list)),
      title(std::move(title)),
      font(std::move(font)),
      font_size(font_size),
      title_font(std::move(title_font)),
      title_font_size(title_font_size) {
    // Must come before create_title(), which looks the layout up on the panel.
    auto* pack = new PackLayout(this);
    // Without a title no label is made and the inner panel is the only thing packed.
    if (this->title) {
        create_title();
    }
    name_by_title(this, this->title);
    // The lists are not checked by this class; the inner panel does it, so a short list or a null
    // variable throws from here. It gets copies, and the members stay filled.
    auto* inner = new input_list(this, this->label_list, this->variable_list, this->command_list,
                                 this->entryType_list, this->unit_list, this->font, font_size);
    // Added after the title, since packing follows the order of the calls.
    pack->addWidget(inner, inner_packing);
}

void titled_input_list::create_title() {
    // The constructor calls this only when a title is set; value_or() keeps a call without one
    // from throwing.
    add_title(this, title.value_or(QString()), title_font, title_font_size);
}

titled_label_table::titled_label_table(QWidget* parent, QStringList label_list,
                                       QList<TextVariable*> variable_list,
                                       std::optional<QStringList> unit_list,
                                       std::optional<QString> title, QString font, int font_size,
                                       QString title_font, int title_font_size)
    : RoundedFrame(parent, panel_corner_radius),
      label_list(std::move(label_list)),
      variable_list(std::move(variable_list)),
      unit_list(std::move(unit_list)),
      title(std::move(title)),
      font(std::move(font)),
      font_size(font_size),
      title_font(std::move(title_font)),
      title_font_size(title_font_size) {
    // The same order as in titled_input_list: layout, title, then the inner panel, which checks
    // the lists.
    auto* pack = new PackLayout(this);
    if (this->title) {
        create_title();
    }
    name_by_title(this, this->title);
    auto* inner = new label_table(this, this->label_list, this->variable_list, this->unit_list,
                                  this->font, font_size);
    pack->addWidget(inner, inner_packing);
}

void titled_label_table::create_title() {
    add_title(this, title.value_or(QString()), title_font, title_font_size);
}

// ---------------------------------------------------------------------------------------------

upDown::upDown(QWidget* master, IntVariable* index_variable, int minVar, int maxVar,
               TextVariable* variable, QStringList list, std::function<void()> command)
    : RoundedFrame(master),
      index_variable(index_variable),
      minVar(minVar),
      maxVar(maxVar),
      variable(variable),
      list(std::move(list)),
      command(std::move(command)) {
    // Refused before any button exists, since the step methods use both pointers without a test.
    // The command may be empty, and the list may be shorter than the bounds; step_to() allows for
    // that.
    if (index_variable == nullptr || variable == nullptr) {
        throw std::invalid_argument("upDown needs an index variable and a text variable");
    }
    auto* grid = new GridLayout(this, 2, 1);
    const QFont button_font = ui_font(QStringLiteral("Arial"), 20);
    auto* UpButton = new QPushButton(QStringLiteral(" \u2BC5 "), this);
    UpButton->setObjectName(QStringLiteral("UpButton"));
    UpButton->setAccessibleName(QStringLiteral("Previous propeller"));
    UpButton->setAccessibleDescription(QStringLiteral("Or Up in the name field"));
    UpButton->setToolTip(QStringLiteral("Previous propeller, or Up in the name field"));
    UpButton->setFont(button_font);
    // Up lowers the index, because the names count downwards from the top of the list.
    connect(UpButton, &QPushButton::clicked, this, &upDown::decrease);
    grid->addWidget(UpButton, GridCell{.row = 0, .column = 0, .sticky = sticky::nsew});
    auto* DownButton = new QPushButton(QStringLiteral(" \u2BC6 "), this);
    DownButton->setObjectName(QStringLiteral("DownButton"));
    DownButton->setAccessibleName(QStringLiteral("Next propeller"));
    DownButton->setAccessibleDescription(QStringLiteral("Or Down in the name field"));
    DownButton->setToolTip(QStringLiteral("Next propeller, or Down in the name field"));
    DownButton->setFont(button_font);
    connect(DownButton, &QPushButton::clicked, this, &upDown::increase);
    grid->addWidget(DownButton, GridCell{.row = 1, .column = 0, .sticky = sticky::nsew});
    // Return and Enter press a focused button as Space does.
    UpButton->installEventFilter(this);
    DownButton->installEventFilter(this);
}

bool upDown::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button != nullptr && key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // click() emits clicked like a mouse press, so the step takes its usual path.
            // Returning true then keeps the key from the button itself. Auto-repeated presses are
            // not told apart, so a held key goes on stepping.
            button->click();
            return true;
        }
    }
    return RoundedFrame::eventFilter(watched, event);
}

// Sets the index first, so whoever reacts to the new name already finds the new position. A
// position without a name moves the index alone: with three names, step_to(4) leaves the text
// variable as it was.
void upDown::step_to(int position) {
    index_variable->set(position);
    if (position >= 0 && position < list.size()) {
        variable->set(list[position]);
    }
}

// maxVar is itself a valid position. With maxVar 4, a step from 3 goes to 4; the next one leaves
// the index at 4 and emits endReached(true).
void upDown::increase() {
    const int i = index_variable->get();
    if (i < maxVar) {
        step_to(i + 1);
    } else {
        emit endReached(/*last=*/true);
    }
    // Runs at the end of the list too, when nothing has moved.
    if (command) {
        command();
    }
}

void upDown::decrease() {
    const int i = index_variable->get();
    // minVar is a valid position as well: with minVar 0, a step from 1 goes to 0, and a step from
    // 0 only emits endReached(false).
    if (i > minVar) {
        step_to(i - 1);
    } else {
        emit endReached(/*last=*/false);
    }
    if (command) {
        command();
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

// Hands its argument back so that the check can run inside the initialiser list, before front() is
// called on the names; front() of an empty list is undefined.
const QStringList& non_empty(const QStringList& list) {
    if (list.isEmpty()) {
        throw std::invalid_argument("spinBox needs at least one name");
    }
    return list;
}

// Checked in the initialiser list too, so a null index variable is refused before the field and
// the stepper are built.
IntVariable* checked(IntVariable* variable) {
    if (variable == nullptr) {
        throw std::invalid_argument("spinBox needs an index variable");
    }
    return variable;
}

}  // namespace

// variable reads this->list.front() while the members are being initialised, and members are
// initialised in the order of their declaration. The class must therefore keep list declared
// before variable.
spinBox::spinBox(QWidget* master, QStringList list, IntVariable* index_variable,
                 std::function<void()> command, QString font, int font_size)
    : RoundedFrame(master),
      command(std::move(command)),
      list(non_empty(list)),
      variable(new TextVariable(this->list.front(), this)),
      index_variable(checked(index_variable)),
      font(std::move(font)),
      font_size(font_size),
      EntryField(new QuietLineEdit(this)) {
    EntryField->setFont(ui_font(this->font, font_size));
    bind_text_variable(EntryField, variable);
    // The bounds are the first and last positions of the list: five names give 0 to 4. The stepper
    // shares the field's text variable, so a step shows its name in the field, and it runs the
    // same command.
    stepper_ = new upDown(this, index_variable, 0, static_cast<int>(this->list.size()) - 1,
                          variable, this->list, this->command);
    place(EntryField, Placement{.relx = 0, .rely = 0, .relwidth = 0.8, .relheight = 1.0});
    // Starts where the field ends: 0.8 and 0.2 of the width fill the box without a gap.
    place(stepper_, Placement{.relx = 0.8, .rely = 0, .relwidth = 0.2, .relheight = 1.0});
    EntryField->installEventFilter(this);
    // The validator belongs to EntryField, a child of this widget, so it does not outlive the
    // object its function refers to.
    EntryField->setValidator(new WouldBeValidator(
        [this](const QString& text) { return is_valid_input(text); }, EntryField));
    // textEdited comes from edits and not from setText(), so a name put in the field by a step
    // does not come back here as a second selection.
    connect(EntryField, &QLineEdit::textEdited, this, &spinBox::select_edited_name);
}

// Only a whole name passes, compared with case, so an edit must lead from one name straight to
// another. With "A1" and "A12" in the list, typing 2 after "A1" passes, while typing 1 makes "A11"
// and does not.
bool spinBox::is_valid_input(const QString& would_be) const {
    return list.contains(would_be);
}

QSize spinBox::sizeHint() const {
    return QSize(40, 10);
}

// Equal to sizeHint() and independent of the names and the font, so a long name never forces the
// window wider.
QSize spinBox::minimumSizeHint() const {
    return QSize(40, 10);
}

bool spinBox::eventFilter(QObject* watched, QEvent* event) {
    // Steps on the release of the key, not on its press; the filter leaves key presses alone.
    if (watched == EntryField && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // The step shows the new name in the field; its announcement names it, so the
            // field's own text events would only say it twice.
            const TextEventGate quiet(EntryField, TextEventGate::Events::Text,
                                      TextEventGate::Mode::Drop);
            // The gate above lasts to the end of this block, so it covers the step and the command
            // that the step runs. Down moves to a later name, like the lower button.
            if (key == Qt::Key_Down) {
                stepper_->increase();
            } else {
                stepper_->decrease();
            }
        }
    }
    // The release is passed on even after a step, so the field still receives it.
    return RoundedFrame::eventFilter(watched, event);
}

// Sets the text variable itself first, so the command finds the new name whether or not the
// field's binding has run yet.
void spinBox::select_edited_name(const QString& text) {
    // An accepted edit leaves another whole name in the field; select that propeller as a
    // step would, so the name shown and the selection never disagree. Where names repeat and
    // the current position already carries this name, the selection stays.
    variable->set(text);
    // The index variable belongs to the caller and may hold a position outside the list, so it is
    // checked before it is used. With names "A", "B", "A" and position 2, an edit to "A" stays at
    // 2, where indexOf() would jump to 0.
    const int current = index_variable->get();
    if (current >= 0 && current < list.size() && list[current] == text) {
        return;
    }
    const qsizetype position = list.indexOf(text);
    // A text that is not in the list leaves the selection alone and runs no command.
    if (position < 0) {
        return;
    }
    index_variable->set(static_cast<int>(position));
    // The stepper takes no part in an edit, so the command is run from here, once, after both the
    // name and the index are set.
    if (command) {
        command();
    }
}

}  // namespace quorrin
