#pragma once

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
};

}  // namespace pl::ui
