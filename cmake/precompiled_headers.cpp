// Only the carrier of the shared precompiled headers; it defines nothing.
