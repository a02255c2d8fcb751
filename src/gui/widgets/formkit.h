#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "gui/widgets/rounded_frame.h"

class QLineEdit;
class QLabel;

namespace quorrin {

class TextVariable;
class IntVariable;

// Panels that lay out a short list of quantities as a table, one row per quantity, with a
// label, a field and (when a unit list is given) a unit in each row. Rows are equally high and
// columns equally wide whatever their contents; labels sit against the field column's left,
// units against its right, fields keep their natural size centred in the middle column.
//
// Every panel stores its options as fields of the same name and keeps no pointers to the
// children it creates. Lists shorter than label_list (or a null variable) make the
// constructor throw std::invalid_argument; entries beyond the label count are ignored.
// An absent unit list (std::nullopt) gives two columns; a present one, even empty, three.
//
// For assistive technology each field and each value is named by its label and unit as
// spoken ("Thrust, newtons"); a field is its label's buddy. A label_table's values are
// read-only labels that Tab reaches, selectable and copied with Ctrl+C (ResultValue).
// Fields and values carry tooltips saying what they take or show, with the unit.

// Rows whose field is a validated Entry.
class input_list : public RoundedFrame {
    Q_OBJECT
  public:
    input_list(QWidget* parent, QStringList label_list, QList<TextVariable*> variable_list,
               QList<std::function<void()>> command_list, QStringList entryType_list,
               std::optional<QStringList> unit_list = std::nullopt,
               QString font = QStringLiteral("Arial Black"), int font_size = 20);

    const QStringList label_list;
    const QList<TextVariable*> variable_list;
    const QList<std::function<void()>> command_list;
    const QStringList entryType_list;
    const std::optional<QStringList> unit_list;
    const QString font;
    const int font_size;
};

// An optional title above an input_list.
class titled_input_list : public RoundedFrame {
    Q_OBJECT
  public:
    titled_input_list(QWidget* parent, QStringList label_list, QList<TextVariable*> variable_list,
                      QList<std::function<void()>> command_list, QStringList entryType_list,
                      std::optional<QStringList> unit_list = std::nullopt,
                      std::optional<QString> title = std::nullopt,
                      QString font = QStringLiteral("Arial Black"), int font_size = 20,
                      QString title_font = QStringLiteral("Arial Black"), int title_font_size = 20);

    // Packs the title label at the top; the constructor calls it when a title is given.
    void create_title();

    const QStringList label_list;
    const QList<TextVariable*> variable_list;
    const QList<std::function<void()>> command_list;
    const QStringList entryType_list;
    const std::optional<QStringList> unit_list;
    const std::optional<QString> title;
    const QString font;
    const int font_size;
    const QString title_font;
    const int title_font_size;
};

// Rows whose field is a read-only label showing a text variable's current text.
class label_table : public RoundedFrame {
    Q_OBJECT
  public:
    label_table(QWidget* parent, QStringList label_list, QList<TextVariable*> variable_list,
                std::optional<QStringList> unit_list = std::nullopt,
                QString font = QStringLiteral("Arial Black"), int font_size = 20);

    const QStringList label_list;
    const QList<TextVariable*> variable_list;
    const std::optional<QStringList> unit_list;
    const QString font;
    const int font_size;
};

// An optional title above a label_table.
class titled_label_table : public RoundedFrame {
    Q_OBJECT
  public:
    titled_label_table(QWidget* parent, QStringList label_list, QList<TextVariable*> variable_list,
                       std::optional<QStringList> unit_list = std::nullopt,
                       std::optional<QString> title = std::nullopt,
                       QString font = QStringLiteral("Arial Black"), int font_size = 20,
                       QString title_font = QStringLiteral("Arial Black"),
                       int title_font_size = 20);

    void create_title();

    const QStringList label_list;
    const QList<TextVariable*> variable_list;
    const std::optional<QStringList> unit_list;
    const std::optional<QString> title;
    const QString font;
    const int font_size;
    const QString title_font;
    const int title_font_size;
};

// The column of two stepping buttons beside a spin box's field: the upper one steps back
// (decrease), the lower one forward (increase). index_variable, variable and list are the very
// objects the spin box holds; minVar and maxVar are the first and last valid positions.
class upDown : public RoundedFrame {
    Q_OBJECT
  public:
    upDown(QWidget* master, IntVariable* index_variable, int minVar, int maxVar,
           TextVariable* variable, QStringList list, std::function<void()> command);

    // One step towards the end (start) of the list, never past maxVar (minVar): sets the index
    // variable, then the name shown, then calls the command, which runs also when the end was
    // already reached.
    void increase();
    void decrease();

    IntVariable* const index_variable;
    const int minVar;
    const int maxVar;
    TextVariable* const variable;
    const QStringList list;
    const std::function<void()> command;

  signals:
    // A step that could not move because the selection is at the end (last) or the start of
    // the list; emitted before the command runs.
    void endReached(bool last);

  protected:
    // Return and Enter on a focused button press it, as Space does.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void step_to(int position);
};

// A one-line field showing the selected name of a list, with stepping buttons at its right.
// Releasing Down in the field steps forward, releasing Up steps back. The field accepts only
// edits that leave exactly one of the names; such an edit selects that name's position (the
// first one where names repeat) and calls the command, as a step would.
class spinBox : public RoundedFrame {
    Q_OBJECT
  public:
    // Throws std::invalid_argument for an empty list or a null index variable.
    // EntryField is a QuietLineEdit (quiet_line_edit.h).
    spinBox(QWidget* master, QStringList list, IntVariable* index_variable,
            std::function<void()> command, QString font = QStringLiteral("Arial Black"),
            int font_size = 20);

    // True when the would-be text of an edit of the field is exactly one of the names.
    bool is_valid_input(const QString& would_be) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    const std::function<void()> command;
    const QStringList list;
    TextVariable* const variable;  // owned by the spin box, starts at list[0]
    IntVariable* const index_variable;
    const QString font;
    const int font_size;
    QLineEdit* const EntryField;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void select_edited_name(const QString& text);

    upDown* stepper_;
};

}  // namespace quorrin
