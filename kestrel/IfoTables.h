#pragma once

#include <string>

namespace kestrel {

/// Checks that the tables a title set's IFO file lists lie inside the file and that the entries
/// each table claims fit inside the bytes it claims: the IFO reader trusts those counts and
/// reads, allocates and writes by them, so a damaged count must not reach it. False with
/// `reason` set to what does not fit (or that the file cannot be read).
bool CheckIfoTables(const std::string& path, std::string& reason);

}  // namespace kestrel
