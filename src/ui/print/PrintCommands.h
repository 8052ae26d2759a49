#pragma once
#include <QString>

namespace pl {
struct Workspace;
}

namespace pl::ui {

struct DialogHost;
class PrintPrompts;

// Print Project and the report export, with their questions asked through `prompts`.
namespace print_commands {
// The pages chosen last time, kept on the owner window for the next print.
int lastSelection(const DialogHost& host);

bool printProject(DialogHost& host, PrintPrompts& prompts);
bool exportReportPdf(DialogHost& host, PrintPrompts& prompts);

// The PDF file a printed or exported report is first offered as: beside the project,
// named after it, where the project's own file dialogs open; a project never saved
// goes to the working folder.
QString suggestedPdf(const Workspace& ws);
}  // namespace print_commands

}  // namespace pl::ui
