#pragma once

#include <QString>

#include <string>

// Files the program writes compared byte for byte with golden copies kept in
// the source tree. Run a test with KVR_WRITE_GOLDEN=1 to write its golden
// files anew after a deliberate format change, and review the difference.
namespace kvrtest {

// Where two byte strings first differ, with a few bytes of each from
// there; "" when equal.
std::string FirstDifference(const std::string& a, const std::string& b);

// Compares the bytes with the golden file folder/name (folder from the top
// of the source tree), or writes it when asked to.
void ExpectGolden(const QString& folder, const std::string& name, const std::string& bytes);

// The same for outputs too large to keep whole: the golden file holds their
// size and SHA-256 digest.
void ExpectGoldenDigest(const QString& folder, const std::string& name, const std::string& bytes);

} // namespace kvrtest
