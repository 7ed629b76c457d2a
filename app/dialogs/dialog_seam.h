#pragma once

class QDialog;

// The one way the shell runs a window modally that a test cannot click
// through itself: the system's printer and file dialogs and the shell's own
// modal choices. Tests install a seam that answers in the dialog's place.
class IDialogSeam {
public:
    virtual ~IDialogSeam() = default;
    // Returns the dialog's result (QDialog::Accepted, Rejected or a modal result).
    virtual int Exec(QDialog& dialog) = 0;
};

// Runs the dialog through the installed seam, else its own modal loop.
int ExecDialog(QDialog& dialog);
// Installs a seam (not owned; null brings back the modal loops) and returns
// the one it replaces.
IDialogSeam* SetDialogSeam(IDialogSeam* seam);
