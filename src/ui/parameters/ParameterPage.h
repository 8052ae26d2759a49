#pragma once
#include <QWidget>
#include <string_view>
#include <vector>

#include "parameters/PageDef.h"

class QComboBox;
class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace pl {
struct Workspace;
}
namespace pl::blocks {
struct ParameterField;
struct ParameterSet;
}  // namespace pl::blocks

namespace pl::ui {

class ColoredButton;
class ColoredEdit;
class SpinButton;
class UiContext;

// One page of the parameter sheet, built from its table: every field's controls, and the three
// operations the sheet runs on all pages (refresh, gather, update enabling). Each field's
// store step (the edit rule on focus loss, a spin click, a button click, a list choice) writes
// the working copy at once.
class ParameterPage : public QWidget {
    Q_OBJECT
public:
    ParameterPage(const PageDef& def, UiContext& ui, blocks::ParameterSet& working,
                  QWidget* parent = nullptr);
    ~ParameterPage() override;

    const PageDef& def() const { return def_; }
    UiContext& ui() const { return ui_; }
    Workspace& workspace() const;
    blocks::ParameterSet& working() const { return working_; }

    // The page's first display: its own opening rule, then refresh and update enabling. Until
    // then refresh, gather and update enabling do nothing, so a page never shown leaves the
    // working copy as it found it.
    void open();
    bool isOpen() const { return open_; }

    // Shows the working copy in the controls and the valve's values in the read-only boxes.
    void refresh();
    // Shows the valve's values and marks the fields that differ, leaving the edited ones as
    // they are; nothing while the engine may still be filling the valve's set.
    void refreshValve();
    // Runs every field's store step, so that the working copy holds what the controls show.
    void gather();
    // Locks every control while a request is pending or the Factory setting is shown; otherwise
    // each field follows its profile flag and the page's dependencies.
    void updateEnabling();

    // The store steps.
    void storeNumber(const FieldDef& field);
    void storeList(const FieldDef& field);
    void storeGroup(const FieldDef& field);
    void stepSpin(const FieldDef& field, int change);
    void clickButton(const FieldDef& field, int index);

    const FieldDef* field(std::string_view name) const;
    QLabel* label(std::string_view name) const;
    QLineEdit* edit(std::string_view name) const;
    SpinButton* spin(std::string_view name) const;
    ColoredEdit* device(std::string_view name) const;
    QComboBox* list(std::string_view name) const;
    ColoredButton* button(std::string_view name, int index) const;
    QWidget* caption(std::string_view name) const;

    // Where the user finds the field on this page: "frame › caption", or only the caption
    // when it stands in no frame; empty when the page has no such field.
    QString placeOf(std::string_view name) const;
    // Gives the field's box (or its chosen button) the focus; false when it cannot take it.
    bool focusField(std::string_view name);

    // Language string N as the pages take it.
    QString text(unsigned n) const;
    // A caption's text: its numbered text while a language library is loaded, else its own.
    QString captionText(const Caption& caption) const;

signals:
    // A store step changed, or may have changed, the working copy.
    void stored();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;

    void build();
    QBoxLayout* container(const FieldDef& f, const std::vector<QVBoxLayout*>& columns, QVBoxLayout* below,
                          std::vector<QBoxLayout*>& frames);
    QLabel* addCaption(Controls& c);
    void addDeviceBox(Controls& c, bool fixedWidth = true);
    void buildNumber(Controls& c, QGridLayout* grid);
    void buildList(Controls& c, QGridLayout* grid);
    void buildGroup(Controls& c, QBoxLayout* into);
    void buildValue(Controls& c, QBoxLayout* into);

    void refreshField(Controls& c);
    void showValve(Controls& c);
    bool valveSettled() const;
    void markGroup(const Controls& c);
    void markDevice(const Controls& c);
    QString deviceText(const blocks::ParameterField& f) const;
    bool readValid() const;
    Controls* controls(std::string_view name) const;
    Controls* controlsOf(const QObject* widget) const;
    template <class Widget>
    Widget* part(std::string_view name, Widget* Controls::*member) const;

    const PageDef& def_;
    UiContext& ui_;
    blocks::ParameterSet& working_;
    std::vector<Controls> controls_;
    bool open_ = false;
};

}  // namespace pl::ui
