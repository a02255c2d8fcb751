#pragma once

#include <QObject>
#include <QString>

namespace quorrin {

// An observable text value owned by the main window. Widgets bound to it show its value at
// once and follow every change through the changed signal.
class TextVariable : public QObject {
    Q_OBJECT
  public:
    explicit TextVariable(const QString& value = QString(), QObject* parent = nullptr)
        : QObject(parent), value_(value) {}

    const QString& get() const { return value_; }
    void set(const QString& value) {
        if (value == value_) {
            return;
        }
        value_ = value;
        emit changed(value_);
    }

  signals:
    void changed(const QString& value);

  private:
    QString value_;
};

// An observable integer value, such as the selected propeller's position.
class IntVariable : public QObject {
    Q_OBJECT
  public:
    explicit IntVariable(int value = 0, QObject* parent = nullptr)
        : QObject(parent), value_(value) {}

    int get() const { return value_; }
    void set(int value) {
        if (value == value_) {
            return;
        }
        value_ = value;
        emit changed(value_);
    }

  signals:
    void changed(int value);

  private:
    int value_;
};

}  // namespace quorrin
