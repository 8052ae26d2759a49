#pragma once
#include <QObject>
#include <functional>

class QWidget;

namespace pl::ui {

// F1 in any window of the program: a modal dialog keeps the main window's accelerators from
// firing, so the key is taken where it is pressed and handed on with the widget it was
// pressed in.
class HelpKeyFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QWidget* pressedIn)>;
    HelpKeyFilter(Handler handler, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
};

}  // namespace pl::ui
