#pragma once
#include <QString>

namespace pl {
struct Workspace;
}

namespace pl::ui {

struct DialogHost;
class PrintPrompts;

// Print Project and the report export, with their questions asked through `prompts`.
class PrintCommands {
public:
    // The pages chosen last time, kept on the owner window for the next print.
    static int lastSelection(const DialogHost& host);

    static bool printProject(DialogHost& host, PrintPrompts& prompts);
    static bool exportReportPdf(DialogHost& host, PrintPrompts& prompts);

    // The PDF file a printed or exported report is first offered as: beside the project,
    // named after it, where the project's own file dialogs open; a project never saved
    // goes to the working folder.
    static QString suggestedPdf(const Workspace& ws);
};

}  // namespace pl::ui
