#pragma once

#include <QAbstractButton>
#include <QString>

namespace quorrin {

// The appearance switch: a rounded track with a knob, off (knob left) while the program is
// dark and on (knob right) while it is light. A click, or Space while it has the focus,
// flips it and then runs toggleTheme. It shows no label text.
//
// The options are kept as fields of their own names; width and height therefore hide
// QWidget::width() and QWidget::height() inside this class (use rect() there).
class themeSwitch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit themeSwitch(QWidget* master, int width = 15, int height = 15,
                         double corner_radius = 7.5, int switch_width = 30, int switch_height = 15,
                         const QString& font = "Arial Black", int fontsize = 15);

    void toggleTheme();

    QSize sizeHint() const override;

    int width;
    int height;
    double corner_radius;
    int switch_width;
    int switch_height;
    QString font;
    int fontsize;
    bool isLight = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorrin
