#pragma once
#include <QWidget>

namespace pl::ui {

// One front-panel LED as the status window shows it, drawn rather than copied from a bitmap
// so it stays sharp at every screen scale.
class LedLamp : public QWidget {
    Q_OBJECT
public:
    enum class Picture {
        Grey,       // no status read yet, or the last one failed
        Dark,       // off
        DarkOther,  // the valve's second "off" state
        RedLit,
        GreenLit,
        YellowLit,
    };
    enum class Colour { Red, Green, Yellow };

    explicit LedLamp(Colour colour, QWidget* parent = nullptr);

    // The picture for an LED state word (0 dark, 1 lit, 2 the second dark, 3 blinking) in the
    // given blink phase: a blinking LED is dark while the phase is on.
    static Picture pictureFor(Colour colour, int state, bool blinkPhase);
    static Picture litPicture(Colour colour);

    Colour colour() const { return colour_; }
    Picture picture() const { return picture_; }
    void setPicture(Picture picture);

    QSize sizeHint() const override { return {64, 64}; }
    QSize minimumSizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour colour_;
    Picture picture_ = Picture::Grey;
};

}  // namespace pl::ui
