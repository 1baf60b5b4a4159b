#pragma once

// The process's open-file limit. A card server full of connections must
// never leave the program without a descriptor for saving its files.
namespace OpenFiles {

// Raises the soft limit to the hard one; returns the soft limit now in force.
int RaiseLimit();
int Limit();
// Descriptors open in this process now.
int OpenCount();

} // namespace OpenFiles
