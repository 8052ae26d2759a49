#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace pl::text {
class Texts;
}

namespace pl::ui {

// Where an export goes and what it covers, asked in one file dialog so tests can answer it
// without showing one.
class ScopeExportChooser {
public:
    struct Target {
        QString path;
        bool wholeRecording = false;  // else the window the view shows
    };

    virtual ~ScopeExportChooser() = default;

    // Nothing when the user cancelled. filter: Qt filter text; defaultSuffix is appended to a
    // name without one. The dialog asks before replacing a file.
    virtual std::optional<Target> choose(QWidget* owner, const QString& caption, const QString& filter,
                                         const QString& defaultSuffix) = 0;
};

// The desktop's save dialog with a choice of range below the file name.
class QtScopeExportChooser : public ScopeExportChooser {
public:
    explicit QtScopeExportChooser(const text::Texts& texts) : texts_(texts) {}

    std::optional<Target> choose(QWidget* owner, const QString& caption, const QString& filter,
                                 const QString& defaultSuffix) override;

private:
    QString textOf(unsigned n) const;

    const text::Texts& texts_;
};

}  // namespace pl::ui
