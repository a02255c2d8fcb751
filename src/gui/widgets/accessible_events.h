#pragma once

#include <QObject>
#include <functional>

class QAccessibleEvent;

namespace quorrin {

// Screen readers hear what widgets tell them through QAccessible events. Some of these report
// the window's own housekeeping rather than anything the user did: a field reached with Tab
// selects its text and deselects it when left (Orca reads "selected" before the field and
// "Text unselected." after it), a refused edit removes the selected text and puts it back
// (read as "Selection deleted."), and a propeller step replaces the name, which the step's
// announcement already says. A TextEventGate keeps such events of one object from reaching
// assistive technology.
//
// The gate works through Qt's one accessibility update handler, which Qt calls only while
// assistive technology listens (QAccessible::isActive()); nothing is done otherwise.

// True while assistive technology listens to the window (QAccessible::isActive()), or while
// a test has asked to be treated as if it did. Work done only for assistive technology is
// skipped otherwise.
bool assistive_technology_listens();
void treat_as_listening_for_tests(bool listening);

// Installs the handler through which every accessibility event passes. Call once the
// application object exists; installing again changes nothing.
void install_accessible_event_gate();

// Where delivered events go: to Qt's platform bridge (AT-SPI) by default. A test may put a
// recorder in its place; an empty function restores the default.
void set_accessible_event_sink(std::function<void(QAccessibleEvent*)> sink);

// Runs work at once, or, while a gate holds events, once the last such gate has closed and
// delivered them: what work tells assistive technology then comes after what they say.
void after_held_events(std::function<void()> work);

class TextEventGate {
  public:
    enum class Events {
        Selection,  // the selection and the caret
        Text,       // those and the text itself: insertions, removals, updates
    };
    enum class Mode {
        Drop,  // what arrives is dropped
        Hold,  // what arrives is held, then delivered when the gate closes (or dropped)
    };

    // While the gate lives, such events of object are dropped or held. Gates nest; the
    // innermost gate of an object decides.
    TextEventGate(QObject* object, Events events, Mode mode);
    ~TextEventGate();
    TextEventGate(const TextEventGate&) = delete;
    TextEventGate& operator=(const TextEventGate&) = delete;

    // Drops what the gate has held and what arrives from now on.
    void drop_held();

    // The same for the innermost gate of object, when one is open: for code that runs
    // inside a gate that someone else opened.
    static void drop_held_for(QObject* object);

    struct State;  // what an open gate holds; its own file's business

  private:
    State* state_;
};

}  // namespace quorrin
