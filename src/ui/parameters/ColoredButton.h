#pragma once
#include <QRadioButton>
#include <cstdint>

#include "parameters/ColorRef.h"

namespace pl::ui {

// A radio button with a background colour of its own: grey normally, red where a parameter
// page marks the valve's value as different from the edited one.
class ColoredButton : public QRadioButton {
    Q_OBJECT
public:
    explicit ColoredButton(const QString& text, QWidget* parent = nullptr);

    // Both return the previous colour.
    std::uint32_t setBackgroundColor(std::uint32_t colorRef);
    std::uint32_t setTextColor(std::uint32_t colorRef);
    std::uint32_t backgroundColor() const { return background_; }
    std::uint32_t textColor() const { return text_; }

protected:
    // The whole coloured area takes the click, not only the indicator and the text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void applyColors();

    std::uint32_t background_ = kColorGrey;
    std::uint32_t text_ = kColorBlack;
};

}  // namespace pl::ui
