#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "text/MenuItem.h"

class QAction;
class QMainWindow;
class QWidget;

namespace pl::ui {

class UiContext;

// Builds the main window's menu bar from a menu template (the built-in one or the language
// library's) and its accelerators; every item and key runs its command through one handler.
class MenuBuilder {
public:
    using CommandHandler = std::function<void(int command)>;

    // onCommand runs a command; onShow runs before a popup opens (to refresh enabling).
    MenuBuilder(QMainWindow& window, CommandHandler onCommand, std::function<void()> onShow);

    // An item this program adds to whatever menu is installed: it goes right after the anchor
    // command, or at the end of the anchor's popup after a separator.
    struct Extension {
        int anchor;
        int command;
        QString label;
        bool checkable = false;
        bool afterAnchor = false;
    };

    void install(text::Menu menu, const std::vector<Extension>& extensions = {});
    // The program's menu: the language library's (else the built-in one), without the
    // calibration commands unless -CAL was given, with this program's own items.
    void installProgramMenu(const UiContext& ui);
    void createAccelerators();

    QAction* action(int command) const;

    // Removes the items with these commands, and any popup left without items.
    static void removeCommands(text::Menu& items, std::initializer_list<std::uint32_t> commands);

private:
    void addItems(QWidget* parent, const text::MenuItem& item);

    QMainWindow& window_;
    CommandHandler onCommand_;
    std::function<void()> onShow_;
    text::Menu menu_;
    std::map<int, QAction*> actions_;
};

}  // namespace pl::ui
