#pragma once
#include <array>

#include "blocks/ProjectInfo.h"
#include "shell/DialogBase.h"

class QLineEdit;

namespace pl::ui {

// Project and company identity. Works on a private copy of the workspace's ProjectInfo;
// OK copies it back whole. The file name can be typed only for a new project.
class ProjectInfoDialog : public DialogBase {
    Q_OBJECT
public:
    enum class Mode { New, Edit };
    static constexpr int kResourceId = 105;

    ProjectInfoDialog(UiContext& ui, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    const blocks::ProjectInfo& privateCopy() const { return copy_; }

public slots:
    void accept() override;
    void reject() override;

private:
    // What leaving an edit does: its text goes into the private copy in the stored form,
    // and the normalised forms are shown back.
    void capture(QLineEdit* edit);
    void captureAll();
    bool differsFromWorkspace() const;
    // Label text: the library's translation when one is loaded, else the dialog's own text.
    QString labelText(unsigned n, const char* own) const;

    Mode mode_;
    blocks::ProjectInfo copy_;
    QLineEdit* fileName_ = nullptr;
    QLineEdit* projectName_ = nullptr;
    QLineEdit* projectVersion_ = nullptr;
    QLineEdit* companyName_ = nullptr;
    QLineEdit* companyAddress_ = nullptr;
    QLineEdit* companyCity_ = nullptr;
    QLineEdit* companyPhoneFax_ = nullptr;
    QLineEdit* companyEmail_ = nullptr;
};

}  // namespace pl::ui
