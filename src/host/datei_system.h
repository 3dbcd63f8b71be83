// What each system's file helpers provide to the shared ones in datei.cpp.
#pragma once

#include <filesystem>

namespace orvel::host {

// Removes the sibling `rest` that a writer left, unless a living writer
// still holds it; anything that is not a plain file stays.
void rest_entfernen_wenn_frei(const std::filesystem::path& rest);

}  // namespace orvel::host
