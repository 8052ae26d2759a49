#pragma once
#include <QTabWidget>
#include <string_view>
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
    void refreshValveAll();
    void updateEnablingAll();
    // Opens every page as if each tab had been shown.
    void openAll();

    // Marks the tabs of the pages that show one of the fields, in the red of a changed value,
    // and clears the others' marks.
    void markPages(const std::vector<std::string_view>& fields);
    bool pageMarked(int index) const;

    // Where the user finds a field: "page › frame › caption"; empty when no page shows it.
    QString placeOf(std::string_view field) const;
    // Shows the page holding the field and gives its box the focus; false when no page holds it.
    bool showField(std::string_view field);

signals:
    void stored();

private:
    std::vector<ParameterPage*> pages_;
};

}  // namespace pl::ui
