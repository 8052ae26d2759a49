#pragma once
#include <QLineEdit>
#include <cstdint>

#include "parameters/ColorRef.h"

namespace pl::ui {

// An edit box with its own background and text colours (white and black until changed).
class ColoredEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ColoredEdit(QWidget* parent = nullptr);

    // Both return the previous colour.
    std::uint32_t setBackgroundColor(std::uint32_t colorRef);
    std::uint32_t setTextColor(std::uint32_t colorRef);
    std::uint32_t backgroundColor() const { return background_; }
    std::uint32_t textColor() const { return text_; }

private:
    void applyColors();

    std::uint32_t background_ = kColorWhite;
    std::uint32_t text_ = kColorBlack;
};

}  // namespace pl::ui
