#pragma once
#include <QString>

class QPrinter;
class QWidget;

namespace pl::ui {

class UiContext;

// The questions of the print commands, behind an interface so tests answer them without a
// modal dialog.
class PrintPrompts {
public:
    virtual ~PrintPrompts() = default;

    // The Select Print dialog: false when cancelled, else `selection` holds the choice.
    virtual bool selectPages(UiContext& ui, QWidget* owner, int& selection) = 0;
    // The print dialog: false when cancelled, else `printer` is set up as chosen (a printer or
    // a PDF file). Printing to a file offers `suggestedFile` first.
    virtual bool choosePrinter(QWidget* owner, QPrinter& printer, const QString& suggestedFile) = 0;
    // The PDF file of the report export, or an empty text when cancelled. The dialog asks
    // before replacing an existing file.
    virtual QString choosePdfFile(QWidget* owner, const QString& caption, const QString& filter,
                                  const QString& suggested) = 0;
};

// The desktop's dialogs.
class QtPrintPrompts : public PrintPrompts {
public:
    bool selectPages(UiContext& ui, QWidget* owner, int& selection) override;
    bool choosePrinter(QWidget* owner, QPrinter& printer, const QString& suggestedFile) override;

    // The object name of the print dialog's output file box.
    static constexpr const char* kPrintFileBox = "filename";
    QString choosePdfFile(QWidget* owner, const QString& caption, const QString& filter,
                          const QString& suggested) override;
};

}  // namespace pl::ui
