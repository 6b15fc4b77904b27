#pragma once

namespace ortivue {

// DCMTK keeps its decoders and its logger in registries of its own: this sets them up once
// per process (JPEG and RLE decoders; warnings and errors only, so a script's output stays
// readable). Every DICOM entry point calls it first.
void prepareDicomLibrary();

} // namespace ortivue
