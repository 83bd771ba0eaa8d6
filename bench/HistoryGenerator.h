#pragma once

#include <QString>
#include <cstdint>

// Writes a usage history into a store file for benchmarks: about 1500
// sessions a day ending now, about 60 applications with skewed popularity,
// each session 1 s to 1 h. The same seed gives the same file.
namespace HistoryGenerator {

// Creates (or reuses, when it already holds `rows` sessions) the file at path.
void ensure(const QString& path, std::int64_t rows, int applications = 60, std::uint32_t seed = 1);

} // namespace HistoryGenerator
