#pragma once
#include <QTabWidget>
#include <vector>

namespace pl::blocks {
struct ParameterSet;
}

namespace pl::ui {

class ParameterPage;
class UiContext;

// The eight parameter pages on tabs, in their fixed order, each offering the three page
// operations; the sheet runs each on all pages in that order. A page is opened (initialised)
// when its tab is first shown; the first page with the sheet.
class ParameterSheet : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kPageCount = 8;

    ParameterSheet(UiContext& ui, blocks::ParameterSet& working, QWidget* parent = nullptr);

    ParameterPage* page(int index) const { return pages_[static_cast<std::size_t>(index)]; }

    // Refreshes every open page, then gives the focus to the control page's forward offset.
    void refreshAll();
    void focusFirstField();
    void gatherAll();
    void updateEnablingAll();
    // Opens every page as if each tab had been shown.
    void openAll();

signals:
    void stored();

private:
    std::vector<ParameterPage*> pages_;
};

}  // namespace pl::ui
