#pragma once

#include "setup/tables/aux_table_records.h"

#include <cstdint>
#include <istream>
#include <ostream>

// One auxiliary table saved on its own, as a chain of chunks: the file's
// description, a descriptor, each axis with its points, then the values. The
// file keeps raw values only (no units, no names); the X words and the bytes
// the program only carries are not stored.

extern const char* const AuxTable2DFileType;
extern const char* const AuxTable2DFileExtension;
extern const char* const AuxTable3DFileType;
extern const char* const AuxTable3DFileExtension;

// The 48-byte body of the descriptor chunk.
struct AuxTableDescriptor {
    static constexpr std::size_t kSize = 48;
    std::int16_t Kind = 0; // 1 a 2D table, 2 a 3D table
    std::int16_t Output = 0;
    std::int16_t Extra2Low = 0;
    std::int16_t Extra1 = 0;
};

constexpr std::int16_t kAuxTable2DKind = 1;
constexpr std::int16_t kAuxTable3DKind = 2;

// A short write raises EFileWrite.
void WriteAuxTable2D(const AUX_TABLE_2D& table, std::ostream& stream);
void WriteAuxTable3D(const AUX_TABLE_3D& table, std::ostream& stream);
// EFileFormat or EFileVersion on a bad file, also on an empty one.
AUX_TABLE_2D ReadAuxTable2D(std::istream& stream);
AUX_TABLE_3D ReadAuxTable3D(std::istream& stream);

void WriteAuxTableHeader(const AuxTableDescriptor& descriptor, std::ostream& stream);
void WriteAuxTableAxis(const AUX_TABLE_AXIS& axis, std::ostream& stream);
AuxTableDescriptor ReadAuxTableHeader(std::istream& stream, std::int16_t expectedKind);
AUX_TABLE_AXIS ReadAuxTableAxis(std::istream& stream);
