/*
 * Shows thirty status words as hex, ten at a time, by polling the session's status snapshot.
 * readWords() lays the snapshot out as a fixed array, the tab picks firstRow_, and drawValues()
 * writes the ten words from there into the same ten labels. Two caches keep the polling from
 * rewriting labels needlessly: lastSeen_ lets refresh() stop when no word moved, and shown_ lets
 * drawValues() skip fields whose text is already right. A tab change goes round both.
 */
#include "diagnosis/DebugDialog.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Workspace.h"
#include "session/ValveSession.h"

namespace pl::ui {

namespace {

// Fixed 19-character row names; the unused rows skip "xE".
constexpr std::array<const char*, DebugDialog::kWordCount> kRowNames = {"0 THREAD_STEP      ",
                                                                        "1 THREAD_CMD       ",
                                                                        "2 SEND_STATE       ",
                                                                        "3 RECEIVE_STATE    ",
                                                                        "4 RETRY            ",
                                                                        "5                  ",
                                                                        "6 ACTION_STEP      ",
                                                                        "7 ACTION_RETRY     ",
                                                                        "8 ACTION_RETRY_STEP",
                                                                        "9 ACTION_SUB_CMD   ",
                                                                        "xA",
                                                                        "xB",
                                                                        "xC",
                                                                        "xD",
                                                                        "xF",
                                                                        "x10",
                                                                        "x11",
                                                                        "x12",
                                                                        "x13",
                                                                        "x14",
                                                                        "x15",
                                                                        "x16",
                                                                        "x17",
                                                                        "x18",
                                                                        "x19",
                                                                        "x1A",
                                                                        "x1B",
                                                                        "x1C",
                                                                        "x1D",
                                                                        "x1E"};

constexpr int kRefreshMs = 100;

}  // namespace

DebugDialog::DebugDialog(UiContext& ui, QWidget* parent) : DialogBase(kResourceId, ui, parent)
{
    setObjectName("debugDialog");
    setWindowTitle("Debug Dialog");

    tabs_ = new QTabBar(this);
    tabs_->setObjectName("tabs");
    tabs_->addTab("Var 0 - 9");
    tabs_->addTab("Var 10- 19");
    tabs_->addTab("Var 20- 29");

    QFont valueFont("Arial");
    valueFont.setPixelSize(15);
    valueFont.setWeight(QFont::Medium);
    valueFont.setStyleHint(QFont::TypeWriter);

    auto* grid = new QGridLayout;
    for (int k = 0; k < kRowsPerTab; ++k) {
        labels_[k] = new QLabel(this);
        labels_[k]->setObjectName(QString("label%1").arg(k));
        values_[k] = new QLabel(this);
        values_[k]->setObjectName(QString("value%1").arg(k));
        values_[k]->setFont(valueFont);
        values_[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A plain QLabel paints its Window colour only with auto fill on; without it the grey
        // field would not appear.
        values_[k]->setAutoFillBackground(true);
        QPalette pal = values_[k]->palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));
        pal.setColor(QPalette::WindowText, Qt::black);
        values_[k]->setPalette(pal);
        values_[k]->setMinimumWidth(110);
        grid->addWidget(labels_[k], k, 0);
        grid->addWidget(values_[k], k, 1);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Connected after the tabs are added: QTabBar makes the first tab current inside addTab(), and
    // a signal at that point would reach showTab() while the label pointers are still null.
    connect(tabs_, &QTabBar::currentChanged, this, &DebugDialog::showTab);

    timer_ = new QTimer(this);
    timer_->setObjectName("refreshTimer");
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &DebugDialog::refresh);
    timer_->start();

    // That early signal is missed, so the first page is filled by hand.
    showTab(0);
}

DebugDialog::Words DebugDialog::readWords(const session::StatusSnapshot& s)
{
    // The zero fill covers index 5 and 10 to 29, which no assignment below sets.
    Words w{};
    w[0] = s.linkStep;
    w[1] = static_cast<std::int32_t>(s.requests);
    w[2] = s.sendState;
    w[3] = s.receiveState;
    w[4] = s.receiveRetryCount;
    w[6] = s.actionStep;
    w[7] = s.answerErrorCount;
    w[8] = s.restartStep;
    w[9] = s.currentCommand;
    return w;
}

QString DebugDialog::rowName(int index)
{
    if (index < 0 || index >= kWordCount) return {};
    // Names in the table differ in length, so the padding is done here: index 14 gives "xF" and 17
    // spaces.
    return QString::fromLatin1(kRowNames[index]).leftJustified(19, ' ');
}

void DebugDialog::showTab(int tab)
{
    // QTabBar reports -1 when it has no current tab, and a negative firstRow_ would index outside
    // the word array. Tab 2 gives firstRow_ 20 and rows 20 to 29, the last that fit in kWordCount.
    if (tab < 0 || tab > 2) return;
    firstRow_ = tab * kRowsPerTab;
    for (int k = 0; k < kRowsPerTab; ++k) {
        labels_[k]->setText(QString("%1: %2").arg(firstRow_ + k).arg(rowName(firstRow_ + k)));
    }
    // The ten fields are shared by the tabs: what they show belongs to the previous tab.
    drawValues(true);
}

void DebugDialog::refresh()
{
    const Words now = readWords(context().session().status());
    // All thirty words are compared, so a change on another tab passes this test too; drawValues()
    // then finds its ten fields unchanged and only renews lastSeen_.
    if (lastSeen_ && *lastSeen_ == now) return;
    drawValues(false);
}

void DebugDialog::drawValues(bool all)
{
    // Takes a snapshot of its own, so lastSeen_ holds the words drawn here and not the possibly
    // older ones refresh() compared.
    const Words now = readWords(context().session().status());
    lastSeen_ = now;
    for (int k = 0; k < kRowsPerTab; ++k) {
        const std::int32_t v = now[firstRow_ + k];
        if (all || !shown_[k] || *shown_[k] != v) drawField(k, v);
    }
}

void DebugDialog::drawField(int k, std::int32_t value)
{
    // The cast shows the bit pattern instead of a sign: -1 becomes 0xFFFFFFFF and 10 becomes
    // 0x0000000A. The trailing blank keeps the digits off the right edge, to which the label is
    // aligned.
    values_[k]->setText(QString::asprintf("0x%08X ", static_cast<unsigned>(value)));
    shown_[k] = value;
}

}  // namespace pl::ui
