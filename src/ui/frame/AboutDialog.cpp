/*
 * Builds a centred column of icon, program title, release and timestamp over an OK button. The
 * timestamp comes in as finished text, which programTimestamp can supply from the executable's
 * modification time; the constructor itself touches no file. Parts without content, the icon and
 * the timestamp, are hidden so that they take no room in the layout.
 */
#include "frame/AboutDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/UiContext.h"
#include "text/TextIds.h"

namespace pl::ui {

AboutDialog::AboutDialog(UiContext& ui, const QString& timestamp, QWidget* parent)
    : DialogBase(kResourceId, ui, parent)
{
    setObjectName("aboutDialog");
    setWindowTitle(ui.text(text::id::AboutPneumalinkSoftware));

    auto* icon = new QLabel(this);
    icon->setObjectName("icon");
    const QIcon appIcon = QApplication::windowIcon();
    // Without an application icon the label keeps a null pixmap, which hides it further down.
    if (!appIcon.isNull()) icon->setPixmap(appIcon.pixmap(32, 32));

    auto* product = new QLabel(ui.text(text::id::ProgramTitle), this);
    product->setObjectName("product");
    // Every line centred, as one block under the icon.
    product->setAlignment(Qt::AlignCenter);

    auto* versionLabel = new QLabel(ui.text(text::id::ProgramVersion), this);
    versionLabel->setObjectName("versionLabel");
    versionLabel->setAlignment(Qt::AlignCenter);

    auto* release = new QLabel(kRelease, this);
    release->setObjectName("release");
    release->setAlignment(Qt::AlignCenter);

    auto* stamp = new QLabel(timestamp, this);
    stamp->setObjectName("timestamp");
    stamp->setAlignment(Qt::AlignCenter);
    stamp->setVisible(!timestamp.isEmpty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName("ok");
    // Replaces Qt's own button caption with the program's text, so it follows the program's
    // language and not Qt's.
    ok->setText(ui.text(text::id::OK));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    buttons->setCenterButtons(true);
    icon->setAlignment(Qt::AlignCenter);
    icon->setVisible(!icon->pixmap().isNull());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(product);
    layout->addWidget(versionLabel);
    layout->addWidget(release);
    layout->addWidget(stamp);
    layout->addWidget(buttons);
}

QString AboutDialog::programTimestamp(const QString& executable)
{
    // Any path works here: a link is followed to its target, and a plain file is taken by its
    // absolute path.
    const QFileInfo link(executable);
    // /proc/self/exe is a link: the time that matters is the program file's.
    const QString target = link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath();
    // A target that is gone, such as a program file replaced while it runs, gives an empty string,
    // and with that a hidden line in the dialog.
    const QFileInfo file(target);
    if (!file.exists()) return {};
    const QDateTime modified = file.lastModified();
    if (!modified.isValid()) return {};
    // Fixed-width digits with leading zeros: seven minutes and nine seconds past 14 o'clock ends
    // in "140709".
    return modified.toString("yyyyMMdd HHmmss");
}

}  // namespace pl::ui
