#pragma once

#include <functional>

class QDialog;

// What the connection windows need of the shell above them: a modal run that
// the shell's tests can see, and the help topics.
struct CommsWindowServices {
    // The dialog's result; empty runs the dialog's own modal loop.
    std::function<int(QDialog& dialog)> exec;
    // Empty shows no help.
    std::function<void(int topic)> showHelp;
};

// Returns the services replaced.
CommsWindowServices SetCommsWindowServices(CommsWindowServices services);
int ExecCommsWindow(QDialog& dialog);
void ShowCommsHelp(int topic);
