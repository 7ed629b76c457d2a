#pragma once

class QFileDialog;

// Fits a file window of Qt's own widgets (a desktop's file window has none)
// as it is shown: the columns of its detail list but the name (size, type,
// date) as wide as their texts, for the files listed then and for those
// that come later (the folder is read on a thread of its own), and the
// window wide enough to show them beside the names; the screen's work area
// may cut that again.
void FitFileDialogColumns(QFileDialog& dialog);
