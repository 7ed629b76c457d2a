#pragma once

// The setup's parts that code below it reaches through seams: the output mode
// factory for the archive loader and for the import of second-generation
// outputs, the pull-up resistance window of the calibration editors and the
// table graph views.
void InstallSetupServices();
