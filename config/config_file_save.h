#pragma once

#include "config/config_file_layer.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// Writes the whole content of the new file into the stream.
using ConfigContentWriter = std::function<void(std::ostream&)>;

// The start of the temporary names a save writes under, beside the file;
// each save adds a part of its own.
std::string ConfigSaveTempName(const std::string& fileName);

// A new file of a name no one can guess, <start>-XXXXXXXX (eight
// hexadecimal digits): a link or file put at a name beforehand makes its
// create fail and a fresh name is tried. Null when none can be made.
std::unique_ptr<IConfigWriteFile> CreateUniqueTempFile(const std::string& start, int permissions,
                                                       CConfigFileLayer& layer, std::string& tempName);
// Removes the files <start>-XXXXXXXX that a save or copy killed half-way
// left: only those older than the running program, which no save of its own
// can be writing.
void RemoveStaleTempFiles(const std::string& start, CConfigFileLayer& layer = SystemConfigFileLayer());

// Saves so that the name holds the whole old file until the whole new one
// replaces it: the content goes to a new temporary file beside it (created
// afresh, never through a link), with the old file's permission bits, and
// is synced to disk; then it takes the name and the folder is synced.
// Raises EFileCantWrite (file name) when the temporary file cannot be
// created or put in place, EFileWrite ("File write error") when a write, the
// sync or the close fails; the writer's own exceptions pass through. No
// temporary file is left behind, and those that earlier saves of the file
// left when they were killed are removed first.
void SaveConfigFileAtomically(const std::string& fileName, const ConfigContentWriter& writer,
                              CConfigFileLayer& layer = SystemConfigFileLayer());
