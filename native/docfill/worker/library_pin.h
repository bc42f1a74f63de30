#pragma once

namespace docfill {

// Keeps the library mapped until the process ends, even when its host releases it: needed
// once a thread of the library may still run its code.
void pinLibraryInMemory() noexcept;

}  // namespace docfill
