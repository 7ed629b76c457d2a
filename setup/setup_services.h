#pragma once

// The setup's parts that code below it reaches through seams: the output mode
// factory for the archive loader and for the import of second-generation
// outputs and the pull-up resistance window of the calibration editors.
void InstallSetupServices();
