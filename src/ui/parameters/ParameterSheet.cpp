/*
 * Builds the tabbed sheet and fans each operation out to its pages. All pages edit the same
 * working set, and each page's stored signal is passed on as the sheet's own, so the owner needs
 * one connection. Refresh, gather and enabling pass over a page until it has been opened, which
 * happens when its tab is first shown, through openAll or through showField. Field lookups walk
 * the pages in tab order and stop at the first that knows the name.
 */
#include "parameters/ParameterSheet.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <algorithm>

#include "Workspace.h"
#include "parameters/AnalogPage.h"
#include "parameters/AutosafePage.h"
#include "parameters/ColorRef.h"
#include "parameters/ControlPage.h"
#include "parameters/DigitalInputPage.h"
#include "parameters/DisplayKeysPage.h"
#include "parameters/ErrorPage.h"
#include "parameters/ParameterPage.h"
#include "parameters/PressureSwitchPage.h"
#include "parameters/SetpointPage.h"
#include "shell/UiContext.h"

namespace pl::ui {

namespace {

// Asks for the whole page (a plain scroll area asks for a fixed share of the screen), and
// scrolls only when the window cannot be that large.
class PageScroller : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame, frame);
    }
};

}  // namespace

ParameterSheet::ParameterSheet(UiContext& ui, blocks::ParameterSet& working, QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName("parameterSheet");
    // The position here is the tab index used everywhere else; index 0 must stay the page with
    // FORWARD_OFFSET, which focusFirstField looks up there.
    const PageDef* defs[kPageCount] = {&controlPage(),        &setpointPage(),     &analogPage(),
                                       &autosafePage(),       &digitalInputPage(), &displayKeysPage(),
                                       &pressureSwitchPage(), &errorPage()};
    for (const PageDef* def : defs) {
        auto* page = new ParameterPage(*def, ui, working);
        // On a small screen a page scrolls rather than being cut off.
        auto* scroll = new PageScroller;
        scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        // The scroll area takes ownership of the page, so pages_ holds plain pointers that are not
        // to be deleted.
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        addTab(scroll, ui.text(def->title.text));
        pages_.push_back(page);
        connect(page, &ParameterPage::stored, this, &ParameterSheet::stored);
    }
    // Connected only after the tabs exist: adding the first one already emits currentChanged, so
    // page 0 is opened by hand below.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < kPageCount) page(index)->open();
    });
    page(0)->open();
}

void ParameterSheet::refreshAll()
{
    for (ParameterPage* p : pages_) p->refresh();
    focusFirstField();
}

void ParameterSheet::focusFirstField()
{
    if (QLineEdit* offset = page(0)->edit("FORWARD_OFFSET")) offset->setFocus(Qt::OtherFocusReason);
}

void ParameterSheet::refreshValveAll()
{
    for (ParameterPage* p : pages_) p->refreshValve();
}

void ParameterSheet::gatherAll()
{
    for (ParameterPage* p : pages_) p->gather();
}

void ParameterSheet::updateEnablingAll()
{
    for (ParameterPage* p : pages_) p->updateEnabling();
}

void ParameterSheet::openAll()
{
    for (ParameterPage* p : pages_) p->open();
}

void ParameterSheet::markPages(const std::vector<std::string_view>& fields)
{
    for (int i = 0; i < kPageCount; ++i) {
        // An empty list matches no page, so passing one clears every mark.
        const bool marked = std::any_of(fields.begin(), fields.end(),
                                        [&](std::string_view f) { return page(i)->field(f) != nullptr; });
        if (marked == pageMarked(i)) continue;
        // The mark lives as a property on the tab bar, marked0 for the first tab; one never set
        // reads as false in pageMarked.
        tabBar()->setProperty(qPrintable(QStringLiteral("marked%1").arg(i)), marked);
        // An invalid colour gives the tab its normal text colour back.
        tabBar()->setTabTextColor(i, marked ? colorFromRef(kColorRed) : QColor());
    }
}

bool ParameterSheet::pageMarked(int index) const
{
    return tabBar()->property(qPrintable(QStringLiteral("marked%1").arg(index))).toBool();
}

QString ParameterSheet::placeOf(std::string_view field) const
{
    for (int i = 0; i < kPageCount; ++i) {
        const QString place = page(i)->placeOf(field);
        if (place.isEmpty()) continue;
        QString tab = tabText(i);
        // Drops the mnemonic marker, so a title like "&Display" reads "Display".
        tab.remove(QLatin1Char('&'));
        return tab + QStringLiteral(" \u203a ") + place;
    }
    return {};
}

bool ParameterSheet::showField(std::string_view field)
{
    for (int i = 0; i < kPageCount; ++i) {
        if (page(i)->field(field) == nullptr) continue;
        setCurrentIndex(i);
        page(i)->open();
        if (auto* scroll = qobject_cast<QScrollArea*>(widget(i))) {
            if (QWidget* box = page(i)->edit(field)) scroll->ensureWidgetVisible(box);
        }
        // The result is ignored: true means a page holds the field, even when its box is locked
        // and cannot take the focus.
        page(i)->focusField(field);
        return true;
    }
    return false;
}

}  // namespace pl::ui
