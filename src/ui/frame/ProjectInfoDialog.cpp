/*
 * Edits a private copy of the workspace's project info and puts it back only on OK. The
 * constructor fills the edits from copy_, and each edit is captured into copy_ when its editing
 * finishes. accept() and reject() capture everything once more and then compare the copy with the
 * workspace. On OK a difference sets the modified flag, which the caller reads after exec(); on
 * Cancel it leads to a question before the edits are dropped.
 */
#include "frame/ProjectInfoDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "Workspace.h"
#include "files/ProjectFile.h"
#include "shell/MessageService.h"
#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::ui {

namespace {

using Text = blocks::ProjectInfo::Text;

// The two text limits are used twice, as the maxLength of the edits and as the cut in capture(),
// so the two places stay in step.
constexpr int kNameChars = 24;
constexpr int kFieldChars = 29;
constexpr int kVersionDigits = 6;

QString fieldText(const blocks::ProjectInfo& info, Text which)
{
    return QString::fromStdString(info.text(which));
}

}  // namespace

ProjectInfoDialog::ProjectInfoDialog(UiContext& ui, Mode mode, QWidget* parent)
    : DialogBase(kResourceId, ui, parent), mode_(mode), copy_(ui.workspace().projectInfo)
{
    setObjectName("projectInfoDialog");
    // Without a library the dialog keeps its own title, in either mode.
    if (ui.texts().libraryLoaded()) {
        setWindowTitle(text(mode == Mode::New ? 29 : 30));
    } else {
        setWindowTitle("Project Info");
    }

    auto makeEdit = [this](const char* name, int maxChars) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(maxChars);
        // textEdited comes from typing and pasting, not from setText(), so neither the first fill
        // nor the rewritten file name in capture() runs this check. The loop ends only when
        // checkCharacters() returns false.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            // A pasted text may hold several offending characters: each is reported.
            while (checkCharacters(edit)) {
            }
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { capture(edit); });
        return edit;
    };
    fileName_ = makeEdit("fileName", kFieldChars);
    projectName_ = makeEdit("projectName", kNameChars);
    projectVersion_ = makeEdit("projectVersion", kVersionDigits);
    // The pattern limits the digits, not the value. It also accepts an empty field: QLineEdit
    // withholds editingFinished while its validator is unsatisfied, and an emptied version must
    // still reach capture().
    projectVersion_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(kVersionDigits)), this));
    companyName_ = makeEdit("companyName", kFieldChars);
    companyAddress_ = makeEdit("companyAddress", kFieldChars);
    companyCity_ = makeEdit("companyCity", kFieldChars);
    companyPhoneFax_ = makeEdit("companyPhoneFax", kFieldChars);
    companyEmail_ = makeEdit("companyEmail", kFieldChars);
    // An existing project gets another file name through Save As, not here. captureAll() still
    // reads the disabled edit, so its text is normalised in both modes.
    fileName_->setEnabled(mode == Mode::New);

    auto label = [this](const char* name, unsigned n, const char* own) {
        auto* l = new QLabel(labelText(n, own), this);
        l->setObjectName(name);
        return l;
    };

    auto* projectGroup = new QGroupBox(labelText(text::id::ProjectHeading, "Project"), this);
    projectGroup->setObjectName("projectGroup");
    auto* projectForm = new QFormLayout(projectGroup);
    projectForm->addRow(label("fileNameLabel", text::id::ProjectFileName, "File Name:"), fileName_);
    projectForm->addRow(label("projectNameLabel", text::id::ProjectName, "Project Name:"), projectName_);
    projectForm->addRow(label("projectVersionLabel", text::id::ProjectVersion, "Project Version:"),
                        projectVersion_);

    auto* companyGroup = new QGroupBox(labelText(text::id::CompanyHeading, "Company"), this);
    companyGroup->setObjectName("companyGroup");
    auto* companyForm = new QFormLayout(companyGroup);
    companyForm->addRow(label("companyNameLabel", text::id::CompanyName, "Name:"), companyName_);
    companyForm->addRow(label("companyAddressLabel", text::id::CompanyAddress, "Address:"), companyAddress_);
    companyForm->addRow(label("companyCityLabel", text::id::CompanyCity, "City:"), companyCity_);
    companyForm->addRow(label("companyPhoneFaxLabel", text::id::CompanyPhoneFax, "Phone / Fax:"),
                        companyPhoneFax_);
    companyForm->addRow(label("companyEmailLabel", text::id::CompanyEmail, "Email:"), companyEmail_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName("ok");
    ok->setText(labelText(text::id::OK, "OK"));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName("cancel");
    cancel->setText(labelText(text::id::Cancel, "Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ProjectInfoDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProjectInfoDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(projectGroup);
    layout->addWidget(companyGroup);
    layout->addWidget(buttons);

    fileName_->setText(fieldText(copy_, Text::FileName));
    projectName_->setText(fieldText(copy_, Text::ProjectName));
    projectVersion_->setText(QString::number(copy_.ProjectVersion));
    companyName_->setText(fieldText(copy_, Text::CompanyName));
    companyAddress_->setText(fieldText(copy_, Text::CompanyAddress));
    companyCity_->setText(fieldText(copy_, Text::CompanyCity));
    companyPhoneFax_->setText(fieldText(copy_, Text::CompanyPhoneFax));
    companyEmail_->setText(fieldText(copy_, Text::CompanyEmail));
}

// Without a library the built-in text is used silently; with one, a number that has no translation
// is reported and the built-in text still shown, so a label is not left blank by a gap in the
// library.
QString ProjectInfoDialog::labelText(unsigned n, const char* own) const
{
    const text::Texts& texts = context().texts();
    if (!texts.libraryLoaded()) return QString::fromUtf8(own);
    if (const auto translated = texts.translation(n)) return QString::fromStdString(*translated);
    texts.get(n);  // reports the missing number; the label keeps its own text
    return QString::fromUtf8(own);
}

// Stores one edit in copy_, chosen by its pointer. It can run twice on the same text, first from
// editingFinished and then from captureAll(), so a second run must not alter the result.
void ProjectInfoDialog::capture(QLineEdit* edit)
{
    if (edit == projectVersion_) {
        // The lower bound of 0 keeps negative numbers away from the unsigned cast.
        copy_.ProjectVersion =
            static_cast<std::uint32_t>(applyIntegerRule(edit, 0, blocks::ProjectInfo::MaxProjectVersion));
        return;
    }
    if (edit == fileName_) {
        const std::string name = files::normaliseFileName(edit->text().left(kFieldChars).toStdString());
        copy_.setText(Text::FileName, name);
        // Shown from copy_ rather than from `name`, so the user sees what the record really holds.
        // In New mode this is the name newProject() creates the file under after OK.
        edit->setText(fieldText(copy_, Text::FileName));
        return;
    }
    struct Field {
        QLineEdit* edit;
        Text which;
        int maxChars;
    };
    // A new text field needs a row here and a place in captureAll(). An edit without a row falls
    // through the loop and its text is dropped without notice.
    const Field fields[] = {{projectName_, Text::ProjectName, kNameChars},
                            {companyName_, Text::CompanyName, kFieldChars},
                            {companyAddress_, Text::CompanyAddress, kFieldChars},
                            {companyCity_, Text::CompanyCity, kFieldChars},
                            {companyPhoneFax_, Text::CompanyPhoneFax, kFieldChars},
                            {companyEmail_, Text::CompanyEmail, kFieldChars}};
    for (const Field& f : fields) {
        if (f.edit == edit) {
            copy_.setText(f.which, edit->text().left(f.maxChars).toStdString());
            return;
        }
    }
}

void ProjectInfoDialog::captureAll()
{
    // Escape, for example, closes a dialog without the focused edit losing focus, so its last text
    // may not have been captured yet. Each capture writes its own field, which makes the order
    // here unimportant.
    for (QLineEdit* edit : {companyAddress_, companyCity_, companyName_, companyEmail_, fileName_,
                            companyPhoneFax_, projectName_, projectVersion_}) {
        capture(edit);
    }
}

// Compares the encoded records, so only the final content counts: a version changed from 3 to 4
// and back to 3 is no difference. Both arrays start zeroed, so a byte that encode() leaves alone
// cannot differ.
bool ProjectInfoDialog::differsFromWorkspace() const
{
    std::array<std::uint8_t, blocks::ProjectInfo::Size> mine{};
    std::array<std::uint8_t, blocks::ProjectInfo::Size> theirs{};
    blocks::encode(copy_, mine);
    blocks::encode(context().workspace().projectInfo, theirs);
    return mine != theirs;
}

void ProjectInfoDialog::accept()
{
    captureAll();
    // Must come before the assignment below, after which both records are equal and no change
    // would be found.
    if (differsFromWorkspace()) setModified();
    // Replaces the whole record, including fields without an edit such as FilePath, with the
    // values copied when the dialog was built. If newProject() has to ask for another name, its
    // next dialog starts from these values, which is why it collects modified() over the rounds.
    context().workspace().projectInfo = copy_;
    DialogBase::accept();
}

void ProjectInfoDialog::reject()
{
    captureAll();
    if (differsFromWorkspace()) {
        const MessageAnswer answer =
            context().messages().ask(this, text(text::id::ProjectInfo), text(text::id::DatasChangedYouReally),
                                     MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No);
        // Any answer but Yes keeps the dialog open with the edits intact. After Yes there is
        // nothing to restore, as the workspace is written only in accept().
        if (answer != MessageAnswer::Yes) return;
    }
    DialogBase::reject();
}

}  // namespace pl::ui
