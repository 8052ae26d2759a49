/*
 * Turns a menu template into the window's menu bar and gives each item and key one handler that
 * receives the command number. installProgramMenu() picks and trims the template, then install()
 * builds the bar through the recursive addItems() and adds the program's own items next to anchor
 * commands. The actions built for menu items are kept by command in actions_, which action() looks
 * up and the anchors rely on. Accelerators are made separately and are not in that map.
 */
#include "frame/MenuBuilder.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "Workspace.h"
#include "frame/Commands.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::ui {

MenuBuilder::MenuBuilder(QMainWindow& window, CommandHandler onCommand, std::function<void()> onShow)
    : window_(window), onCommand_(std::move(onCommand)), onShow_(std::move(onShow))
{
}

void MenuBuilder::removeCommands(text::Menu& items, std::initializer_list<std::uint32_t> commands)
{
    // A popup's own id is not compared; popups are entered by the recursion below and go only if
    // nothing is left in them.
    std::erase_if(items, [&](const text::MenuItem& item) {
        return !item.isPopup() && std::find(commands.begin(), commands.end(), item.id) != commands.end();
    });
    for (text::MenuItem& item : items) {
        if (item.isPopup()) removeCommands(item.items, commands);
    }
    // A popup whose every item went would stay in the bar as an empty menu.
    std::erase_if(items, [](const text::MenuItem& item) {
        // Also true for a popup with no children at all. The recursion has already cleaned the
        // inner levels, so a popup that held nothing but emptied popups goes as well.
        return item.isPopup() && std::all_of(item.items.begin(), item.items.end(),
                                             [](const text::MenuItem& child) { return child.isSeparator(); });
    });
}

void MenuBuilder::installProgramMenu(const UiContext& ui)
{
    std::optional<text::Menu> libraryMenu = ui.texts().libraryMenu();
    text::Menu menu = libraryMenu ? std::move(*libraryMenu) : text::Texts::builtInMenu();
    if (!ui.workspace().flags.calibrationEnabled) {
        removeCommands(menu, {CmdCalibration, CmdCalibration2, CmdCalibrationMatrix});
    }
    // The first four share an anchor and so end up at the bottom of its popup, in this order and
    // behind one separator; the other three go directly after their anchors.
    install(std::move(menu),
            {
                {CmdScopeSetup, CmdExportPicture, ui.text(text::id::ExportPicture)},
                {CmdScopeSetup, CmdExportData, ui.text(text::id::ExportData)},
                {CmdScopeSetup, CmdStepAnalysis, ui.text(text::id::StepAnalysis), true},
                {CmdScopeSetup, CmdLoadReference, ui.text(text::id::LoadReference)},
                {CmdPrint, CmdExportReportPdf, ui.text(text::id::ExportReport), false, true},
                {CmdValveInfo, CmdValveHistory, ui.text(text::id::ValveHistory), false, true},
                {CmdSaveProjectAs, CmdOpenLongTermLog, ui.text(text::id::OpenLongTermLog), false, true},
            });
}

void MenuBuilder::install(text::Menu menu, const std::vector<Extension>& extensions)
{
    menu_ = std::move(menu);
    // Emptied together with the bar, so that action() does not hand out actions of the previous
    // menu.
    actions_.clear();
    QMenuBar* bar = window_.menuBar();
    bar->clear();
    for (const text::MenuItem& item : menu_) {
        addItems(bar, item);
    }
    std::vector<QMenu*> separated;
    for (const Extension& e : extensions) {
        QAction* anchor = action(e.anchor);
        // An anchor absent from the installed menu drops its extension without notice. Added items
        // enter actions_ too, so a later extension may anchor to an earlier one.
        if (anchor == nullptr) continue;
        const auto popups = anchor->associatedObjects();
        auto* popup = popups.isEmpty() ? nullptr : qobject_cast<QMenu*>(popups.first());
        if (popup == nullptr) continue;
        auto* added = new QAction(e.label, popup);
        if (e.afterAnchor) {
            const auto items = popup->actions();
            // With the anchor at index 2 of 3 items this is 3, past the end, and the null passed
            // below makes insertAction() append.
            const qsizetype at = items.indexOf(anchor) + 1;
            popup->insertAction(at < items.size() ? items[at] : nullptr, added);
        } else {
            // Remembers the popups that already have their separator, so several extensions in one
            // popup form a single group.
            if (std::find(separated.begin(), separated.end(), popup) == separated.end()) {
                popup->addSeparator();
                separated.push_back(popup);
            }
            popup->addAction(added);
        }
        added->setData(e.command);
        added->setCheckable(e.checkable);
        const int id = e.command;
        QObject::connect(added, &QAction::triggered, &window_, [this, id] { onCommand_(id); });
        actions_.emplace(id, added);
    }
}

// The parent must be a menu bar or a menu; one of the two casts below then succeeds, and the code
// relies on the popup whenever the bar is null.
void MenuBuilder::addItems(QWidget* parent, const text::MenuItem& item)
{
    const QString label = QString::fromStdString(item.text);
    auto* bar = qobject_cast<QMenuBar*>(parent);
    auto* popup = qobject_cast<QMenu*>(parent);
    if (item.isPopup()) {
        QMenu* sub = bar != nullptr ? bar->addMenu(label) : popup->addMenu(label);
        QObject::connect(sub, &QMenu::aboutToShow, &window_, [this] {
            if (onShow_) onShow_();
        });
        for (const text::MenuItem& child : item.items) {
            addItems(sub, child);
        }
        return;
    }
    if (item.isSeparator()) {
        if (popup != nullptr) popup->addSeparator();
        return;
    }
    QAction* action = bar != nullptr ? bar->addAction(label) : popup->addAction(label);
    const int id = static_cast<int>(item.id);
    action->setData(id);
    if ((item.flags & (text::MenuItem::kGrayed | text::MenuItem::kDisabled)) != 0) {
        action->setEnabled(false);
    }
    // The grid item has to be checkable even when the template shows it unchecked, since it is
    // switched on and off at run time.
    if (id == CmdShowGrid || (item.flags & text::MenuItem::kChecked) != 0) {
        action->setCheckable(true);
        action->setChecked((item.flags & text::MenuItem::kChecked) != 0);
    }
    // The lambda holds this builder, which must therefore live as long as the window's actions can
    // be triggered.
    QObject::connect(action, &QAction::triggered, &window_, [this, id] { onCommand_(id); });
    // When a template lists a command twice, the map keeps the first action; both items still run
    // the command.
    actions_.emplace(id, action);
}

// Call it once per window: a second set of actions with the same keys would make the shortcuts
// ambiguous, and Qt then triggers neither. Disabling a menu item does not disable its key here, so
// the command handler has to check for itself.
void MenuBuilder::createAccelerators()
{
    struct Accelerator {
        QList<QKeySequence> keys;
        int command;
        const char* name;
    };
    const Accelerator table[] = {
        {{QKeySequence(Qt::Key_F1)}, CmdHelp, "accelHelp"},
        {{QKeySequence(Qt::Key_F3)}, CmdScopeSetup, "accelScopeSetup"},
        {{QKeySequence(Qt::Key_F4)}, CmdStartAcquisition, "accelStart"},
        {{QKeySequence(Qt::Key_F5)}, CmdStopAcquisition, "accelStop"},
        {{QKeySequence(Qt::Key_F10)}, CmdResetZoom, "accelResetZoom"},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q)}, CmdDebug, "accelDebug"},
        {{QKeySequence(Qt::Key_Tab)}, CmdNextControl, "accelTab"},
        {{QKeySequence(Qt::Key_Backtab), QKeySequence(Qt::SHIFT | Qt::Key_Tab)},
         CmdPreviousControl,
         "accelBackTab"},
        // Return and the keypad's Enter are one key to the user.
        {{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, CmdEnter, "accelEnter"},
    };
    for (const Accelerator& a : table) {
        auto* action = new QAction(&window_);
        action->setObjectName(QLatin1String(a.name));
        action->setShortcuts(a.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = a.command;
        QObject::connect(action, &QAction::triggered, &window_, [this, id] { onCommand_(id); });
        window_.addAction(action);
    }
}

// Null for a command that has no menu item, including one reached only by an accelerator, so
// callers must check.
QAction* MenuBuilder::action(int command) const
{
    const auto it = actions_.find(command);
    return it != actions_.end() ? it->second : nullptr;
}

}  // namespace pl::ui
