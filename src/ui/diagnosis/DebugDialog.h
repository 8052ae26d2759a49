#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "shell/DialogBase.h"

class QLabel;
class QTabBar;
class QTimer;

namespace pl::session {
struct StatusSnapshot;
}

namespace pl::ui {

// Service view of the link loop's and the engine's state words, ten rows per tab, refreshed
// every 100 ms. Sends nothing to the valve.
class DebugDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kWordCount = 30;
    static constexpr int kRowsPerTab = 10;
    using Words = std::array<std::int32_t, kWordCount>;

    explicit DebugDialog(UiContext& ui, QWidget* parent = nullptr);

    // The thirty words as the dialog shows them; rows without a source read 0.
    static Words readWords(const session::StatusSnapshot& status);

    // Resource number of the dialog.
    static constexpr int kResourceId = 103;
    // Row name, padded with spaces to 19 characters.
    static QString rowName(int index);

public slots:
    // One refresh cycle; the 100 ms timer calls it.
    void refresh();

private:
    void showTab(int tab);
    void drawValues(bool all);
    void drawField(int k, std::int32_t value);

    QTabBar* tabs_ = nullptr;
    std::array<QLabel*, kRowsPerTab> labels_{};
    std::array<QLabel*, kRowsPerTab> values_{};
    QTimer* timer_ = nullptr;
    int firstRow_ = 0;
    // Words seen by the last refresh, and what each of the ten fields shows. Empty means
    // nothing drawn yet, so every value, also 0xFFFFFFFF, appears on the first drawing.
    std::optional<Words> lastSeen_;
    std::array<std::optional<std::int32_t>, kRowsPerTab> shown_{};
};

}  // namespace pl::ui
