/*
 * Filters accessibility events on their way from Qt to assistive technology. Each open gate adds
 * its state to a shared list, and the installed handler looks there for the innermost gate of the
 * event's object, which drops the event, stores a copy or lets it pass. Closing a gate sends its
 * stored copies through the same handler, then runs postponed work if no gate is holding any more.
 * The list, the queue and the sink are static and have no locking, so all calls belong on one
 * thread.
 */
#include "gui/widgets/accessible_events.h"

#include <QAccessible>
#include <algorithm>
#include <memory>
#include <vector>

namespace quorrin {

struct TextEventGate::State {
    QObject* object;
    Events events;
    Mode mode;
    std::vector<std::unique_ptr<QAccessibleEvent>> held;
};

namespace {

// The open gates, innermost last.
std::vector<TextEventGate::State*>& gates() {
    // Pointers only: each state belongs to its TextEventGate, which removes the entry before
    // deleting it.
    static std::vector<TextEventGate::State*> open;
    return open;
}

// Work waiting for the holding gates to close.
std::vector<std::function<void()>>& waiting() {
    static std::vector<std::function<void()>> work;
    return work;
}

bool holding() {
    const auto& open = gates();
    return std::any_of(open.begin(), open.end(), [](const TextEventGate::State* g) {
        return g->mode == TextEventGate::Mode::Hold || !g->held.empty();
    });
}

std::function<void(QAccessibleEvent*)>& sink() {
    static std::function<void(QAccessibleEvent*)> to;
    return to;
}

void gate_handler(QAccessibleEvent* event);

// Hands an event on as Qt would without a handler of ours: Qt calls the handler instead of
// its platform bridge, so the handler steps aside while the event goes through again.
void deliver(QAccessibleEvent* event) {
    if (sink()) {
        sink()(event);
        return;
    }
    // With the handler still installed, updateAccessibility would call gate_handler again and
    // recurse without end.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(gate_handler);
}

bool is_selection_event(QAccessible::Event type) {
    return type == QAccessible::TextSelectionChanged || type == QAccessible::TextCaretMoved;
}

bool is_text_event(QAccessible::Event type) {
    return is_selection_event(type) || type == QAccessible::TextInserted ||
           type == QAccessible::TextRemoved || type == QAccessible::TextUpdated;
}

// A copy of a text event, to be delivered later; the event Qt passes lives only as long as
// the call.
std::unique_ptr<QAccessibleEvent> copy_of(QAccessibleEvent* event) {
    // The casts below rely on the event type naming the concrete class. Types that is_text_event
    // does not accept give null.
    QObject* object = event->object();
    switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            return std::make_unique<QAccessibleTextInsertEvent>(object, e->changePosition(),
                                                                e->textInserted());
        }
        case QAccessible::TextRemoved: {
            const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            return std::make_unique<QAccessibleTextRemoveEvent>(object, e->changePosition(),
                                                                e->textRemoved());
        }
        case QAccessible::TextUpdated: {
            const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
            return std::make_unique<QAccessibleTextUpdateEvent>(
                object, e->changePosition(), e->textRemoved(), e->textInserted());
        }
        case QAccessible::TextSelectionChanged: {
            const auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
            auto copy = std::make_unique<QAccessibleTextSelectionEvent>(object, e->selectionStart(),
                                                                        e->selectionEnd());
            // The constructor derives a cursor from the selection's end, so the real one is set
            // separately; a selection made backwards has its cursor at the start.
            copy->setCursorPosition(e->cursorPosition());
            return copy;
        }
        case QAccessible::TextCaretMoved: {
            const auto* e = static_cast<QAccessibleTextCursorEvent*>(event);
            return std::make_unique<QAccessibleTextCursorEvent>(object, e->cursorPosition());
        }
        default:
            return nullptr;
    }
}

void gate_handler(QAccessibleEvent* event) {
    QObject* object = event->object();
    const QAccessible::Event type = event->type();
    if (object != nullptr && is_text_event(type)) {
        const auto& open = gates();
        // Searching from the back finds the innermost gate, and only that one is consulted. With a
        // Text gate outside and a Selection gate inside for one object, an insertion is delivered,
        // although the outer gate alone would have stopped it.
        const auto gate = std::find_if(open.rbegin(), open.rend(),
                                       [object](const auto* g) { return g->object == object; });
        if (gate != open.rend()) {
            TextEventGate::State& g = **gate;
            const bool gated = g.events == TextEventGate::Events::Text || is_selection_event(type);
            if (gated) {
                if (g.mode == TextEventGate::Mode::Hold) {
                    if (auto copy = copy_of(event)) {
                        g.held.push_back(std::move(copy));
                    }
                }
                return;
            }
        }
    }
    deliver(event);
}

}  // namespace

namespace {
bool treated_as_listening = false;
}  // namespace

bool assistive_technology_listens() {
    return treated_as_listening || QAccessible::isActive();
}

void treat_as_listening_for_tests(bool listening) {
    treated_as_listening = listening;
}

void install_accessible_event_gate() {
    QAccessible::installUpdateHandler(gate_handler);
}

void set_accessible_event_sink(std::function<void(QAccessibleEvent*)> to) {
    sink() = std::move(to);
}

TextEventGate::TextEventGate(QObject* object, Events events, Mode mode)
    : state_(new State{object, events, mode, {}}) {
    gates().push_back(state_);
}

TextEventGate::~TextEventGate() {
    auto& open = gates();
    // Must come before the replay: gate_handler would otherwise find this gate again and append to
    // held while the loop walks it. An outer gate of the same object now decides, and may hold or
    // drop the replayed events.
    open.erase(std::remove(open.begin(), open.end(), state_), open.end());
    // Delivered once the gate is closed, in the order they came.
    for (const auto& event : state_->held) {
        gate_handler(event.get());
    }
    delete state_;
    // Any object's holding gate delays the work: with two open, closing the first leaves it queued
    // and closing the second runs it.
    if (!holding() && !waiting().empty()) {
        // Taken out of the queue first, so that work calling after_held_events cannot change the
        // vector being looped over.
        auto work = std::move(waiting());
        waiting().clear();
        for (const auto& w : work) {
            w();
        }
    }
}

void TextEventGate::drop_held() {
    // Leaves the destructor nothing to replay. In Drop mode the gate no longer counts as holding,
    // but work already queued still waits for a gate to be destroyed.
    state_->held.clear();
    state_->mode = Mode::Drop;
}

void TextEventGate::drop_held_for(QObject* object) {
    auto& open = gates();
    const auto gate = std::find_if(open.rbegin(), open.rend(),
                                   [object](const State* g) { return g->object == object; });
    if (gate != open.rend()) {
        (*gate)->held.clear();
        (*gate)->mode = Mode::Drop;
    }
}

void after_held_events(std::function<void()> work) {
    if (holding()) {
        waiting().push_back(std::move(work));
    } else {
        work();
    }
}

}  // namespace quorrin
